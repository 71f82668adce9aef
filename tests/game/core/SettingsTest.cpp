/*
 * Follows the game's settings from a JSON asset to the values the game reads. B loads
 * resources/Settings.json on the first request, keeps the result in the resource store and hands
 * out its GameSettings and ResourcesSettings parts. The tests replace that file with their own
 * text through TempAssets, then look at what B returns and what LogCapture heard. Since the store
 * outlives a single test, the order of clearing, writing and asking decides which text is read.
 * The last two tests leave B aside: one checks the speed conversion on a plain GameSettings, the
 * other loads a probe component through SceneLoader.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/B.h"
#include "core/C.h"
#include "core/Layer.h"
#include "core/SceneField.h"
#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "tests/support/TempAssets.h"

// A component with the two small value types as authored fields.
class SceneButtonProbe : public sk::Component {
 public:
  Layer FallenLayer;
  SceneField Scene;
  // The strings are the keys that the JSON must use; the test of authored fields sets both of
  // them.
  static void Reflect(sk::Reflector<SceneButtonProbe>& r) {
    r.Field("FallenLayer", &SceneButtonProbe::FallenLayer);
    r.Field("Scene", &SceneButtonProbe::Scene);
  }
};
// Registration under this name lets a "type": "SceneButtonProbe" entry in a template create the
// component.
SK_REGISTER_TYPE(SceneButtonProbe);

namespace {

namespace fs = std::filesystem;

using sktest::TempAssets;

// The unit is given by its enumerator's name. Both template paths must match the file that the
// test writes beside these settings.
const char* MileSettings = R"({
  "type": "Settings",
  "GameSettings": {"type": "GameSettings", "EnumMeasurementSystem": "Mile",
                   "AvailableVehicles": [{"template": "templates/SettingsTestCar.json"}]},
  "ResourcesSettings": {"type": "ResourcesSettings",
                        "PlayerControllerTemplate": {"template": "templates/SettingsTestCar.json"}}
})";

// Clearing first forces a real load while the capture is listening, so an asset cached earlier
// cannot hide a load error. Clearing at the end leaves nothing of the real settings in the store.
TEST(SettingsTest, TheGamesOwnSettingsAssetLoads) {
  sk::Resources::Clear();
  sk::LogCapture capture;
  ::Settings* settings = B::Settings();
  // On failure the first logged error becomes the message; the check for an empty list comes first
  // because front() needs an element.
  ASSERT_NE(settings, nullptr) << (capture.Errors().empty() ? "" : capture.Errors().front());
  EXPECT_EQ(B::Settings(), settings);  // cached
  ASSERT_NE(B::GameSettings(), nullptr);
  ASSERT_NE(B::ResourcesSettings(), nullptr);
  EXPECT_EQ(B::GameSettings(), settings->GameSettings.Get());
  EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::KM);
  EXPECT_TRUE(capture.Errors().empty());
  sk::Resources::Clear();
}

TEST(SettingsTest, NamedValuesAndTemplatesAreRead) {
  TempAssets assets;
  assets.Write("resources/Settings.json", MileSettings);
  // The template's root carries the probe, so RootHas and the instantiated object both have
  // something to find.
  assets.Write("templates/SettingsTestCar.json",
               R"({"name": "SettingsTestCar", "components": [{"type": "SceneButtonProbe"}]})");
  ASSERT_NE(B::GameSettings(), nullptr);
  EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::Mile);
  ASSERT_EQ(B::GameSettings()->AvailableVehicles.size(), 1u);
  // The template can be asked about its root's components before any object is built from it, and
  // here even before an engine exists.
  EXPECT_TRUE(B::GameSettings()->AvailableVehicles[0].RootHas("SceneButtonProbe"));
  EXPECT_TRUE(B::ResourcesSettings()->PlayerControllerTemplate);
  EXPECT_FALSE(B::ResourcesSettings()->DefaultGroundDetection);  // left out: empty

  // Reading settings needs no engine, but Instantiate creates a live object, so the engine is made
  // just before it.
  sk::Engine engine;
  sk::GameObject* car = B::GameSettings()->AvailableVehicles[0].Instantiate();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->Name, "SettingsTestCar");
  EXPECT_NE(car->GetComponent<SceneButtonProbe>(), nullptr);
}

// A failed lookup must not be remembered: the file appears only after the first calls returned
// null, and the next call finds it without a Clear in between.
TEST(SettingsTest, AMissingAssetGivesNullAndIsLookedForAgainLater) {
  TempAssets assets;
  sk::LogCapture capture;
  EXPECT_EQ(B::Settings(), nullptr);
  EXPECT_EQ(B::GameSettings(), nullptr);
  EXPECT_EQ(B::ResourcesSettings(), nullptr);
  EXPECT_TRUE(capture.Contains("Settings.json"));

  assets.Write("resources/Settings.json", R"({"type": "Settings", "GameSettings": {"type": "GameSettings"}})");
  ASSERT_NE(B::Settings(), nullptr);
  ASSERT_NE(B::GameSettings(), nullptr);
  EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::KM);  // the default
  EXPECT_EQ(B::ResourcesSettings(), nullptr);                                  // that part is missing
}

// The file exists and parses, but its type is not Settings, so the caller gets null and a logged
// error instead of an object of another class.
TEST(SettingsTest, AnAssetOfAnotherTypeIsRefused) {
  TempAssets assets;
  assets.Write("resources/Settings.json", R"({"type": "LayerSettings", "RoadMask": 3})");
  sk::LogCapture capture;
  EXPECT_EQ(B::Settings(), nullptr);
  EXPECT_FALSE(capture.Errors().empty());
}

TEST(SettingsTest, ADestroyedCachedAssetIsReloaded) {
  TempAssets assets;
  // This first load puts KM in the cache, so the Mile read at the end can only come from a second
  // load.
  assets.Write("resources/Settings.json", R"({"type": "Settings", "GameSettings": {"type": "GameSettings"}})");
  ASSERT_NE(B::GameSettings(), nullptr);
  EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::KM);

  // The store forgets the asset (destroying it); the file now says otherwise.
  sk::Resources::Clear();
  // Here the unit is given as a number, 1 for Mile, where other tests use the name.
  assets.Write("resources/Settings.json",
               R"({"type": "Settings", "GameSettings": {"type": "GameSettings", "EnumMeasurementSystem": 1}})");
  ASSERT_NE(B::GameSettings(), nullptr);
  EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::Mile);
}

// Names are matched by case: "km" is not KM. The bad value fails the whole asset instead of
// falling back to the default unit, and the log quotes it.
TEST(SettingsTest, AnUnknownUnitNameIsALoadError) {
  TempAssets assets;
  assets.Write("resources/Settings.json",
               R"({"type": "Settings", "GameSettings": {"type": "GameSettings", "EnumMeasurementSystem": "km"}})");
  sk::LogCapture capture;
  EXPECT_EQ(B::Settings(), nullptr);
  EXPECT_TRUE(capture.Contains("km"));
}

// The factor multiplies metres per second and keeps the sign: 10 * 3.6 = 36 for KM, and -5 *
// 2.236936 = -11.18468 for Mile.
TEST(SettingsTest, SpeedsAreShownInTheChosenUnit) {
  struct Case {
    MeasurementSystem Unit;
    float MetresPerSecond, Shown;
  };
  const Case cases[] = {
      {MeasurementSystem::KM, 10.0f, 36.0f},
      {MeasurementSystem::Mile, 10.0f, 22.36936f},
      {MeasurementSystem::KM, 0.0f, 0.0f},
      {MeasurementSystem::Mile, -5.0f, -11.18468f},  // reversing
  };
  GameSettings settings;
  for (const auto& c : cases) {
    settings.EnumMeasurementSystem = c.Unit;
    EXPECT_FLOAT_EQ(settings.SpeedInHour(c.MetresPerSecond), c.Shown) << static_cast<int>(c.Unit);
  }
  EXPECT_FLOAT_EQ(C::KPHMult, 3.6f);
  EXPECT_FLOAT_EQ(C::MPHMult, 2.236936f);
}

TEST(SettingsTest, LayerAndSceneFieldAreAuthoredFields) {
  sk::Engine engine;
  sk::GameObject* object = sk::SceneLoader::Instantiate(sk::Json::parse(R"({"name": "Button", "components": [
      {"type": "SceneButtonProbe", "FallenLayer": {"value": 9},
       "Scene": {"SceneAsset": "scenes/00_garage.json", "SceneName": "garage"}}]})"),
                                                        "test");
  ASSERT_NE(object, nullptr);
  auto* probe = object->GetComponent<SceneButtonProbe>();
  // Layer and SceneField are read through their implicit conversions, as game code would use them.
  // The scene converts to its SceneName, "garage", and not to the asset's path.
  const int layer = probe->FallenLayer;
  const std::string& scene = probe->Scene;
  EXPECT_EQ(layer, 9);
  EXPECT_EQ(scene, "garage");
}

}  // namespace
