#pragma once
// The crash check of the player's car (it sits on the car and rolls with it). A level is lost
// when the engine's health falls to 60 %, when the car lies rolled over and stands still, or
// at once when it hits an object tagged "Player". Then the wrecked panel shows, the failed
// image, and the same vehicle offer as after a win; claiming or retrying replays the level.
//
//   crash -> (next frame) wrecked panel -2 s-> failed image -2 s-> claim offer
//     [button] claim_car (claimed vehicle becomes current) / Retry -> this level again
//
// It also shows the engine's health on the in-play health panel.
#include <memory>
#include <vector>

#include "engine/data/SceneManager.h"
#include "engine/data/TemplateRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class HealthScript : public sk::Component {
 public:
  // --- class-wide values, kept for the whole run ---
  // The player car's engine health, 0..1. Written every frame by the car effects.
  static inline float HealthDamage_var = 0.0f;
  // The last roll angle measured, degrees [0, 360).
  static inline float z_angle = 0.0f;
  // The game-over request.
  static inline int gameover_panel_var = 0;

  // The number of "Car_" names the roll check looks at.
  static constexpr int RollCheckCars = 13;

  // --- scene objects and state ---
  sk::Ref<sk::Text> Health;  // "- 87%"
  int s = 0;                 // the health percentage last computed
  sk::Ref<sk::GameObject> GameOverPanel;
  int i = 0;
  sk::Ref<sk::GameObject> Controls_Panel;
  sk::Ref<sk::GameObject> loadingScreen;
  sk::Ref<sk::Slider> loadingBar;
  std::shared_ptr<sk::AsyncLoad> async;
  sk::Ref<sk::GameObject> wrecked_panel;
  int checked_var = 0;  // 1 once the game-over panels have been shown
  sk::Ref<sk::GameObject> failed_image;
  std::vector<sk::TemplateRef<>> car_Claim;
  sk::Ref<sk::GameObject> Health_Panel, LevelNo_Panel, Car_Claim_panel, Car_claim_position, Car_Unlocked_panel;
  int Unlocked_car_counter = 0;
  int j = 0;
  sk::Ref<sk::GameObject> Particle_1, Particle_2, Particle_3, Particle_4;
  sk::Ref<sk::GameObject> After_Finish_camera, After_Finish_camera_2;
  // The copy of the offered vehicle on its stand.
  sk::Ref<sk::GameObject> ClaimedCopy;
  // The crash panels' buttons, bound at start.
  sk::Ref<sk::Button> ClaimButton, RetryButton;

  // --- buttons ---
  void claim_car();
  void Retry();
  // The health test: at 60 % or less the level is lost 1.5 s later.
  void Over();

  // --- timed steps ---
  void Die();
  void show_particles();
  void show_car_claim_panel();

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void OnCollisionEnter(const sk::Collision& collision) override;

  static void Reflect(sk::Reflector<HealthScript>& r);

 private:
  void ShowLoadProgress();
  void CheckRoll();
  void ShowHealth();
  void ShowGameOver();
  void LoadLevelGame(float waitTime);

  std::vector<std::pair<sk::Ref<sk::Button>, sk::EventToken>> bindings_;
};
