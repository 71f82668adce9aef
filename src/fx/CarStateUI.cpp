/*
 * Binds the dashboard widgets to one vehicle and refreshes them from it. Initialize drops the last
 * vehicle's icons and subscriptions, lets the base class bind the new one, then builds the wheel
 * map and watches the parts. From then on two paths run side by side: Update polls speed, gear,
 * rpm, turbo and boost every frame, while part icons are recoloured only by health events. Colour
 * changes of the rpm band run as a routine across frames, with SetColorRoutine holding the one in
 * progress so that a newer change can stop it.
 */
#include "fx/CarStateUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/B.h"
#include "core/MathExtentions.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/On_trigger_collision.h"
#include "vehicle/CarController.h"
#include "vehicle/DamageableObject.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace {

// A rotation of a UI element about the screen's z axis (degrees, counter-clockwise).
sk::Quat AboutScreenZ(float degrees) { return glm::angleAxis(glm::radians(degrees), sk::Vec3(0.0f, 0.0f, 1.0f)); }

// value / full clamped to 0 … 1; 0 when there is no full scale.
float Share(float value, float full) {
  // Written as a negated comparison so that a NaN full scale also ends here.
  if (!(full > 0.0f)) return 0.0f;
  const float share = value / full;
  // A NaN value, or infinity over infinity, would otherwise reach the needle angles and fills.
  return std::isnan(share) ? 0.0f : MathExtentions::Clamp(share);
}

// Switches the component's whole game object, not just the component; null is accepted because the
// widgets are optional.
void SetActive(sk::Component* component, bool active) {
  if (component) component->GetGameObject().SetActive(active);
}

}  // namespace

void CarStateUI::Awake() {
  const ::GameSettings* settings = B::GameSettings();
  // Without game settings the label falls back to kmh.
  const bool miles = settings && settings->EnumMeasurementSystem == MeasurementSystem::Mile;
  if (MeasurementUnits) MeasurementUnits->SetText(miles ? "mph" : "kmh");
}

bool CarStateUI::Initialize(VehicleController* vehicle) {
  // Must come before the new icons are added: WheelImages is matched to Vehicle->Wheels by index,
  // so leftovers of the last vehicle would shift every entry.
  ForgetParts();
  InitializePlayer::Initialize(vehicle);

  // Car is empty for a vehicle that is not a car, which hides both gauges.
  if (TurboStateGO) TurboStateGO->SetActive(Car && Car->Engine.EnableTurbo);
  if (BoostStateGO) BoostStateGO->SetActive(Car && Car->Engine.EnableBoost);

  // Wheel icons, one per wheel, beside the template.
  float farthest = 0.0f;
  if (Vehicle && WheelImageRef) {
    sk::GameObject& templateObject = WheelImageRef->GetGameObject();
    sk::Transform* parent = templateObject.GetTransform().Parent();
    const std::vector<sk::Ref<Wheel>>& wheels = Vehicle->Wheels;
    for (size_t i = 0; i < wheels.size(); ++i) {
      Wheel* wheel = wheels[i].Get();
      sk::UIImage* icon = nullptr;
      if (wheel) {
        sk::GameObject* copy = sk::SceneLoader::Instantiate(templateObject, parent);
        icon = copy ? copy->GetComponent<sk::UIImage>() : nullptr;
        if (icon) {
          copy->Name = templateObject.Name + "_" + std::to_string(i);
          // The template is hidden at the end of the first binding, so a copy made in a later
          // binding has to be switched on itself.
          copy->SetActive(true);
          WatchPart(*wheel, *icon);
          farthest = std::max(farthest, glm::length(wheel->LocalPositionOnAwake));
        }
      }
      // An empty entry is added for a missing wheel or a failed copy too, so that index i keeps
      // meaning the same wheel in the layout loop below.
      WheelImages.emplace_back(icon);
    }
  }
  SetActive(WheelImageRef.Get(), false);

  // Layout: the car seen from above, forward up the screen, the farthest wheel at
  // MaxLocalDistanceBetweenWheels from the centre.
  const float scale = farthest > 0.0f ? MaxLocalDistanceBetweenWheels / farthest : 0.0f;
  for (size_t i = 0; i < WheelImages.size(); ++i) {
    sk::UIImage* icon = WheelImages[i].Get();
    // Vehicle needs no check here: without one no icon was added, so the loop body does not run.
    Wheel* wheel = Vehicle->Wheels[i].Get();
    if (!icon || !wheel) continue;
    const sk::Vec3& p = wheel->LocalPositionOnAwake;
    const sk::Vec2 position(p.x * scale, p.z * scale);
    if (auto* rect = icon->GetGameObject().GetComponent<sk::RectTransform>())
      rect->SetLocalPosition(position);
    else
      icon->GetTransform().SetLocalPosition(sk::Vec3(position, 0.0f));
  }

  if (EngineImage) {
    DamageableObject* engine = Car ? Car->EngineDamageableObject.Get() : nullptr;
    // The engine icon is hidden for vehicles without an engine part, and shown again if the next
    // vehicle has one.
    SetActive(EngineImage.Get(), engine != nullptr);
    if (engine) WatchPart(*engine, *EngineImage);
  }
  return IsInitialized;
}

