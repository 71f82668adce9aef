// The one resolver of paths from data: inside the assets folder after links are followed, or
// nothing; and the bounded reading of data files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/data/AssetPaths.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"
#include "tests/engine/data/DataTestSupport.h"

namespace {

namespace fs = std::filesystem;
using sk::AssetPaths;

// Builds a temporary assets folder next to a folder that data must not reach, joins the two with
// symbolic links, and asks the resolver and the JSON reader about paths in and between them. The
// base SetUp has to run first, because it saves the assets root that the base TearDown puts back.
// The tests expect a canonical path, no path at all, or a LoadError.
class AssetPathsTest : public sktest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    root_ = UseTempAssets();
    outside_ = root_.parent_path() / (root_.filename().string() + "-outside");
    fs::create_directories(outside_);
    std::ofstream(outside_ / "secret.json") << R"({"name": "secret"})";
    // Writing this file also creates the scenes folder, which the links below need: create_symlink
    // makes no parent folders.
    WriteAsset("scenes/a.json", R"({"name": "a", "objects": []})");
    fs::create_symlink(outside_ / "secret.json", root_ / "scenes/out.json");
    fs::create_symlink(outside_, root_ / "elsewhere");
    fs::create_symlink(root_ / "scenes/a.json", root_ / "scenes/alias.json");
  }
  void TearDown() override {
    // The base removes its own temporary folder with the links in it, but removing a link leaves
    // its target, so this folder is removed here.
    fs::remove_all(outside_);
    DataTest::TearDown();
  }
  fs::path root_, outside_;
};

TEST_F(AssetPathsTest, RefusesEveryPathThatLeadsOutOfTheFolder) {
  const char* refused[] = {"",
                           "/etc/passwd",
                           "../secret.json",
                           "scenes/../../secret.json",
                           "scenes/out.json",        // a link to a file outside
                           "elsewhere/secret.json",  // through a linked folder
                           "elsewhere/../../x.json"};
  for (const char* path : refused) EXPECT_FALSE(AssetPaths::Resolve(path)) << path;
  EXPECT_THROW(sk::JsonFile::ReadAsset("scenes/out.json"), sk::LoadError);
}

TEST_F(AssetPathsTest, ResolvesPathsInsideIncludingLinksThatStayInside) {
  // The temporary folder may itself lie behind a link, so the expected paths start from its
  // canonical form.
  const fs::path real = fs::canonical(root_);
  EXPECT_EQ(AssetPaths::Resolve("scenes/a.json"), (real / "scenes/a.json").string());
  EXPECT_EQ(AssetPaths::Resolve("scenes/./x/../a.json"), (real / "scenes/a.json").string());
  EXPECT_EQ(AssetPaths::Resolve("scenes/alias.json"), (real / "scenes/a.json").string());
  EXPECT_EQ(AssetPaths::Resolve("scenes/not_yet.json"), (real / "scenes/not_yet.json").string());
  EXPECT_EQ(AssetPaths::ResolveIn((root_ / "scenes").string(), "a.json"), (real / "scenes/a.json").string());
  // The path comes back into scenes and names a file there, yet climbing above the base folder is
  // enough to have it refused.
  EXPECT_FALSE(AssetPaths::ResolveIn((root_ / "scenes").string(), "../scenes/a.json"));
}

TEST_F(AssetPathsTest, ReadsOnlyRegularFilesOfBoundedSize) {
  fs::create_directories(root_ / "scenes/folder.json");
  try {
    sk::JsonFile::ReadAsset("scenes/folder.json");
    ADD_FAILURE() << "a folder was read as a file";
  } catch (const sk::LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("scenes/folder.json: not a regular file"), std::string::npos) << e.what();
  }
  {
    std::ofstream big(root_ / "scenes/big.json", std::ios::binary);
    // Seeking to offset MaxFileBytes + 1 and writing one byte gives a size of MaxFileBytes + 2
    // without writing the bytes before it; the end of the block closes the stream before the read.
    big.seekp(static_cast<std::streamoff>(sk::JsonFile::MaxFileBytes) + 1);
    big.put(' ');
  }
  try {
    sk::JsonFile::ReadAsset("scenes/big.json");
    ADD_FAILURE() << "a file past the limit was read";
  } catch (const sk::LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("more than the"), std::string::npos) << e.what();
  }
}

}  // namespace
