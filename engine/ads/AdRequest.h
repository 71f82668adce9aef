#pragma once
// What a load asks the network for, made with AdRequestBuilder. A request that names a test
// device is served test adverts, which say so on screen.
#include <string>
#include <vector>

namespace sk {

class AdRequest {
 public:
  AdRequest() = default;
  AdRequest(std::vector<std::string> testDevices, std::vector<std::string> keywords);

  // Device identifiers that get test adverts ("SIMULATOR"), each once, in the order added.
  const std::vector<std::string>& TestDevices() const { return testDevices_; }
  // Words that describe the game to the network, each once, in the order added.
  const std::vector<std::string>& Keywords() const { return keywords_; }
  bool IsTestRequest() const { return !testDevices_.empty(); }

 private:
  std::vector<std::string> testDevices_;
  std::vector<std::string> keywords_;
};

}  // namespace sk
