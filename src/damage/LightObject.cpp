#include "damage/LightObject.h"

#include "engine/render/device/Shader.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RoutineScheduler.h"

SK_REGISTER_TYPE(LightObject);

namespace {

const sk::Color Black{0.0f, 0.0f, 0.0f, 1.0f};
const sk::Color White{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void LightObject::Reflect(sk::Reflector<LightObject>& r) {
  r.Base<GlassDO>();
  r.Field("CarLightType", &LightObject::CarLightType);
  r.Field("LightGO", &LightObject::LightGO);
  r.Field("OnLightMaterial", &LightObject::OnLightMaterial);
  r.Field("IsSoftSwitch", &LightObject::IsSoftSwitch);
  r.Field("OnSwitchSpeed", &LightObject::OnSwitchSpeed);
  r.Field("OffSwitchSpeed", &LightObject::OffSwitchSpeed);
  r.Field("Intensity", &LightObject::Intensity);
  r.Field("EnableOnStart", &LightObject::EnableOnStart);
}

void LightObject::InitDamageObject() {
  if (IsInited()) return;
  GlassDO::InitDamageObject();
  LightsAnimator = GetComponent<sk::Animator>();
  EmissionColorPropertyID = sk::Shader::PropertyToID("_EmissionColor");
  AnimatorLightIsOnID = sk::Animator::StringToHash("LightIsOn");
  MaterialBlock = sk::MaterialPropertyBlock();
}

void LightObject::Start() {
  lightIsOn_ = !EnableOnStart;
  Switch(EnableOnStart, true);
}

void LightObject::Switch() { Switch(!lightIsOn_, true); }

void LightObject::Switch(bool value, bool forceSwitch) {
  const bool on = value && !IsDead();
  if (on == lightIsOn_) return;
  lightIsOn_ = on;
  if (Renderer) {
    if (IsSoftSwitch) {
      if (SoftSwitchRoutine) StopRoutine(SoftSwitchRoutine);
      SoftSwitchRoutine = {};
      if (MaterialForSoftSwitch) {
        const sk::RoutineHandle fade = StartRoutine(SoftSwitch(lightIsOn_, forceSwitch));
        // A fade that finished at once (a forced one) is no longer running.
        if (sk::Engine::Get().Routines().IsRunning(fade)) SoftSwitchRoutine = fade;
      }
    } else if (!IsDead()) {
      HardSwitch();
    }
  }
  if (LightGO) SetPartShown(*LightGO, on);
  if (sk::Animator* animator = LightsAnimator.Get(); animator && !IsDead())
    animator->SetBool(AnimatorLightIsOnID, lightIsOn_);
}

void LightObject::HardSwitch() {
  std::shared_ptr<sk::Material> material = lightIsOn_ ? OnLightMaterial.Asset : DefaultGlassMaterial;
  // A light authored without one of its looks keeps the look it has.
  if (material) SetGlassMaterial(std::move(material));
}

void LightObject::TryInitSoftSwitch() {
  if (!IsSoftSwitch) return;
  if (!IsInited()) InitDamageObject();
  if (!Renderer || !OnLightMaterial || IsDead()) return;
  MaterialForSoftSwitch = OnLightMaterial.Asset;
  SetGlassMaterial(OnLightMaterial.Asset);
  // From now on the emission alone tells lit from unlit, so it must say what the light is
  // now: a light switched before it was prepared would otherwise glow with the lit material's
  // own colour while off.
  if (!SoftSwitchRoutine) SetEmission(lightIsOn_ ? LitColor() : Black);
}

void LightObject::DoDeath() {
  GlassDO::DoDeath();
  // Dark at once, whatever it was showing: a lit soft-switch light's emission override would
  // otherwise keep the broken glass glowing until the next switch.
  if (SoftSwitchRoutine) StopRoutine(SoftSwitchRoutine);
  SoftSwitchRoutine = {};
  lightIsOn_ = false;
  if (MaterialForSoftSwitch) SetEmission(Black);
  if (sk::Animator* animator = LightsAnimator.Get()) animator->SetBool("IsBroken", true);
  if (LightGO) SetPartShown(*LightGO, false);
}

sk::Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
  const sk::Color target = value ? LitColor() : Black;
  // The fade starts from what the light shows now, so a fade-out of a fully lit light starts
  // at its full glow and a fade that interrupts another carries on from where that one was.
  const sk::Color start = MaterialBlock.GetColor(EmissionColorPropertyID, value ? Black : LitColor());
  const float speed = value ? OnSwitchSpeed : OffSwitchSpeed;
  if (forceSwitch || !(speed > 0.0f)) {
    SetEmission(target);
    SoftSwitchRoutine = {};
    co_return;
  }
  for (float t = 0.0f; t < 1.0f; t += speed * sk::Engine::Clock().DeltaTime()) {
    SetEmission(start + (target - start) * t);
    co_await sk::NextFrame{};
  }
  SetEmission(target);
  SoftSwitchRoutine = {};
}

void LightObject::SetEmission(const sk::Color& color) {
  MaterialBlock.SetColor(EmissionColorPropertyID, color);
  if (Renderer) Renderer->SetPropertyBlock(MaterialBlock);
}

sk::Color LightObject::LitColor() const { return White * Intensity; }