void CarStateUI::WatchPart(DamageableObject& part, sk::UIImage& image) {
  // The callback holds references and tests both at each call, because the part or the icon may be
  // destroyed while the subscription still exists. The event's argument is ignored; the health is
  // read afresh from the part.
  auto recolour = [this, watched = sk::Ref<DamageableObject>(&part), icon = sk::Ref<sk::UIImage>(&image)](float) {
    if (watched && icon) OnChangeHealthPart(*watched, *icon);
  };
  // Colours the icon at once, as the event reports only later changes.
  recolour(0.0f);
  ActionsDict.push_back({sk::Ref<DamageableObject>(&part), part.OnChangeHealthAction.Add(recolour)});
}

void CarStateUI::ForgetParts() {
  // Subscriptions are removed before the icons are destroyed, so no health change can reach an
  // icon on its way out. Parts that no longer exist are skipped.
  for (const PartAction& action : ActionsDict)
    if (action.Part) action.Part->OnChangeHealthAction.Remove(action.Token);
  ActionsDict.clear();
  for (const auto& icon : WheelImages)
    if (icon) sk::GameObject::Destroy(&icon->GetGameObject());
  WheelImages.clear();
}

void CarStateUI::OnChangeHealthPart(DamageableObject& part, sk::UIImage& image) const {
  const float health = part.HealthPercent();
  // The ends are tested first, so the blend covers only health strictly between 0 and 1. A part at
  // 0.25 gets three quarters of LowHPPartColor and one quarter of HightHPPartColor.
  if (health >= 1.0f)
    image.Color = FullHPPartColor;
  else if (health <= 0.0f)
    image.Color = DeadPartColor;
  else
    image.Color = glm::mix(LowHPPartColor, HightHPPartColor, health);
}

void CarStateUI::Update() {
  if (!IsInitialized || !Vehicle) return;
  // Speed needs only a vehicle and so comes before the Car check; the steps after that check use
  // Car without testing it, apart from the gauges' own feature tests.
  UpdateSpeed();
  if (!Car) return;
  UpdateGear();
  UpdateTachometr();
  UpdateColors();
  UpdateTurbo();
  UpdateBoost();
}

void CarStateUI::UpdateSpeed() {
  // The frame that uses up the timer still only counts down, and the text is written in the next
  // one. With an interval of 0.1 s and frames of 0.05 s, two frames count down and the third
  // writes.
  if (UpdateSpeedTimer > 0.0f) {
    UpdateSpeedTimer -= sk::Engine::Clock().DeltaTime();
    return;
  }
  const int speed = MathExtentions::ToInt(Vehicle->SpeedInHour());
  if (CurrentSpeedText) CurrentSpeedText->SetText(std::to_string(speed));
  // Handed on even when there is no speed text, so the level logic does not depend on that widget.
  On_trigger_collision::car_speed_var = speed;
  UpdateSpeedTimer = UpdateSpeedTime;
}

