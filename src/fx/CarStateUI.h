#pragma once
// The player's dashboard, one of the player rig's components bound to the car: the speed in
// the player's unit, the gear ("R", "N" or its number) in a ring that takes the colour of the
// engine-speed band, a tachometer needle and fill, a turbo needle and a boost gauge for cars
// that have them, and a damage map with one icon per wheel, laid out like the car's wheels
// seen from above, and an engine icon, each coloured by that part's health. It also hands the
// whole-number speed it shows to the level logic (On_trigger_collision::car_speed_var).
//
// Every widget is optional: a dashboard without one of them simply shows less. The gear text
// and the gear colours are written only when they change, so the authored ones stay until
// the first change (the gear counts as neutral and the band as Low at the start).
#include <string>
#include <vector>

#include "core/InitializePlayer.h"
#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

class DamageableObject;

class CarStateUI : public InitializePlayer {
 public:
  // Engine-speed bands of the gear colours.
  enum class RpmState { Low = 0, Medium = 1, High = 2 };
  static constexpr const char* NeutralGear = "N";
  static constexpr const char* RearGear = "R";

  // --- speed ---------------------------------------------------------------------------------
  // Seconds between two speed text updates (0: every frame).
  float UpdateSpeedTime = 0.0f;
  sk::Ref<sk::Text> CurrentSpeedText;
  // The unit label: "kmh" or "mph", from the game settings.
  sk::Ref<sk::Text> MeasurementUnits;

  // --- gear and tachometer -------------------------------------------------------------------
  sk::Ref<sk::Text> CurrentGearText;
  // The ring around the gear and the needle's image; both take the gear's colour.
  sk::Ref<sk::UIImage> GearCircleImage;
  sk::Ref<sk::UIImage> ArrowImage;
  // Turned about the screen's z axis (counter-clockwise for positive angles) to point the
  // needle: ZeroRpmArrowAngle at 0 rpm, MaxRpmArrowAnle at the engine's maximum.
  sk::Ref<sk::Transform> ArrowRotateTransform;
  float ZeroRpmArrowAngle = 0.0f;
  float MaxRpmArrowAnle = 0.0f;
  // A filled image; its fill goes from ZeroRpmFill at 0 rpm to MaxRpmFill at the maximum.
  sk::Ref<sk::UIImage> FillTachometrImage;
  float ZeroRpmFill = 0.0f;
  float MaxRpmFill = 0.0f;
  // Gear colours: below 1500 rpm under the rev limiter, up to 300 rpm under it, above that.
  sk::Color LowRpmColor{0.0f};
  sk::Color MediumRpmColor{0.0f};
  sk::Color HighRpmColor{0.0f};
  // Rate of the colour change; a change takes about 1 / ChangeColorSpeed seconds (0 or less:
  // at once).
  float ChangeColorSpeed = 10.0f;

  // --- turbo and boost -----------------------------------------------------------------------
  // Shown only for cars with a turbo; its needle turns from ZeroTurboAngle (no pressure) to
  // MaxTurboAngle (full pressure).
  sk::Ref<sk::GameObject> TurboStateGO;
  sk::Ref<sk::Transform> TurboArrowTransform;
  float ZeroTurboAngle = 0.0f;
  float MaxTurboAngle = -90.0f;
  // Shown only for cars with boost; the fill goes from ZeroBoostFillAmount (reserve empty) to
  // MaxBoostFillAmount (reserve full).
  sk::Ref<sk::GameObject> BoostStateGO;
  sk::Ref<sk::UIImage> BoostFillImage;
  float ZeroBoostFillAmount = 0.0f;
  float MaxBoostFillAmount = 1.0f;

  // --- damage map ----------------------------------------------------------------------------
  // A part at full health; a damaged part is blended from LowHPPartColor (no health left) to
  // HightHPPartColor (all of it) by its health share; a destroyed part.
  sk::Color FullHPPartColor{0.0f};
  sk::Color HightHPPartColor{0.0f};
  sk::Color LowHPPartColor{0.0f};
  sk::Color DeadPartColor{0.0f};
  // Distance, in UI units, of the outermost wheel icon from the map's centre.
  float MaxLocalDistanceBetweenWheels = 20.0f;
  // Copied once per wheel under its own parent, then hidden.
  sk::Ref<sk::UIImage> WheelImageRef;
  sk::Ref<sk::UIImage> EngineImage;

  // --- state ---------------------------------------------------------------------------------
  // The gear last written (0 at the start), and the time left until the next speed update.
  int CurrentGear = 0;
  float UpdateSpeedTimer = 0.0f;
  RpmState CurrentRpmState = RpmState::Low;
  // The colour change under way, if any.
  sk::RoutineHandle SetColorRoutine;
  // One icon per wheel of the vehicle, in the vehicle's wheel order (empty for a missing wheel).
  std::vector<sk::Ref<sk::UIImage>> WheelImages;

  // Binds the car, shows or hides the turbo and boost gauges, builds the wheel map and colours
  // every part icon; later health changes recolour them. Binding another vehicle (or the same
  // one again) replaces the icons and subscriptions of the last one.
  bool Initialize(VehicleController* vehicle) override;

  // Colours a part's icon by its health share.
  void OnChangeHealthPart(DamageableObject& part, sk::UIImage& image) const;
  // Eases the gear text, the ring and the needle to the colour, then sets it exactly.
  sk::Routine DoSetColor(sk::Color targetColor);

  // The frame's steps, in their order; the last five only for cars.
  void UpdateSpeed();
  void UpdateGear();
  void UpdateTachometr();
  void UpdateColors();
  void UpdateTurbo();
  void UpdateBoost();

  // The unit label.
  void Awake() override;
  void Update() override;
  // Leaves every part it watches.
  void OnDestroy() override;

  static void Reflect(sk::Reflector<CarStateUI>& r);

 private:
  // A watched part and its subscription.
  struct PartAction {
    sk::Ref<DamageableObject> Part;
    sk::EventToken Token = 0;
  };
  // Colours the icon now and whenever the part's health changes.
  void WatchPart(DamageableObject& part, sk::UIImage& image);
  // Leaves the watched parts and removes the wheel icons made for the last vehicle.
  void ForgetParts();
  void ApplyGearColor(sk::Color color) const;

  // Each watched part and its subscription ("ActionsDict").
  std::vector<PartAction> ActionsDict;
};
