/*
 * Runs the end of a level as a chain of physics callbacks, timed steps and button clicks. A
 * trigger entry hides the controls and marks the level as finishing; a collision counts the win,
 * swaps the driven car and queues the first timed step, and the steps queue one another up to the
 * coin panel. From there the buttons lead on: one brings up the offer, whose index stays in j for
 * the claim, and others start a scene load through LevelLoading.
 */
#include "game/On_trigger_collision.h"

#include "ads/AdsController.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "game/CarClaim.h"
#include "game/LevelCars.h"
#include "game/LevelLoading.h"
#include "game/LevelRun.h"
#include "game/PlayerData.h"

namespace {

// Lets the steps below switch scene objects without checking each one: a reference left empty is
// passed over.
void SetActive(const sk::Ref<sk::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void On_trigger_collision::Start() {
  SetActive(Complete_Panel, false);
  stop_level_inc = 0;
  Bind(ClaimCarsButton, &On_trigger_collision::Call_Claim_cars);
  Bind(ClaimButton, &On_trigger_collision::Claim_car);
  Bind(LossItButton, &On_trigger_collision::LossIt);
  Bind(RestartButton, &On_trigger_collision::Restart);
  Bind(InterstitialButton, &On_trigger_collision::Call_Interstitial);
}

// The handler captures this, so its token is kept with the button for OnDestroy to remove;
// otherwise a button that outlives this component would call into a destroyed object.
void On_trigger_collision::Bind(const sk::Ref<sk::Button>& button, void (On_trigger_collision::*operation)()) {
  if (button) bindings_.emplace_back(button, button->OnClick.Add([this, operation] { (this->*operation)(); }));
}

void On_trigger_collision::OnDestroy() {
  for (auto& [button, token] : bindings_)
    if (button) button->OnClick.Remove(token);
  bindings_.clear();
}

void On_trigger_collision::SwitchOffBoxCollider() {
  if (auto* box = GetGameObject().GetComponent<sk::BoxCollider>()) box->SetEnabled(false);
}

// --- the finish approach ---

void On_trigger_collision::OnTriggerEnter(sk::Collider&) {
  SwitchOffBoxCollider();
  // Only the car the player drives: a car left behind after a change of car may still stand
  // active somewhere on the road.
  // Without a player rig, every active car of the level counts.
  const int driven = LevelCars::DrivenCar(VehicleCount());
  // Counts with the member i, not a local, so i is left at VehicleCount() until ReplaceDrivenCar
  // sets it.
  for (i = 0; i < VehicleCount(); ++i) {
    // With driven at 2 only index 2 gets past this line; with driven at -1, cars 0 and 3 both do
    // if those two are active.
    if (driven >= 0 ? i != driven : !LevelCars::ActiveCar(i)) continue;
    LowerEngineSound(i);
    SetActive(Controls_Panel, false);
    Camera_path_OnOff_var = 1;
    LevelRun::Set(LevelRun::State::Finishing);
  }
}

void On_trigger_collision::LowerEngineSound(int car) {
  sk::GameObject* source = sk::GameObject::Find(LevelCars::CarName(car) + "/CarSFX/EngineSource");
  // Null when the car has no such object or no audio source on it, and the volume is then left
  // alone. If several cars count, abc ends up holding the result for the last one.
  abc = source ? source->GetComponent<sk::AudioSource>() : nullptr;
  if (abc) abc->Volume = 0.15f;
}

// --- the win ---

void On_trigger_collision::OnCollisionEnter(const sk::Collision&) {
  SwitchOffBoxCollider();
  // Keeps the stored win count from rising more than once per goal, however many bodies collide.
  // The count is what opens levels in the menu, so it must stay inside this guard.
  if (stop_level_inc == 0) {
    PlayerData::SetCurrentLevelNumber(PlayerData::CurrentLevelNumber() + 1);
    stop_level_inc = 1;
    LevelRun::Set(LevelRun::State::Won);
  }
  Invoke([this] { Show_Particles(); }, 2.0f);
  SetActive(Controls_Panel, false);
  SetActive(Health_Panel, false);
  SetActive(LevelNo_Panel, false);
  // Looked up before the swap, because ReplaceDrivenCar switches off the very car being asked for.
  const int driven = LevelCars::DrivenCar(VehicleCount());
  if (driven >= 0) ReplaceDrivenCar(driven);
  SetActive(Finish_camera, true);
}

void On_trigger_collision::ReplaceDrivenCar(int car) {
  i = car;
  if (sk::GameObject* panel = sk::GameObject::Find(LevelCars::RigName(car) + "/GamePanelUI")) panel->SetActive(false);
  if (sk::GameObject* driven = LevelCars::ActiveCar(car)) driven->SetActive(false);
  // car_Fakes is filled separately from car_Claim, which sets the vehicle count, so an index valid
  // there may lie past its end; the car then goes without a display copy.
  if (car < static_cast<int>(car_Fakes.size())) SetActive(car_Fakes[car], true);
  SetActive(Clap_Sound, true);
}

void On_trigger_collision::Show_Particles() {
  SetActive(Finish_camera, false);
  SetActive(After_Finish_camera, true);
  SetActive(Particle_1, true);
  SetActive(Particle_2, true);
  // Delays add up along the chain: particles 2 s after the collision, the victory panel at 4 s,
  // the coin panel at 5.5 s.
  Invoke([this] { Show_Victory_panel(); }, 2.0f);
}

void On_trigger_collision::Show_Victory_panel() {
  SetActive(Complete_Panel, true);
  SetActive(Victory_Img, true);
  SetActive(Particle_1, true);
  SetActive(Particle_2, true);
  Invoke([this] { Show_Coin_panel(); }, 1.5f);
}

// Last of the timed steps: nothing is queued here, and the sequence rests until a button is
// clicked.
void On_trigger_collision::Show_Coin_panel() {
  SetActive(Victory_Img, false);
  SetActive(show_coins_panel, true);
  SetActive(Particle_1, false);
  SetActive(Particle_2, false);
  SetActive(Coin_position, true);
  SetActive(Particle_3, true);
  SetActive(Coin_panel, true);
}

// --- the claim ---

void On_trigger_collision::Call_Claim_cars() {
  Invoke([this] { Show_Claim_cars(); }, 2.7f);
}

void On_trigger_collision::Show_Claim_cars() {
  SetActive(After_Finish_camera, false);
  SetActive(After_Finish_camera_2, true);
  SetActive(Particle_3, false);
  SetActive(Particle_4, true);
  SetActive(Car_claim_position, true);
  SetActive(Coin_panel, false);
  SetActive(Car_Claim_panel, true);
  j = CarClaim::ChooseOffer(VehicleCount(), Unlocked_car_counter);
  // An index equal to the vehicle count or above means there is nothing to show, so the stand
  // stays empty; the check also keeps car_Claim[j] within its end.
  if (j < VehicleCount() && Car_claim_position) {
    sk::GameObject* copy = car_Claim[j].Instantiate();
    if (copy) {
      const sk::Transform& stand = Car_claim_position->GetTransform();
      copy->GetTransform().SetPositionAndRotation(stand.Position(), stand.Rotation());
      ClaimedCopy = copy;
    }
  }
}

// Relies on j as Show_Claim_cars left it. The claim is made before the load is started, and the 2
// s wait leaves the unlocked panel in view before the overlay comes up.
void On_trigger_collision::Claim_car() {
  SetActive(Car_Claim_panel, false);
  SetActive(Car_Unlocked_panel, true);
  SetActive(Particle_5, true);
  CarClaim::Claim(j, VehicleCount(), GetGameObject().Name);
  LoadLevelGame(2.0f, false);
}

// Moves on like Claim_car but without calling CarClaim::Claim: from build index 3 this loads 4,
// while Restart loads 3 again.
void On_trigger_collision::LossIt() { LoadLevelGame(2.0f, false); }

void On_trigger_collision::Restart() { LoadLevelGame(2.0f, true); }

void On_trigger_collision::Call_Interstitial() { AdsController::RaiseShowRequest(); }

void On_trigger_collision::LoadLevelGame(float waitTime, bool sameLevel) {
  // Replaces Won and its time in LevelRun, so the winning time has to be read before this call.
  LevelRun::Set(LevelRun::State::Loading);
  // The routine writes the running load into async by reference, which holds because it runs on
  // this component and stops with it.
  StartRoutine(LevelLoading::LoadLevelGame(
      waitTime, sameLevel ? LevelLoading::Target::SameLevel : LevelLoading::Target::NextLevel, loadingScreen, async));
}

// Registers what the scene sets up; run-time state such as i, j, stop_level_inc and ClaimedCopy is
// left out.
void On_trigger_collision::Reflect(sk::Reflector<On_trigger_collision>& r) {
  r.Field("loadingScreen", &On_trigger_collision::loadingScreen);
  r.Field("loadingBar", &On_trigger_collision::loadingBar);
  r.Field("car_Claim", &On_trigger_collision::car_Claim);
  r.Field("car_Fakes", &On_trigger_collision::car_Fakes);
  r.Field("Complete_Panel", &On_trigger_collision::Complete_Panel);
  r.Field("Victory_Img", &On_trigger_collision::Victory_Img);
  r.Field("show_coins_panel", &On_trigger_collision::show_coins_panel);
  r.Field("Coin_panel", &On_trigger_collision::Coin_panel);
  r.Field("Car_Claim_panel", &On_trigger_collision::Car_Claim_panel);
  r.Field("Car_Unlocked_panel", &On_trigger_collision::Car_Unlocked_panel);
  r.Field("Controls_Panel", &On_trigger_collision::Controls_Panel);
  r.Field("Health_Panel", &On_trigger_collision::Health_Panel);
  r.Field("LevelNo_Panel", &On_trigger_collision::LevelNo_Panel);
  r.Field("Clap_Sound", &On_trigger_collision::Clap_Sound);
  r.Field("Coin_position", &On_trigger_collision::Coin_position);
  r.Field("Car_claim_position", &On_trigger_collision::Car_claim_position);
  r.Field("Particle_1", &On_trigger_collision::Particle_1);
  r.Field("Particle_2", &On_trigger_collision::Particle_2);
  r.Field("Particle_3", &On_trigger_collision::Particle_3);
  r.Field("Particle_4", &On_trigger_collision::Particle_4);
  r.Field("Particle_5", &On_trigger_collision::Particle_5);
  r.Field("After_Finish_camera", &On_trigger_collision::After_Finish_camera);
  r.Field("Finish_camera", &On_trigger_collision::Finish_camera);
  r.Field("After_Finish_camera_2", &On_trigger_collision::After_Finish_camera_2);
  r.Field("ClaimCarsButton", &On_trigger_collision::ClaimCarsButton);
  r.Field("ClaimButton", &On_trigger_collision::ClaimButton);
  r.Field("LossItButton", &On_trigger_collision::LossItButton);
  r.Field("RestartButton", &On_trigger_collision::RestartButton);
  r.Field("InterstitialButton", &On_trigger_collision::InterstitialButton);
}

SK_REGISTER_TYPE(On_trigger_collision);