void CarStateUI::UpdateGear() {
  // A gear change under way shows neutral.
  const int gear = Car->ChangeGearTimer > 0.0f ? 0 : Car->CurrentGear();
  if (gear == CurrentGear) return;
  // Remembered before the text is checked, so CurrentGear follows the car even without a gear
  // text.
  CurrentGear = gear;
  if (!CurrentGearText) return;
  CurrentGearText->SetText(gear < 0 ? RearGear : gear == 0 ? NeutralGear : std::to_string(gear));
}

void CarStateUI::UpdateTachometr() {
  // The share is clamped, so rpm beyond MaxRPM holds the needle and the fill at their end
  // positions.
  const float share = Share(Car->EngineRPM, Car->Engine.MaxRPM);
  if (ArrowRotateTransform)
    ArrowRotateTransform->SetLocalRotation(
        AboutScreenZ(ZeroRpmArrowAngle + (MaxRpmArrowAnle - ZeroRpmArrowAngle) * share));
  if (FillTachometrImage) FillTachometrImage->FillAmount = ZeroRpmFill + (MaxRpmFill - ZeroRpmFill) * share;
}

void CarStateUI::UpdateColors() {
  const float cutOff = Car->Engine.CutOffRPM;
  const float rpm = Car->EngineRPM;
  // With a limiter at 7000 rpm, High starts just above 6700 and Medium just above 5500; exactly
  // 6700 is still Medium.
  const RpmState band = rpm > cutOff - 300.0f    ? RpmState::High
                        : rpm > cutOff - 1500.0f ? RpmState::Medium
                                                 : RpmState::Low;
  if (band == CurrentRpmState) return;
  CurrentRpmState = band;
  // Two routines writing the same widgets would fight over the colour, so the old one is stopped
  // first. The new one starts from whatever colour the old one had reached.
  if (SetColorRoutine) StopRoutine(SetColorRoutine);
  SetColorRoutine = {};
  const sk::Color target = band == RpmState::High     ? HighRpmColor
                           : band == RpmState::Medium ? MediumRpmColor
                                                      : LowRpmColor;
  if (ChangeColorSpeed > 0.0f)
    SetColorRoutine = StartRoutine(DoSetColor(target));
  else
    ApplyGearColor(target);
}

sk::Routine CarStateUI::DoSetColor(sk::Color targetColor) {
  float t = 0.0f;
  // The first widget present supplies the starting colour for all three, which therefore show the
  // same colour from the first step on.
  const sk::Color start = CurrentGearText   ? CurrentGearText->Color
                          : GearCircleImage ? GearCircleImage->Color
                          : ArrowImage      ? ArrowImage->Color
                                            : targetColor;
  // As t starts at 0, the loop yields at least once. The handle is therefore cleared at the end
  // only after UpdateColors has stored it, and a finished routine is not stopped later.
  while (t < 1.0f) {
    t += sk::Engine::Clock().DeltaTime() * ChangeColorSpeed;
    ApplyGearColor(glm::mix(start, targetColor, std::min(t, 1.0f)));
    co_await sk::NextFrame{};
  }
  ApplyGearColor(targetColor);
  SetColorRoutine = {};
}

void CarStateUI::ApplyGearColor(sk::Color color) const {
  if (CurrentGearText) CurrentGearText->Color = color;
  if (GearCircleImage) GearCircleImage->Color = color;
  if (ArrowImage) ArrowImage->Color = color;
}

void CarStateUI::UpdateTurbo() {
  if (!Car->Engine.EnableTurbo || !TurboArrowTransform) return;
  const float turbo = MathExtentions::Clamp(Car->CurrentTurbo);
  TurboArrowTransform->SetLocalRotation(AboutScreenZ(ZeroTurboAngle + (MaxTurboAngle - ZeroTurboAngle) * turbo));
}

