/*
 * Typed access to the saved data, with no state of its own: each getter and setter builds or picks
 * a key and goes straight to Store(). The two text flags go through SetFlag and IsYes, and
 * per-index entries take their keys from Composed, so the reader and the writer of an entry use
 * the same key. AddTotalCoin is the one method that reads and writes in a single call.
 */
#include "game/PlayerData.h"

#include <cassert>
#include <limits>

namespace {

std::string Composed(const char* prefix, int index) {
  assert(index >= 0 && "saved-data indices are never negative");
  return prefix + std::to_string(index);
}

void SetFlag(const char* key, bool value) {
  PlayerData::Store().SetString(key, value ? PlayerData::Yes : PlayerData::No);
}

// A false result does not tell a flag holding No from one never written; for the adverts,
// AdsStatusIsSet is the separate flag that does.
bool IsYes(const char* key) { return PlayerData::Store().GetString(key) == PlayerData::Yes; }

}  // namespace

std::string PlayerData::PurchasedVehicleKey(int vehicleIndex) { return Composed(PurchasedVehiclePrefix, vehicleIndex); }

std::string PlayerData::CameraIndexKey(int playerIndex) { return Composed(CameraIndexPrefix, playerIndex); }

sk::Store& PlayerData::Store() { return sk::Store::Default(); }

int32_t PlayerData::TotalCoin() { return Store().GetInt(TotalCoinKey); }

void PlayerData::SetTotalCoin(int32_t coins) { Store().SetInt(TotalCoinKey, coins); }

void PlayerData::AddTotalCoin(int32_t amount) {
  // Added in 64 bits because signed 32-bit overflow is undefined: 2147483000 + 1000 gives
  // 2147484000, which is then stored as 2147483647. Zero is no limit here: a balance of 50 changed
  // by -80 is stored as -30.
  int64_t sum = static_cast<int64_t>(TotalCoin()) + amount;
  if (sum > std::numeric_limits<int32_t>::max()) sum = std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) sum = std::numeric_limits<int32_t>::min();
  SetTotalCoin(static_cast<int32_t>(sum));
}

int32_t PlayerData::CurrentCar() { return Store().GetInt(CurrentCarKey); }

void PlayerData::SetCurrentCar(int32_t vehicleIndex) { Store().SetInt(CurrentCarKey, vehicleIndex); }

bool PlayerData::IsVehiclePurchased(int vehicleIndex) { return Store().GetInt(PurchasedVehicleKey(vehicleIndex)) == 1; }

void PlayerData::SetVehiclePurchased(int vehicleIndex, bool purchased) {
  Store().SetInt(PurchasedVehicleKey(vehicleIndex), purchased ? 1 : 0);
}

int32_t PlayerData::CurrentLevelNumber() { return Store().GetInt(CurrentLevelNumberKey); }

void PlayerData::SetCurrentLevelNumber(int32_t wins) { Store().SetInt(CurrentLevelNumberKey, wins); }

int32_t PlayerData::LevelNumber() { return Store().GetInt(LevelNumberKey); }

void PlayerData::SetLevelNumber(int32_t buildIndex) { Store().SetInt(LevelNumberKey, buildIndex); }

bool PlayerData::AdsStatusIsSet() { return IsYes(AdsStatusIsSetKey); }

void PlayerData::SetAdsStatusIsSet(bool isSet) { SetFlag(AdsStatusIsSetKey, isSet); }

bool PlayerData::AdsEnabled() { return IsYes(AdsEnabledKey); }

void PlayerData::SetAdsEnabled(bool enabled) { SetFlag(AdsEnabledKey, enabled); }

int32_t PlayerData::CameraIndex(int playerIndex, int32_t defaultView) {
  // The default goes along with the key instead of replacing a 0 afterwards, so a stored view 0
  // stays 0 even when defaultView is 2.
  return Store().GetInt(CameraIndexKey(playerIndex), defaultView);
}

void PlayerData::SetCameraIndex(int playerIndex, int32_t view) { Store().SetInt(CameraIndexKey(playerIndex), view); }

int32_t PlayerData::GamePadP1() { return Store().GetInt(GamePadP1Key); }

void PlayerData::SetGamePadP1(int32_t gamepad) { Store().SetInt(GamePadP1Key, gamepad); }

int32_t PlayerData::GamePadP2() { return Store().GetInt(GamePadP2Key); }

void PlayerData::SetGamePadP2(int32_t gamepad) { Store().SetInt(GamePadP2Key, gamepad); }

int32_t PlayerData::Quality(int32_t defaultLevel) { return Store().GetInt(QualityKey, defaultLevel); }

void PlayerData::SetQuality(int32_t level) { Store().SetInt(QualityKey, level); }
