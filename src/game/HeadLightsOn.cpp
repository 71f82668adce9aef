/*
 * Scans the scene at intervals for car lighting not yet in switched_, records it and turns its
 * main lights on if they are off.
 */
#include "game/HeadLightsOn.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

void HeadLightsOn::Reflect(sk::Reflector<HeadLightsOn>&) {}

void HeadLightsOn::SwitchNewCars() {
  // Entries whose lighting is gone are dropped, so the list does not grow as cars are replaced.
  std::erase_if(switched_, [](const sk::Ref<CarLighting>& lighting) { return !lighting; });
  for (CarLighting* lighting : sk::GameObject::FindObjectsOfType<CarLighting>()) {
    // A trailer's lighting follows the car it is hitched to.
    if (!lighting->Car()) continue;
    if (std::any_of(switched_.begin(), switched_.end(),
                    [&](const sk::Ref<CarLighting>& done) { return done.Get() == lighting; }))
      continue;
    // Recorded even if the lights are already on, so a driver who turns them off later is not
    // overruled.
    switched_.emplace_back(lighting);
    if (!lighting->MainLightsIsOn) lighting->SwitchMainLights();
  }
}

void HeadLightsOn::Start() {
  SwitchNewCars();
  nextCheck_ = sk::Engine::Clock().RealtimeSinceStartup() + RecheckSeconds;
}

void HeadLightsOn::Update() {
  const float now = sk::Engine::Clock().RealtimeSinceStartup();
  if (now < nextCheck_) return;
  nextCheck_ = now + RecheckSeconds;
  SwitchNewCars();
}

SK_REGISTER_TYPE(HeadLightsOn);
