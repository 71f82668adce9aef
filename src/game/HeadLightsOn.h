#pragma once
// A night level's rule for the cars' lights: every car's main lights (head lights) are switched
// on as the car appears, the player's and the AI cars' alike, as if the driver had pressed the
// light button. Each car is switched once, so the button still turns them off; a car rebuilt
// or a car the player changes to appears again and gets its lights.
#include <vector>

#include "damage/CarLighting.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class HeadLightsOn : public sk::Component {
 public:
  // Looks for new cars now: the cars in the scene whose lights it has not switched yet.
  void SwitchNewCars();

  void Start() override;
  // Looks for new cars at most every RecheckSeconds of real time.
  void Update() override;

  static void Reflect(sk::Reflector<HeadLightsOn>& r);

  static constexpr float RecheckSeconds = 0.25f;

 private:
  std::vector<sk::Ref<CarLighting>> switched_;
  float nextCheck_ = 0.0f;
};
