#pragma once
// The data-layer tests run against their own small assets folder (tests/fixtures/enginedata)
// or a temporary one they write; the game's folder is put back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"
#include "engine/scene/Engine.h"

namespace sktest {

inline std::string FixtureAssets() { return std::string(SKIDLINE_TEST_DIR) + "/fixtures/enginedata"; }

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = sk::AssetPaths::Root();
    sk::AssetPaths::SetRoot(FixtureAssets());
    sk::Resources::Clear();
  }
  void TearDown() override {
    sk::AssetPaths::SetRoot(previousRoot_);
    sk::Resources::Clear();
    if (!temp_.empty()) std::filesystem::remove_all(temp_);
  }
  // Points the assets folder at a fresh temporary folder.
  const std::filesystem::path& UseTempAssets() {
    if (temp_.empty()) {
      temp_ =
          std::filesystem::temp_directory_path() / ("skidline-data-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::remove_all(temp_);
      std::filesystem::create_directories(temp_);
    }
    sk::AssetPaths::SetRoot(temp_.string());
    return temp_;
  }
  void WriteAsset(const std::string& relative, const std::string& text) {
    auto path = UseTempAssets() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  sk::Engine engine;

 private:
  std::string previousRoot_;
  std::filesystem::path temp_;
};

}  // namespace sktest
