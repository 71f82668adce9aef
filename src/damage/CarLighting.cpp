/*
 * Sorts the lights under a car or trailer into groups and switches them by command, brake and
 * gear. Brake changes are polled in Update, while gear changes arrive through a subscription to
 * the car's event. Both end in the SetActive methods, which walk the chain of lightings, switch
 * the group, remember its state and raise the event on each one. Turn signals go through
 * TurnsEnable, which settles the new state once and has each lighting run its own blink routine.
 * Start has to fill the groups before a command can reach any light.
 */
#include "damage/CarLighting.h"

#include <algorithm>

#include "core/ActionExtentions.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"

SK_REGISTER_TYPE(CarLighting);

void CarLighting::Reflect(sk::Reflector<CarLighting>& r) {
  r.Field("TurnsSwitchHalfRepeatTime", &CarLighting::TurnsSwitchHalfRepeatTime);
}

void CarLighting::Start() {
  MainLights.clear();
  LeftTurnLights.clear();
  RightTurnLights.clear();
  BrakeLights.clear();
  ReverseLights.clear();
  for (LightObject* light : GetComponentsInChildren<LightObject>()) {
    switch (light->CarLightType) {
      case CarLightType::Main:
        MainLights.emplace_back(light);
        break;
      case CarLightType::Brake:
        BrakeLights.emplace_back(light);
        break;
      case CarLightType::TurnLeft:
        LeftTurnLights.emplace_back(light);
        break;
      case CarLightType::TurnRight:
        RightTurnLights.emplace_back(light);
        break;
      case CarLightType::Reverse:
        ReverseLights.emplace_back(light);
        break;
    }
  }
  // Looks for the car on this same object. A trailer finds none, so its brake and reverse lights
  // change only through the chain.
  SetCar(GetComponent<CarController>());
  for (const auto* group : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
    for (const sk::Ref<LightObject>& light : *group)
      if (light) light->TryInitSoftSwitch();
}

// Acts only when the brake state changes, so the event is raised once per press or release and not
// every frame. Without a car, brake stays false and matches InBrake, which leaves alone the brake
// lights that a towing car has set through the chain.
void CarLighting::Update() {
  const bool brake = Car() && Car()->CurrentBrake > 0.0f;
  if (brake != InBrake) {
    InBrake = brake;
    SetActiveBrake(brake);
  }
}

// The handler captures this, so it must leave the car's event before this component goes;
// otherwise the next gear change would call into a destroyed object. The car may already be gone,
// hence the test.
void CarLighting::OnDestroy() {
  if (_Car && gearToken_) _Car->OnChangeGearAction.Remove(gearToken_);
  gearToken_ = 0;
}

// The old subscription is removed before _Car is replaced, because the token belongs to the old
// car's event. Token 0 means not subscribed.
void CarLighting::SetCar(CarController* car) {
  if (_Car) {
    if (gearToken_) _Car->OnChangeGearAction.Remove(gearToken_);
    gearToken_ = 0;
    SetActiveReverse(false);
  }
  _Car = car;
  if (car) gearToken_ = car->OnChangeGearAction.Add([this](int gear) { OnChangeGear(gear); });
}

void CarLighting::SetAdditionalLighting(CarLighting* lighting) {
  _AdditionalLighting = lighting;
  if (!lighting || lighting == this) return;
  // A trailer hitched while the car's lights are on, its brake held or a signal blinking
  // shows the same from the start instead of waiting for the next command.
  lighting->SetActiveMainLights(mainActive_);
  lighting->SetActiveBrake(brakeActive_);
  lighting->SetActiveReverse(reverseActive_);
  // Skipped when the states already agree, so a running blink is not restarted. Passing the state
  // as both request and result bypasses the toggle: a car blinking Left makes a trailer that is
  // Off blink Left.
  if (lighting->CurrentTurnsState != CurrentTurnsState)
    for (CarLighting* chained : lighting->Chain()) chained->ApplyTurnsState(CurrentTurnsState, CurrentTurnsState);
}

void CarLighting::OnChangeGear(int gear) { SetActiveReverse(gear < 0); }

void CarLighting::SwitchMainLights() {
  if (MainLights.empty()) return;
  MainLightsIsOn = !MainLightsIsOn;
  SetActiveMainLights(MainLightsIsOn);
}

void CarLighting::SetActiveMainLights(bool value) {
  for (CarLighting* lighting : Chain()) {
    SwitchGroup(lighting->MainLights, value);
    lighting->mainActive_ = value;
    ActionExtentions::SafeInvoke(lighting->OnSetActiveLight, CarLightType::Main, value);
  }
}

void CarLighting::SetActiveBrake(bool value) {
  for (CarLighting* lighting : Chain()) {
    SwitchGroup(lighting->BrakeLights, value);
    lighting->brakeActive_ = value;
    ActionExtentions::SafeInvoke(lighting->OnSetActiveLight, CarLightType::Brake, value);
  }
}

void CarLighting::SetActiveReverse(bool value) {
  for (CarLighting* lighting : Chain()) {
    SwitchGroup(lighting->ReverseLights, value);
    lighting->reverseActive_ = value;
    ActionExtentions::SafeInvoke(lighting->OnSetActiveLight, CarLightType::Reverse, value);
  }
}

void CarLighting::SwithOffAllLights() {
  SetActiveMainLights(false);
  SetActiveBrake(false);
  SetActiveReverse(false);
  // Off gives Off whatever the current state, since the toggle can only turn a repeated request
  // into Off.
  TurnsEnable(TurnsStates::Off);
}

// Repeating a request cancels it: Left while Left gives Off, but Right while Left gives Right.
void CarLighting::TurnsEnable(TurnsStates state) {
  // The head of the chain decides, so a trailer never blinks on while the car's signal goes
  // off (each lighting judging "the same request again" by its own state would let them part).
  const TurnsStates result = CurrentTurnsState == state ? TurnsStates::Off : state;
  for (CarLighting* lighting : Chain()) lighting->ApplyTurnsState(state, result);
}

void CarLighting::ApplyTurnsState(TurnsStates requested, TurnsStates result) {
  // The old blink has to end first, while ActiveTurns still lists the lights it was driving.
  TurnsDisable();
  if (result == TurnsStates::Off) {
    // Reached when a button is pressed again. The hazard state is reported as TurnRight here,
    // matching what TurnsSwitch raises when it starts.
    if (requested != TurnsStates::Off && CurrentTurnsState == requested)
      ActionExtentions::SafeInvoke(
          OnSetActiveLight, requested == TurnsStates::Left ? CarLightType::TurnLeft : CarLightType::TurnRight, false);
    CurrentTurnsState = TurnsStates::Off;
    return;
  }
  CurrentTurnsState = result;
  TurnsCotoutine = StartRoutine(TurnsSwitch(result));
}

// The routine is stopped before its lights go off, or it could light them again at its next half
// period.
void CarLighting::TurnsDisable() {
  if (TurnsCotoutine) StopRoutine(TurnsCotoutine);
  TurnsCotoutine = {};
  SwitchGroup(ActiveTurns, false);
}

// Fills ActiveTurns so that TurnsDisable knows which lights to put out, then loops until the
// routine is stopped. With the default half period of 0.5 s a full blink takes one second.
sk::Routine CarLighting::TurnsSwitch(TurnsStates state) {
  switch (state) {
    case TurnsStates::Left:
      ActiveTurns = LeftTurnLights;
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
      break;
    case TurnsStates::Right:
      ActiveTurns = RightTurnLights;
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
      break;
    case TurnsStates::Alarm:
      ActiveTurns = LeftTurnLights;
      // Both sides share one list, so the hazard lights blink in step.
      ActiveTurns.insert(ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
      break;
    case TurnsStates::Off:
      ActiveTurns.clear();
      co_return;
  }
  while (true) {
    SwitchGroup(ActiveTurns, true);
    co_await sk::WaitForSeconds{TurnsSwitchHalfRepeatTime};
    SwitchGroup(ActiveTurns, false);
    co_await sk::WaitForSeconds{TurnsSwitchHalfRepeatTime};
  }
}

// Built afresh for each command, so a newly linked or unlinked trailer counts at once. If A links
// to B and B links back to A, the result is A, B.
std::vector<CarLighting*> CarLighting::Chain() {
  std::vector<CarLighting*> chain;
  // Each lighting once: a chain that loops back on itself ends where it would repeat.
  for (CarLighting* lighting = this; lighting && std::find(chain.begin(), chain.end(), lighting) == chain.end();
       lighting = lighting->AdditionalLighting())
    chain.push_back(lighting);
  return chain;
}

void CarLighting::SwitchGroup(const std::vector<sk::Ref<LightObject>>& group, bool value) {
  for (const sk::Ref<LightObject>& light : group)
    if (light) light->Switch(value, false);
}
