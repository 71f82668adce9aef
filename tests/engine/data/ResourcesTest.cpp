// The resource store: data assets by name or path, loaded once and shared; other kinds of
// assets through registered loaders.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "tests/engine/data/DataTestSupport.h"
#include "tests/engine/data/DataTestTypes.h"

using namespace sktest;

// Checks that the resource store hands out one shared instance per asset, and that a failed load
// gives null with a logged error. The base fixture clears the store before and after each test, so
// the first load in a test really reads its file. Data assets come from the fixture folder, while
// the test of registered loaders writes its own file and so moves the assets root to a temporary
// folder.
class ResourceStore : public DataTest {};

TEST_F(ResourceStore, LoadsADataAssetByNameOnceAndSharesIt) {
  std::shared_ptr<TestTuningAsset> tuning = sk::Resources::Load<TestTuningAsset>("TestTuning");
  ASSERT_NE(tuning, nullptr);
  EXPECT_FLOAT_EQ(tuning->Grip, 1.25f);
  EXPECT_EQ(tuning->Label, "Sport");
  EXPECT_EQ(tuning->Ratios, (std::vector<float>{3.2f, 2.1f, 1.4f}));
  // The bare name TestTuning stands for resources/TestTuning.json, so the load by name and the
  // load by full path below must meet in the same stored object.
  EXPECT_EQ(tuning->AssetPath, "resources/TestTuning.json");
  EXPECT_EQ(sk::Resources::Load<TestTuningAsset>("TestTuning"), tuning);
  EXPECT_EQ(sk::Resources::LoadDataAsset("resources/TestTuning.json"), tuning);

  // An asset pointing at another shares the store's copy.
  auto track = sk::Resources::Load<TestTrackAsset>("TestTrack");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->Surface, "gravel");
  EXPECT_EQ(track->Tuning.Asset, tuning);
  // A base type fits any asset.
  EXPECT_EQ(sk::Resources::Load<sk::DataAsset>("TestTrack"), track);
}

TEST_F(ResourceStore, MissingOrUnfitAssetsGiveNullAndAnErrorLine) {
  struct Case {
    const char* Name;
    std::string Expected;
  };
  // The last name becomes resources/../scenes/fields.json, which stays inside the assets folder
  // and opens, so it fails only for lacking a type.
  const Case cases[] = {
      {"Nope", "resources/Nope.json: cannot open file"},
      {"NotATuning", "resources/NotATuning.json: unknown data asset type \"NoSuchAssetType\""},
      {"TestTrack", "resources/TestTrack.json: is not a TestTuningAsset"},
      {"../scenes/fields", "resources/../scenes/fields.json: a data asset needs a \"type\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new capture per case keeps the count of errors at one.
    sk::LogCapture capture;
    EXPECT_EQ(sk::Resources::Load<TestTuningAsset>(c.Name), nullptr);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find(c.Expected), std::string::npos) << capture.Errors()[0];
  }
  sk::LogCapture capture;
  EXPECT_EQ(sk::Resources::LoadDataAsset("../outside.json"), nullptr);
  EXPECT_TRUE(capture.Contains("../outside.json: not a path inside the assets folder"));
}

TEST_F(ResourceStore, OtherKindsOfAssetsGoThroughTheirLoaderOnce) {
  WriteAsset("blobs/a.txt", "hello");
  static int loads;  // the loader outlives this test: it keeps nothing of it
  // Reset because the static counter keeps its value if the test is repeated in one process.
  loads = 0;
  sk::Resources::RegisterLoader(typeid(TestBlob), [](const std::string& path) -> std::shared_ptr<void> {
    ++loads;
    return std::make_shared<TestBlob>(TestBlob{path});
  });
  auto first = std::static_pointer_cast<TestBlob>(sk::Resources::LoadAsset(typeid(TestBlob), "blobs/a.txt"));
  auto second = sk::Resources::LoadAsset(typeid(TestBlob), "blobs/a.txt");
  ASSERT_NE(first, nullptr);
  // The loader stores the path it was given, so this shows that it receives the asset's relative
  // path, not an absolute one.
  EXPECT_EQ(first->Text, "blobs/a.txt");
  EXPECT_EQ(second, first);
  EXPECT_EQ(loads, 1);

  sk::LogCapture capture;
  // The path was already loaded as a TestBlob, but a request for another type must not be given
  // that object.
  EXPECT_EQ(sk::Resources::LoadAsset(typeid(int), "blobs/a.txt"), nullptr);
  EXPECT_TRUE(capture.Contains("blobs/a.txt: no loader for this kind of asset"));
}
