#pragma once
// The level's goal. The first thing to enter its trigger volume starts the finish approach:
// the driving controls go, the engine is turned down and the finish camera path runs in slow
// motion. The first body to collide with it wins the level: the win is counted once, the
// player's car is swapped for a display copy and a timed sequence leads through the victory
// and coin panels to the offer of a vehicle to claim.
//
//   trigger -> collision (win counted) -2 s-> Show_Particles -2 s-> Show_Victory_panel
//     -1.5 s-> Show_Coin_panel  [button] Call_Claim_cars -2.7 s-> Show_Claim_cars
//     [button] Claim_car / LossIt -> the next level;  Restart -> this level again
//
// All delays count game time, which the finish camera path slows for a while. Every load
// first raises the advert show request (LevelLoading).
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TemplateRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

class On_trigger_collision : public sk::Component {
 public:
  // --- class-wide values, kept for the whole run ---
  // The player car's speed as the dashboard shows it, a whole number in the dashboard's unit
  // (km/h or mph). Written by the dashboard every time it updates its speed text; read by the
  // crash check. Starts at 0 and keeps its value across scene loads.
  static inline int car_speed_var = 0;
  // Set to 1 when the finish approach starts; the finish camera path resets it to 0.
  static inline int Camera_path_OnOff_var = 0;

  // --- scene objects ---
  // The loading overlay and its bar (the overlay's LoadingOverlay moves the bar).
  sk::Ref<sk::GameObject> loadingScreen;
  sk::Ref<sk::Slider> loadingBar;
  // The running scene load.
  std::shared_ptr<sk::AsyncLoad> async;
  // The claim display of each vehicle, by vehicle index; its length is the vehicle count.
  std::vector<sk::TemplateRef<>> car_Claim;
  // The display car that replaces the player's car at the goal, by vehicle index.
  std::vector<sk::Ref<sk::GameObject>> car_Fakes;
  // The level end's panels.
  sk::Ref<sk::GameObject> Complete_Panel, Victory_Img, show_coins_panel, Coin_panel, Car_Claim_panel,
      Car_Unlocked_panel;
  // The in-play interface hidden at the goal.
  sk::Ref<sk::GameObject> Controls_Panel, Health_Panel, LevelNo_Panel;
  // Switching it on plays the applause.
  sk::Ref<sk::GameObject> Clap_Sound;
  sk::Ref<sk::GameObject> Coin_position;
  // Where the offered vehicle's copy stands.
  sk::Ref<sk::GameObject> Car_claim_position;
  sk::Ref<sk::GameObject> Particle_1, Particle_2, Particle_3, Particle_4, Particle_5;
  sk::Ref<sk::GameObject> After_Finish_camera, Finish_camera, After_Finish_camera_2;

  // --- state ---
  int j = 0;                     // the offered vehicle
  int Unlocked_car_counter = 0;  // owned vehicles counted while choosing; never reset
  sk::Ref<sk::AudioSource> abc;  // the player car's engine source
  int i = 0;
  int stop_level_inc = 0;  // 1 once this goal has counted the win
  // The copy of the offered vehicle on its stand.
  sk::Ref<sk::GameObject> ClaimedCopy;
  // The panels' buttons, bound to the operations below at start.
  sk::Ref<sk::Button> ClaimCarsButton, ClaimButton, LossItButton, RestartButton, InterstitialButton;

  // --- buttons of the level-end panels ---
  void Call_Claim_cars();
  void Claim_car();
  void LossIt();
  void Restart();
  void Call_Interstitial();

  // --- timed steps ---
  void Show_Particles();
  void Show_Victory_panel();
  void Show_Coin_panel();
  void Show_Claim_cars();

  int VehicleCount() const { return static_cast<int>(car_Claim.size()); }

  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter(sk::Collider& other) override;
  void OnCollisionEnter(const sk::Collision& collision) override;

  static void Reflect(sk::Reflector<On_trigger_collision>& r);

 private:
  void SwitchOffBoxCollider();
  void LowerEngineSound(int car);
  void ReplaceDrivenCar(int car);
  void LoadLevelGame(float waitTime, bool sameLevel);
  void Bind(const sk::Ref<sk::Button>& button, void (On_trigger_collision::*operation)());

  std::vector<std::pair<sk::Ref<sk::Button>, sk::EventToken>> bindings_;
};
