#pragma once
// An assets folder of the test's own, made current while it lives; the resource cache is
// emptied on the way in and out so no asset of one root is seen under another.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"

namespace sktest {

class TempAssets {
 public:
  TempAssets() : oldRoot_(sk::AssetPaths::Root()) {
    char pattern[] = "/tmp/skidline-assets-XXXXXX";
    root_ = mkdtemp(pattern);
    sk::AssetPaths::SetRoot(root_);
    sk::Resources::Clear();
  }
  ~TempAssets() {
    sk::Resources::Clear();
    sk::AssetPaths::SetRoot(oldRoot_);
    std::filesystem::remove_all(root_);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  // Writes a file under the folder, making its parent folders.
  void Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(root_) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

 private:
  std::string oldRoot_;
  std::string root_;
};

}  // namespace sktest
