/*
 * Exercises PlayerData's static accessors against sk::Store::Default(), the one store that they
 * and the tests share. Checks run in both directions: a value set through PlayerData is looked up
 * under its raw key, or a raw value is planted in the store and read through PlayerData. Because
 * that state outlives a test, the fixture reopens the store in memory before and after each one.
 * Two small components repeat the check inside engine frames, and the last test leaves a file
 * store and returns to it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Store.h"
#include "game/PlayerData.h"

namespace {

namespace fs = std::filesystem;

// Every test starts from a fresh installation: the shared store emptied and kept in memory.
class PlayerDataTest : public ::testing::Test {
 protected:
  void SetUp() override { sk::Store::Default().Open(":memory:"); }
  // Also drops a file store that a failed ASSERT left open, so later tests in the process cannot
  // write into it.
  void TearDown() override { sk::Store::Default().Open(":memory:"); }
  sk::Store& store = sk::Store::Default();
};

TEST_F(PlayerDataTest, AFreshInstallationReadsTheDefaults) {
  EXPECT_EQ(PlayerData::TotalCoin(), 0);
  EXPECT_EQ(PlayerData::CurrentCar(), 0);
  for (int vehicle : {0, 1, 10}) EXPECT_FALSE(PlayerData::IsVehiclePurchased(vehicle)) << vehicle;
  EXPECT_EQ(PlayerData::CurrentLevelNumber(), 0);
  EXPECT_EQ(PlayerData::LevelNumber(), 0);
  EXPECT_FALSE(PlayerData::AdsStatusIsSet());
  EXPECT_FALSE(PlayerData::AdsEnabled());
  EXPECT_EQ(PlayerData::CameraIndex(0), 0);
  EXPECT_EQ(PlayerData::CameraIndex(1, 3), 3);  // the reader's default
  EXPECT_EQ(PlayerData::GamePadP1(), 0);
  EXPECT_EQ(PlayerData::GamePadP2(), 0);
  EXPECT_EQ(PlayerData::Quality(4), 4);
  // Comes after the reads above, so a getter that stored its default would show up here as an
  // entry.
  EXPECT_TRUE(store.All().empty());  // reading writes nothing
}

// Each accessor writes exactly the key the saved-data format names, as its kind.
TEST_F(PlayerDataTest, AccessorsWriteTheKeysOfTheSavedFormat) {
  struct Case {
    const char* Key;
    std::function<void()> Write;
    int32_t Int;
    std::function<int32_t()> Read;
  };
  // Each value differs from what its reader gives on an empty store, so a lost write cannot pass:
  // Quality writes 0 but reads with default 5, CameraIndex writes 2 and also reads with default 5.
  const Case cases[] = {
      {"Total_Coin", [] { PlayerData::SetTotalCoin(1250); }, 1250, [] { return PlayerData::TotalCoin(); }},
      {"Current_Car", [] { PlayerData::SetCurrentCar(3); }, 3, [] { return PlayerData::CurrentCar(); }},
      {"PrchasedVehicle4", [] { PlayerData::SetVehiclePurchased(4, true); }, 1,
       [] { return PlayerData::IsVehiclePurchased(4) ? 1 : 0; }},
      {"CurrentLevelNumber", [] { PlayerData::SetCurrentLevelNumber(6); }, 6,
       [] { return PlayerData::CurrentLevelNumber(); }},
      {"LevelNumber", [] { PlayerData::SetLevelNumber(7); }, 7, [] { return PlayerData::LevelNumber(); }},
      {"CameraIndex0", [] { PlayerData::SetCameraIndex(0, 2); }, 2, [] { return PlayerData::CameraIndex(0, 5); }},
      {"GamePadP1", [] { PlayerData::SetGamePadP1(1); }, 1, [] { return PlayerData::GamePadP1(); }},
      {"GamePadP2", [] { PlayerData::SetGamePadP2(2); }, 2, [] { return PlayerData::GamePadP2(); }},
      {"Quality", [] { PlayerData::SetQuality(0); }, 0, [] { return PlayerData::Quality(5); }},
  };
  for (const auto& c : cases) {
    c.Write();
    // One entry means the setter wrote no second key; the ASSERT also guards the index 0 below.
    ASSERT_EQ(store.All().size(), 1u) << c.Key;
    EXPECT_EQ(store.All()[0].Key, c.Key);
    EXPECT_EQ(store.All()[0].Kind, sk::Store::ValueKind::Int) << c.Key;
    EXPECT_EQ(store.GetInt(c.Key, -99), c.Int) << c.Key;
    EXPECT_EQ(c.Read(), c.Int) << c.Key;  // read back at once
    // Empties the store again, or the next case would find two entries.
    store.Open(":memory:");
  }
}

TEST_F(PlayerDataTest, TheTextFlagsAreExactlyYesOrNo) {
  PlayerData::SetAdsStatusIsSet(true);
  PlayerData::SetAdsEnabled(false);
  EXPECT_EQ(store.GetString("AdsStatusIsSet"), "Yes");
  EXPECT_EQ(store.GetString("AdsEnabled"), "No");
  EXPECT_TRUE(PlayerData::AdsStatusIsSet());
  EXPECT_FALSE(PlayerData::AdsEnabled());

  const std::pair<const char*, bool> stored[] = {{"Yes", true}, {"yes", false}, {"YES", false},
                                                 {"No", false}, {"", false},    {"Yes ", false}};
  for (const auto& [text, enabled] : stored) {
    store.SetString("AdsEnabled", text);
    EXPECT_EQ(PlayerData::AdsEnabled(), enabled) << '"' << text << '"';
  }
  store.SetInt("AdsEnabled", 1);  // an integer where a text belongs reads as the empty text
  EXPECT_FALSE(PlayerData::AdsEnabled());
}

TEST_F(PlayerDataTest, OwnershipMeansExactlyOne) {
  // 2 and -1 tell a comparison with 1 from a mere nonzero test, which would count both as owned.
  const std::pair<int32_t, bool> stored[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const auto& [value, owned] : stored) {
    store.SetInt("PrchasedVehicle5", value);
    EXPECT_EQ(PlayerData::IsVehiclePurchased(5), owned) << value;
  }
  PlayerData::SetVehiclePurchased(5, false);
  // Clearing ownership stores a 0 and does not remove the key: a missing key would give the
  // fallback -99.
  EXPECT_EQ(store.GetInt("PrchasedVehicle5", -99), 0);
}

TEST_F(PlayerDataTest, ATwoDigitIndexGivesATwoDigitSuffix) {
  EXPECT_EQ(PlayerData::PurchasedVehicleKey(10), "PrchasedVehicle10");
  EXPECT_EQ(PlayerData::PurchasedVehicleKey(0), "PrchasedVehicle0");
  EXPECT_EQ(PlayerData::CameraIndexKey(12), "CameraIndex12");
  PlayerData::SetVehiclePurchased(10, true);
  EXPECT_EQ(store.GetInt("PrchasedVehicle10"), 1);
  EXPECT_FALSE(PlayerData::IsVehiclePurchased(1));  // not "PrchasedVehicle1" followed by 0
  EXPECT_FALSE(store.HasKey("PrchasedVehicle1"));
  PlayerData::SetCameraIndex(1, 4);
  // The key just written, CameraIndex1, is a prefix of CameraIndex11, yet index 11 has no value of
  // its own and gives the default 0, not 4.
  EXPECT_EQ(PlayerData::CameraIndex(11, 0), 0);
}

TEST_F(PlayerDataTest, AddTotalCoinReadsTheStoreAndStaysInRange) {
  PlayerData::AddTotalCoin(50);
  PlayerData::AddTotalCoin(50);
  EXPECT_EQ(PlayerData::TotalCoin(), 100);
  store.SetInt("Total_Coin", 30);  // written elsewhere: the next change starts from it
  PlayerData::AddTotalCoin(-20);
  EXPECT_EQ(PlayerData::TotalCoin(), 10);
  // The plain sum would be 40 above the int32_t maximum, so the total has to stop at the maximum
  // instead of wrapping round.
  PlayerData::SetTotalCoin(std::numeric_limits<int32_t>::max() - 10);
  PlayerData::AddTotalCoin(50);
  EXPECT_EQ(PlayerData::TotalCoin(), std::numeric_limits<int32_t>::max());
}

// A component that earns coins during the frame and one that reads them after it, in the same
// frame: the reader sees every write.
class CoinWriter : public sk::Component {
 public:
  void Update() override {
    PlayerData::AddTotalCoin(50);
    PlayerData::AddTotalCoin(50);
  }
};
class CoinReader : public sk::Component {
 public:
  // No total in this test is negative, so -1 still standing would mean LateUpdate never ran.
  int32_t Seen = -1;
  void LateUpdate() override { Seen = PlayerData::TotalCoin(); }
};

TEST_F(PlayerDataTest, WritesAreSeenLaterInTheSameFrame) {
  sk::Engine engine;
  sk::GameObject* object = sk::GameObject::Create("Coins");
  object->AddComponent<CoinWriter>();
  auto* reader = object->AddComponent<CoinReader>();
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(reader->Seen, 100);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(reader->Seen, 200);
}

TEST_F(PlayerDataTest, ValuesAreKeptWhenAFileStoreIsOpenedAgain) {
  // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/skidline-playerdata-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  const std::string file = (folder / "prefs.db").string();

  ASSERT_TRUE(store.Open(file));
  PlayerData::SetTotalCoin(4200);
  PlayerData::SetCurrentCar(2);
  PlayerData::SetVehiclePurchased(2, true);
  PlayerData::SetCurrentLevelNumber(10);
  PlayerData::SetAdsStatusIsSet(true);
  PlayerData::SetAdsEnabled(false);
  PlayerData::SetCameraIndex(0, 3);

  // Leaving the file for an empty memory store makes the total read 0, so the 4200 below must come
  // from the file.
  store.Open(":memory:");
  EXPECT_EQ(PlayerData::TotalCoin(), 0);
  ASSERT_TRUE(store.Open(file));
  EXPECT_EQ(PlayerData::TotalCoin(), 4200);
  EXPECT_EQ(PlayerData::CurrentCar(), 2);
  EXPECT_TRUE(PlayerData::IsVehiclePurchased(2));
  EXPECT_EQ(PlayerData::CurrentLevelNumber(), 10);
  EXPECT_TRUE(PlayerData::AdsStatusIsSet());
  EXPECT_FALSE(PlayerData::AdsEnabled());
  // A missing key would read as false too, so the raw text is what proves the No was saved.
  EXPECT_EQ(store.GetString("AdsEnabled"), "No");
  EXPECT_EQ(PlayerData::CameraIndex(0, 0), 3);

  store.Open(":memory:");
  fs::remove_all(folder);
}

}  // namespace
