#pragma once
// The lights of one car or trailer. At its start it sorts every light of its hierarchy into
// five groups by their type; then it switches the main lights on the driver's command, lights
// the brake lights while the car brakes and the reverse lights while a reverse gear is in, and
// blinks the left, right or all turn signals. A trailer's lighting can be chained behind the
// car's (AdditionalLighting), so every command reaches the trailer's lights too.
#include <vector>

#include "damage/CarLightType.h"
#include "damage/LightObject.h"
#include "damage/TurnsStates.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"

class CarController;

class CarLighting : public sk::Component {
 public:
  // Half the period of the turn-signal blink (s): on this long, then off this long.
  float TurnsSwitchHalfRepeatTime = 0.5f;

  // The five groups, filled at the start in hierarchy order.
  std::vector<sk::Ref<LightObject>> MainLights;
  std::vector<sk::Ref<LightObject>> LeftTurnLights;
  std::vector<sk::Ref<LightObject>> RightTurnLights;
  std::vector<sk::Ref<LightObject>> BrakeLights;
  std::vector<sk::Ref<LightObject>> ReverseLights;

  // The brake lights are on because the car brakes.
  bool InBrake = false;
  // What the light button last asked for (a full switch-off leaves it as it was).
  bool MainLightsIsOn = false;
  // The blink sequence, and the lights it drives.
  sk::RoutineHandle TurnsCotoutine;
  std::vector<sk::Ref<LightObject>> ActiveTurns;
  TurnsStates CurrentTurnsState = TurnsStates::Off;
  // Raised when a group is switched, with the group and whether it went on.
  sk::Event<CarLightType, bool> OnSetActiveLight;

  // The car whose brake and gear drive the brake and reverse lights (none on a trailer).
  // Setting another car stops following the previous one and switches the reverse lights off.
  CarController* Car() const { return _Car.Get(); }
  void SetCar(CarController* car);

  // A chained lighting (a hitched trailer's) that receives every command given to this one.
  // When one is chained it takes on what this lighting shows now: main, brake and reverse
  // lights and the turn signals.
  CarLighting* AdditionalLighting() const { return _AdditionalLighting.Get(); }
  void SetAdditionalLighting(CarLighting* lighting);

  // The light button: toggles the main lights (nothing without main lights).
  void SwitchMainLights();
  // Switch a group on or off, here and along the chain.
  void SetActiveMainLights(bool value);
  void SetActiveBrake(bool value);
  void SetActiveReverse(bool value);
  // Everything off, here and along the chain; MainLightsIsOn keeps what the button said.
  void SwithOffAllLights();
  // The left, right and hazard buttons: starts blinking that state, or switches the signals
  // off when it is already the state; the same for every lighting of the chain.
  void TurnsEnable(TurnsStates state);
  // Stops the blink and switches its lights off (this lighting only).
  void TurnsDisable();

  void Start() override;
  // The brake lights follow the car's brake.
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<CarLighting>& r);

 private:
  void OnChangeGear(int gear);
  // Puts the turn signals of this lighting into a state, after the head of the chain decided
  // it; `requested` is what the button asked for.
  void ApplyTurnsState(TurnsStates requested, TurnsStates result);
  // The blink sequence of a state, forever until stopped.
  sk::Routine TurnsSwitch(TurnsStates state);
  // This lighting and every one chained behind it, each once.
  std::vector<CarLighting*> Chain();
  static void SwitchGroup(const std::vector<sk::Ref<LightObject>>& group, bool value);

  sk::Ref<CarController> _Car;
  sk::Ref<CarLighting> _AdditionalLighting;
  sk::EventToken gearToken_ = 0;
  // What each group was last switched to.
  bool mainActive_ = false;
  bool brakeActive_ = false;
  bool reverseActive_ = false;
};
