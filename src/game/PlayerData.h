#pragma once
// The player's saved data: every key the game keeps between runs, defined here and nowhere
// else. Values live in the engine's store (sk::Store::Default()), shared by every scene; a
// value written is read back at once. Nothing here caches a value: every read asks the store.
//
// Integer keys read as 0 when never written (the camera view and the quality take the reader's
// default); text keys read as the empty text. The two text flags hold exactly "Yes" or "No",
// compared case-sensitively.
#include <cstdint>
#include <string>

#include "engine/store/Store.h"

class PlayerData {
 public:
  // Key names.
  static constexpr const char* TotalCoinKey = "Total_Coin";
  static constexpr const char* CurrentCarKey = "Current_Car";
  static constexpr const char* PurchasedVehiclePrefix = "PrchasedVehicle";
  static constexpr const char* CurrentLevelNumberKey = "CurrentLevelNumber";
  static constexpr const char* LevelNumberKey = "LevelNumber";
  static constexpr const char* AdsStatusIsSetKey = "AdsStatusIsSet";
  static constexpr const char* AdsEnabledKey = "AdsEnabled";
  static constexpr const char* CameraIndexPrefix = "CameraIndex";
  static constexpr const char* GamePadP1Key = "GamePadP1";
  static constexpr const char* GamePadP2Key = "GamePadP2";
  static constexpr const char* QualityKey = "Quality";
  // The values of the text flags.
  static constexpr const char* Yes = "Yes";
  static constexpr const char* No = "No";

  // Composed keys: the prefix directly followed by the index in decimal ("PrchasedVehicle12",
  // "CameraIndex0"). Indices are never negative.
  static std::string PurchasedVehicleKey(int vehicleIndex);
  static std::string CameraIndexKey(int playerIndex);

  // The store that holds them.
  static sk::Store& Store();

  // The coin balance.
  static int32_t TotalCoin();
  static void SetTotalCoin(int32_t coins);
  // Reads the balance and writes it back changed by amount (negative to spend), kept within
  // the range of the stored integer.
  static void AddTotalCoin(int32_t amount);

  // Vehicle index of the vehicle the player drives.
  static int32_t CurrentCar();
  static void SetCurrentCar(int32_t vehicleIndex);

  // Whether a vehicle is owned: its entry holds exactly 1; any other value is not owned. (The
  // garage treats vehicle 0 as owned whatever its entry holds; that is the garage's rule.)
  static bool IsVehiclePurchased(int vehicleIndex);
  // Writes 1 (owned) or 0.
  static void SetVehiclePurchased(int vehicleIndex, bool purchased);

  // Number of level wins so far; decides which levels are unlocked.
  static int32_t CurrentLevelNumber();
  static void SetCurrentLevelNumber(int32_t wins);

  // Build index of the level chosen in the level menu.
  static int32_t LevelNumber();
  static void SetLevelNumber(int32_t buildIndex);

  // True once the advert switch has been initialised (the flag holds exactly "Yes").
  static bool AdsStatusIsSet();
  static void SetAdsStatusIsSet(bool isSet);
  // True when adverts are requested and shown: the flag holds exactly "Yes"; "No", an empty
  // text or anything else ("yes" too) means they are not.
  static bool AdsEnabled();
  static void SetAdsEnabled(bool enabled);

  // A player's chosen camera view; defaultView when never chosen.
  static int32_t CameraIndex(int playerIndex, int32_t defaultView = 0);
  static void SetCameraIndex(int playerIndex, int32_t view);

  // Gamepads last chosen for players 1 and 2.
  static int32_t GamePadP1();
  static void SetGamePadP1(int32_t gamepad);
  static int32_t GamePadP2();
  static void SetGamePadP2(int32_t gamepad);

  // Chosen graphics quality level; defaultLevel (the current level) when never chosen.
  static int32_t Quality(int32_t defaultLevel);
  static void SetQuality(int32_t level);
};
