/*
 * Walks the saved ownership flags to pick the offer, and writes a claim back as both current car
 * and owned.
 */
#include "game/CarClaim.h"

#include "engine/core/Log.h"
#include "game/PlayerData.h"

int CarClaim::ChooseOffer(int count, int& unlockedCarCounter) {
  for (int j = 0; j < count; ++j) {
    if (PlayerData::IsVehiclePurchased(j)) ++unlockedCarCounter;
    // With four owned vehicles, a counter from 0 and vehicle 0 driven, j = 3 clears 1 to 3 and
    // returns 3.
    if (unlockedCarCounter == count)
      for (int k = 1; k < count; ++k) PlayerData::SetVehiclePurchased(k, false);
    if (!PlayerData::IsVehiclePurchased(j)) return j;
    if (PlayerData::CurrentCar() == count - 1) return j;
  }
  return count;
}

int CarClaim::Claim(int j, int count, const std::string& who) {
  const int vehicle = j < count ? j : j - 1;
  if (vehicle < 0) {
    sk::Log::Error("[{0}] no vehicle to claim: the claim list is empty", who);
    return -1;
  }
  PlayerData::SetCurrentCar(vehicle);
  PlayerData::SetVehiclePurchased(vehicle, true);
  return vehicle;
}
