/*
 * Watches the car for a loss and then leads through timed panels to a reload of the level.
 * Collisions and Die only raise gameover_panel_var; Update sees it and calls ShowGameOver once,
 * guarded by checked_var. From there Invoke chains show_particles and show_car_claim_panel, and
 * the buttons end in LoadLevelGame. The static values outlive the level, so Start has to reset
 * them, while checked_var belongs to the instance.
 */
#include "game/HealthScript.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "game/CarClaim.h"
#include "game/LevelCars.h"
#include "game/LevelLoading.h"
#include "game/LevelRun.h"
#include "game/LoadingOverlay.h"
#include "game/On_trigger_collision.h"
#include "vehicle/CarController.h"

namespace {

// Lets the panel steps run with unset references, which are skipped.
void SetActive(const sk::Ref<sk::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void HealthScript::Start() {
  gameover_panel_var = 0;
  // The share left by the last level (or none yet) must not end this one: the check starts
  // from this car's own engine.
  if (auto* car = GetGameObject().GetComponent<CarController>()) HealthDamage_var = car->EngineHealth();
  if (ClaimButton) bindings_.emplace_back(ClaimButton, ClaimButton->OnClick.Add([this] { claim_car(); }));
  if (RetryButton) bindings_.emplace_back(RetryButton, RetryButton->OnClick.Add([this] { Retry(); }));
}

void HealthScript::OnDestroy() {
  // The handlers capture this, so they are removed before the component goes.
  for (auto& [button, token] : bindings_)
    if (button) button->OnClick.Remove(token);
  bindings_.clear();
}

void HealthScript::OnCollisionEnter(const sk::Collision& collision) {
  if (collision.OtherGameObject && collision.OtherGameObject->Tag == "Player") gameover_panel_var = 1;
}

void HealthScript::Die() { gameover_panel_var = 1; }

// The order matters: s starts at 0, so Over before the first ShowHealth would count as a lost
// engine.
void HealthScript::Update() {
  ShowLoadProgress();
  CheckRoll();
  ShowHealth();
  Over();
  // Die can be pending many times over, because the checks schedule it on every frame they hold. A
  // late call raises the request again after ShowGameOver cleared it, and checked_var keeps the
  // panels from restarting.
  if (gameover_panel_var == 1 && checked_var == 0) ShowGameOver();
}

void HealthScript::ShowLoadProgress() {
  // An overlay with its own LoadingOverlay moves the bar itself, smoothly.
  if (!async || async->IsDone || !loadingBar) return;
  if (loadingScreen && loadingScreen->GetComponentInChildren<LoadingOverlay>()) return;
  loadingBar->SetValue(async->Progress);
}

// The angle is this car's own; the loop only asks whether a car with that index is active. The
// member i is shared with ShowGameOver's loop, so its value does not last between calls.
void HealthScript::CheckRoll() {
  for (i = 0; i < RollCheckCars; ++i) {
    if (!LevelCars::ActiveCar(i)) continue;
    const float z = GetGameObject().GetTransform().EulerAngles().z;
    z_angle = z;
    // The speed must be exactly 0, so a car still rolling over is not counted. A car on its roof
    // reads about 180 and is.
    if (z > 50.0f && z < 355.0f && On_trigger_collision::car_speed_var == 0) {
      sk::Log::Info("Z_angle {0}", z);
      Invoke([this] { Die(); }, 1.0f);
    }
  }
}

void HealthScript::ShowHealth() {
  // Truncated, not rounded: a health of 0.609 gives 60, which Over already takes as lost, while
  // 0.61 gives 61.
  s = static_cast<int>(std::trunc(HealthDamage_var * 100.0f));
  if (Health) Health->SetText("- " + std::to_string(s) + "%");
}

void HealthScript::Over() {
  if (s <= 60) Invoke([this] { Die(); }, 1.5f);
}

void HealthScript::ShowGameOver() {
  SetActive(Controls_Panel, false);
  SetActive(Health_Panel, false);
  SetActive(LevelNo_Panel, false);
  // Hides the in-play panel of whichever rig exists, trying one index for each entry of car_Claim.
  for (i = 0; i < static_cast<int>(car_Claim.size()); ++i)
    if (sk::GameObject::Find(LevelCars::RigName(i)))
      if (sk::GameObject* panel = sk::GameObject::Find(LevelCars::RigName(i) + "/GamePanelUI")) panel->SetActive(false);
  // Set together with clearing the request, so this runs once per instance.
  checked_var = 1;
  gameover_panel_var = 0;
  SetActive(GameOverPanel, true);
  SetActive(wrecked_panel, true);
  LevelRun::Set(LevelRun::State::Crashed);
  Invoke([this] { show_particles(); }, 2.0f);
}

void HealthScript::show_particles() {
  sk::Log::Info(" in show particles");
  SetActive(wrecked_panel, false);
  SetActive(Health_Panel, false);
  SetActive(After_Finish_camera, true);
  SetActive(failed_image, true);
  SetActive(Particle_1, true);
  Invoke([this] { show_car_claim_panel(); }, 2.0f);
}

void HealthScript::show_car_claim_panel() {
  SetActive(Particle_1, false);
  SetActive(Particle_3, true);
  SetActive(failed_image, false);
  SetActive(After_Finish_camera, false);
  SetActive(After_Finish_camera_2, true);
  SetActive(Car_claim_position, true);
  SetActive(Car_Claim_panel, true);
  const int count = static_cast<int>(car_Claim.size());
  // Kept in a member because claim_car needs the same index when the button is pressed later.
  j = CarClaim::ChooseOffer(count, Unlocked_car_counter);
  // Skips the display copy when the index is outside the list, as with an empty car_Claim, or when
  // there is no stand. The claim panel is already up by then.
  if (j < count && Car_claim_position) {
    if (sk::GameObject* copy = car_Claim[j].Instantiate()) {
      const sk::Transform& stand = Car_claim_position->GetTransform();
      copy->GetTransform().SetPositionAndRotation(stand.Position(), stand.Rotation());
      ClaimedCopy = copy;
    }
  }
}

void HealthScript::claim_car() {
  SetActive(Particle_4, true);
  SetActive(Car_Claim_panel, false);
  SetActive(Car_Unlocked_panel, true);
  // Claimed before the load starts, so the choice is made by the time the level is replayed. Retry
  // takes the same load without this step.
  CarClaim::Claim(j, static_cast<int>(car_Claim.size()), GetGameObject().Name);
  LoadLevelGame(2.0f);
}

void HealthScript::Retry() { LoadLevelGame(2.0f); }

void HealthScript::LoadLevelGame(float waitTime) {
  LevelRun::Set(LevelRun::State::Loading);
  // async goes in by reference: the routine fills the member later, and ShowLoadProgress picks it
  // up from there on following frames.
  StartRoutine(LevelLoading::LoadLevelGame(waitTime, LevelLoading::Target::SameLevel, loadingScreen, async));
}

void HealthScript::Reflect(sk::Reflector<HealthScript>& r) {
  r.Field("Health", &HealthScript::Health);
  r.Field("GameOverPanel", &HealthScript::GameOverPanel);
  r.Field("Controls_Panel", &HealthScript::Controls_Panel);
  r.Field("loadingScreen", &HealthScript::loadingScreen);
  r.Field("loadingBar", &HealthScript::loadingBar);
  r.Field("wrecked_panel", &HealthScript::wrecked_panel);
  r.Field("failed_image", &HealthScript::failed_image);
  r.Field("car_Claim", &HealthScript::car_Claim);
  r.Field("Health_Panel", &HealthScript::Health_Panel);
  r.Field("LevelNo_Panel", &HealthScript::LevelNo_Panel);
  r.Field("Car_Claim_panel", &HealthScript::Car_Claim_panel);
  r.Field("Car_claim_position", &HealthScript::Car_claim_position);
  r.Field("Car_Unlocked_panel", &HealthScript::Car_Unlocked_panel);
  r.Field("Particle_1", &HealthScript::Particle_1);
  r.Field("Particle_2", &HealthScript::Particle_2);
  r.Field("Particle_3", &HealthScript::Particle_3);
  r.Field("Particle_4", &HealthScript::Particle_4);
  r.Field("After_Finish_camera", &HealthScript::After_Finish_camera);
  r.Field("After_Finish_camera_2", &HealthScript::After_Finish_camera_2);
  r.Field("ClaimButton", &HealthScript::ClaimButton);
  r.Field("RetryButton", &HealthScript::RetryButton);
}

SK_REGISTER_TYPE(HealthScript);
