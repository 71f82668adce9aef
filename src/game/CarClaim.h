#pragma once
// The vehicle offered at a level's end, after a win or a crash, and claiming it.
//
// Offer: the first vehicle not yet owned (vehicle k is owned when "PrchasedVehicle" + k holds
// 1). When the counting finds every vehicle owned, all but the starter vehicle lose their
// ownership and the last vehicle is offered; when the player drives the last vehicle,
// vehicle 0 is offered. Nothing offered gives the vehicle count.
#include <string>

class CarClaim {
 public:
  // Walks the vehicles as the level end does. `unlockedCarCounter` is the caller's running
  // count of owned vehicles seen; it is added to, never reset, for the caller's whole life.
  static int ChooseOffer(int count, int& unlockedCarCounter);

  // Records the claim of offer j out of count vehicles: "Current_Car" and the ownership of j,
  // or of count - 1 when nothing was offered (j = count). Returns the vehicle recorded; -1 when
  // there is none to record (an empty claim list), which is logged under `who` and writes
  // nothing, since no saved key takes a negative index.
  static int Claim(int j, int count, const std::string& who);
};
