#pragma once
// The level's game controller, one per level scene. Before the first frame it picks the car
// the player drives (the one chosen in the garage, or a spawned default), switches the other
// player cars off, records for every vehicle of the scene the template it is rebuilt from, and
// builds the player rig around the chosen car. During play it offers the level-wide actions:
// rebuild the player's car where it stands, switch to the next car, reload the level and
// change the time scale, bound to keys (F2, N, F3, keypad plus and minus) and, on phones and
// tablets, to the touch panel's buttons.
#include <vector>

#include "core/InitializePlayer.h"
#include "core/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/data/TemplateRef.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class CarController;
class VehicleController;

class GameController : public Singleton<GameController> {
 public:
  // What a vehicle of the level is rebuilt from: a vehicle template of the settings, or, for
  // a vehicle that matches none, a stand-in for the scene's first vehicle.
  struct VehicleTemplate {
    // A template of GameSettings.AvailableVehicles, and its index there (the vehicle index).
    sk::TemplateRef<> Template;
    int VehicleIndex = -1;
    // Otherwise the scene vehicle (or its untouched copy made at level start) that is copied.
    sk::Ref<VehicleController> SceneVehicle;

    // Whether it builds a car.
    bool IsCar() const;
    // A new vehicle in the active scene; null, with an error line, when it cannot be built.
    VehicleController* Instantiate() const;
  };

  // --- Set in the scene. ---
  // Label showing the time scale while it differs from 1; hidden at level start.
  sk::Ref<sk::Text> TimeScaleText;
  // Spawn points; only the first is used. Left empty, it is filled at level start with the
  // objects tagged "Respawn".
  std::vector<sk::Ref<sk::GameObject>> StartPositions;
  // The player cars of the level; the saved "Current_Car" index picks one by position. Level
  // start appends every other active car of the scene that no AI driver drives.
  std::vector<sk::Ref<CarController>> AllCars;

  // --- Filled at level start. ---
  // Every active vehicle of the scene at level start, plus a spawned car; VehicleTemplates is
  // parallel to it.
  std::vector<sk::Ref<VehicleController>> AllVehicles;
  std::vector<VehicleTemplate> VehicleTemplates;

  // The player rig (its PlayerController) and the car it drives.
  InitializePlayer* Player1() const { return Player1_.Get(); }
  CarController* PlayerCar1() const { return PlayerCar1_.Get(); }

  // A phone or tablet (or the desktop acting as one).
  static bool IsMobilePlatform();

  // Gives the player rig to the next car of AllCars, wrapping after the last; that car is
  // switched on when it was off, the others keep their activation. Nothing happens while
  // AllCars is empty.
  void SetNextCar();
  // Rebuilds the player's car from its template where it stands: a fresh car 2 m higher with
  // the same full rotation (pitch and roll kept), driven by a new rig. The old car goes.
  void TryResetCar();
  // Time scale += delta, kept within 0.1 … 2; the label shows it while it is not 1.
  void ChangeTimeScale(float delta);
  // Loads the active level again by its build index (at the end of the frame).
  void RestartLevel();

  // Binds a rig to a car: the given rig when it already serves that car, else a new one from
  // the platform's rig template (the old rig is destroyed). On success the rig is named
  // "PlayerController_" + the car's object name, and the car's audio listener is enabled.
  // Returns the rig; null when no rig could be built.
  InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);
  // Player1 = UpdateSelectedCar(Player1, PlayerCar1).
  void UpdateSelectedCars();

  // Level start (see the file comment).
  void Start() override;
  // The keyboard shortcuts.
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<GameController>& r);

 private:
  void CollectStartPositions();
  void CollectCars();
  void ChoosePlayerCar();
  void RecordTemplates();
  void BindMobileButtons();
  // The template a vehicle of the scene is rebuilt from.
  VehicleTemplate TemplateFor(const VehicleController& vehicle);
  // Where a car without a start position of its own appears: the first start position, or
  // the world origin without rotation.
  bool FirstStartPosition(sk::Vec3& position, sk::Quat& rotation) const;

  sk::Ref<InitializePlayer> Player1_;
  sk::Ref<CarController> PlayerCar1_;
  // Inactive holder of the untouched copy of the scene's first vehicle, made at level start
  // when a player car matches no settings template (copying the live car later would copy its
  // damage, and would fail once that car has been rebuilt).
  sk::Ref<sk::GameObject> standIns_;
  sk::Ref<VehicleController> firstVehicleStandIn_;
  // Clicks of the touch panel's buttons.
  sk::Ref<sk::Button> nextCarButton_;
  sk::Ref<sk::Button> restartButton_;
  sk::EventToken nextCarToken_ = 0;
  sk::EventToken restartToken_ = 0;
};
