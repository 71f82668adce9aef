#pragma once
// Builds an AdRequest: AdRequestBuilder().AddTestDevice("SIMULATOR").Build().
// Empty texts and repeats are left out.
#include <string>
#include <vector>

#include "engine/ads/AdRequest.h"

namespace sk {

class AdRequestBuilder {
 public:
  AdRequestBuilder& AddTestDevice(const std::string& deviceId);
  AdRequestBuilder& AddKeyword(const std::string& keyword);
  AdRequest Build() const;

 private:
  std::vector<std::string> testDevices_;
  std::vector<std::string> keywords_;
};

}  // namespace sk
