#pragma once
// One light of a vehicle: a breakable piece of glass that can also glow. A hard-switch light
// swaps its glass slot between the lit and the unlit material; a soft-switch light keeps the
// lit material in the slot and fades its emission colour (through the renderer's property
// block) in over 1/OnSwitchSpeed and out over 1/OffSwitchSpeed seconds. The light source, when
// there is one, shines exactly while the light is on. A broken light goes dark at once and
// never lights again.
#include <memory>

#include "damage/CarLightType.h"
#include "damage/GlassDO.h"
#include "engine/core/Types.h"
#include "engine/render/Light.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

class LightObject : public GlassDO {
 public:
  // --- authored ------------------------------------------------------------------------------
  // The group the car's lighting puts this light in.
  ::CarLightType CarLightType = ::CarLightType::Main;
  // The light source; its object is active exactly while the light is on. May be empty.
  sk::Ref<sk::Light> LightGO;
  // The glass material of a lit light.
  sk::AssetRef<sk::Material> OnLightMaterial;
  // Fade the emission colour instead of swapping materials.
  bool IsSoftSwitch = false;
  // Fade speeds (1/s): a fade-in lasts 1/OnSwitchSpeed s, a fade-out 1/OffSwitchSpeed s.
  float OnSwitchSpeed = 10.0f;
  float OffSwitchSpeed = 2.0f;
  // Multiplier of the lit emission colour (white).
  float Intensity = 2.0f;
  // The light is on when the game starts.
  bool EnableOnStart = false;

  // --- set up by the light itself ------------------------------------------------------------
  // Carries the emission colour override of a soft-switch light.
  sk::MaterialPropertyBlock MaterialBlock;
  // OnLightMaterial once the light has been prepared for soft switching; fades only run
  // while it is set.
  std::shared_ptr<sk::Material> MaterialForSoftSwitch;
  // The identifier of the shader property "_EmissionColor".
  int EmissionColorPropertyID = 0;
  // The animator on the same object (may be empty): its bool "LightIsOn" follows the light,
  // and "IsBroken" is set when the light breaks.
  sk::Ref<sk::Animator> LightsAnimator;
  // The identifier of the animator parameter "LightIsOn".
  int AnimatorLightIsOnID = 0;
  // The fade in progress (none when no fade runs).
  sk::RoutineHandle SoftSwitchRoutine;

  // Whether the light is on now (the last switch; false once broken).
  bool LightIsOn() const { return lightIsOn_; }

  // Toggles the light at once (no fade).
  void Switch();
  // Turns the light on or off (a broken light only ever off). Nothing when it already is.
  // forceSwitch: a soft-switch light takes its new colour at once instead of fading.
  void Switch(bool value, bool forceSwitch);
  // Puts the lit or unlit material into the glass slot, as LightIsOn says.
  void HardSwitch();
  // For a soft-switch light: puts the lit material into the glass slot for good, after which
  // only the emission colour tells lit from unlit. The car's lighting calls it at its start.
  void TryInitSoftSwitch();

  // Once only: the glass set-up, the property identifiers.
  void InitDamageObject() override;
  // The first switch, which always takes effect: on when EnableOnStart is set, else off.
  void Start() override;
  // Broken glass, and the light dark for good.
  void DoDeath() override;

  static void Reflect(sk::Reflector<LightObject>& r);

 private:
  // The fade from the colour shown now to the colour of `value`.
  sk::Routine SoftSwitch(bool value, bool forceSwitch);
  void SetEmission(const sk::Color& color);
  sk::Color LitColor() const;

  bool lightIsOn_ = false;
};