void CarStateUI::UpdateBoost() {
  if (!Car->Engine.EnableBoost || !BoostFillImage) return;
  // The car's BoostAmount is what is left and the engine's BoostAmount the full reserve: 0.5 of 2
  // gives a share of 0.25.
  const float reserve = Share(Car->BoostAmount, Car->Engine.BoostAmount);
  BoostFillImage->FillAmount = ZeroBoostFillAmount + (MaxBoostFillAmount - ZeroBoostFillAmount) * reserve;
}

void CarStateUI::OnDestroy() {
  // Parts can outlive the dashboard, and their events would otherwise keep a callback that
  // captured this object.
  for (const PartAction& action : ActionsDict)
    if (action.Part) action.Part->OnChangeHealthAction.Remove(action.Token);
  ActionsDict.clear();
}

// Lists the settings and widget links by name; run-time state such as CurrentGear and WheelImages
// is left out.
void CarStateUI::Reflect(sk::Reflector<CarStateUI>& r) {
  r.Base<InitializePlayer>();
  r.Field("UpdateSpeedTime", &CarStateUI::UpdateSpeedTime);
  r.Field("CurrentSpeedText", &CarStateUI::CurrentSpeedText);
  r.Field("MeasurementUnits", &CarStateUI::MeasurementUnits);
  r.Field("CurrentGearText", &CarStateUI::CurrentGearText);
  r.Field("GearCircleImage", &CarStateUI::GearCircleImage);
  r.Field("ArrowImage", &CarStateUI::ArrowImage);
  r.Field("ArrowRotateTransform", &CarStateUI::ArrowRotateTransform);
  r.Field("ZeroRpmArrowAngle", &CarStateUI::ZeroRpmArrowAngle);
  r.Field("MaxRpmArrowAnle", &CarStateUI::MaxRpmArrowAnle);
  r.Field("FillTachometrImage", &CarStateUI::FillTachometrImage);
  r.Field("ZeroRpmFill", &CarStateUI::ZeroRpmFill);
  r.Field("MaxRpmFill", &CarStateUI::MaxRpmFill);
  r.Field("LowRpmColor", &CarStateUI::LowRpmColor);
  r.Field("MediumRpmColor", &CarStateUI::MediumRpmColor);
  r.Field("HighRpmColor", &CarStateUI::HighRpmColor);
  r.Field("ChangeColorSpeed", &CarStateUI::ChangeColorSpeed);
  r.Field("TurboStateGO", &CarStateUI::TurboStateGO);
  r.Field("TurboArrowTransform", &CarStateUI::TurboArrowTransform);
  r.Field("ZeroTurboAngle", &CarStateUI::ZeroTurboAngle);
  r.Field("MaxTurboAngle", &CarStateUI::MaxTurboAngle);
  r.Field("BoostStateGO", &CarStateUI::BoostStateGO);
  r.Field("BoostFillImage", &CarStateUI::BoostFillImage);
  r.Field("ZeroBoostFillAmount", &CarStateUI::ZeroBoostFillAmount);
  r.Field("MaxBoostFillAmount", &CarStateUI::MaxBoostFillAmount);
  r.Field("FullHPPartColor", &CarStateUI::FullHPPartColor);
  r.Field("HightHPPartColor", &CarStateUI::HightHPPartColor);
  r.Field("LowHPPartColor", &CarStateUI::LowHPPartColor);
  r.Field("DeadPartColor", &CarStateUI::DeadPartColor);
  r.Field("MaxLocalDistanceBetweenWheels", &CarStateUI::MaxLocalDistanceBetweenWheels);
  r.Field("WheelImageRef", &CarStateUI::WheelImageRef);
  r.Field("EngineImage", &CarStateUI::EngineImage);
}

SK_REGISTER_TYPE(CarStateUI);
