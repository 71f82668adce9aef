#pragma once
// Drives the bend of the curved world. Every material's vertex shader bends geometry with its
// distance from the camera by three global shader floats: "_CurvatureX" (sideways),
// "_CurvatureY" (up or down) and "_Dist" (how far ahead the bend begins). The controller swings
// both bends between their authored extremes, each easing toward its current target, and rolls
// the main camera a little with the sideways bend (2000 degrees per unit of bend, ±4° at
// ±0.002), so the road seems to lean into the curve.
//
//   sideways target: +EndX ──(4·TimeToChange)── −EndX ──(4·TimeToChange)── +EndX ...
//   vertical target: −EndY ──(TimeToChange)──── +EndY ──(TimeToChange)──── −EndY ...
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

class CurveController : public sk::Component {
 public:
  // Degrees of camera roll per unit of sideways bend.
  static constexpr float RollPerCurve = 2000.0f;
  // Rate of the camera's roll toward its target, per second.
  static constexpr float RollRate = 10.0f;
  // The random start of each bend lies within ±this.
  static constexpr float StartRange = 0.002f;

  float startX = 0.0f;
  float CurveX = 0.0f;
  float startY = 0.0f;
  float CurveY = 0.0f;
  float EndX = 0.0f;
  float EndY = 0.0f;
  float SpeedToChange = 0.0f;  // per second
  float TimeToChange = 0.0f;   // seconds: the vertical swing's period, a quarter of the sideways one
  float TargetX = 0.0f;
  float TargetY = 0.0f;
  // The controller created last.
  static CurveController* Static;
  float Distance = 0.0f;  // passed to the shaders as "_Dist"
  sk::Ref<sk::Transform> camTrans;
  bool canUpdate = true;

  ~CurveController() override;

  void Awake() override;
  void Update() override;

  void XCurve() { TargetX = -TargetX; }
  void YCurve() { TargetY = -TargetY; }

  static void Reflect(sk::Reflector<CurveController>& r);

 private:
  static void SetGlobals(float x, float y);
  // The main camera's local rotation with its roll replaced by the sideways bend's.
  sk::Quat RolledCamera() const;
};
