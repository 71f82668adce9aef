/*
 * Eases two bend values toward targets that timers flip in sign, and publishes them as global
 * shader floats together with a matching camera roll. Awake seeds the bends at random, sets the
 * targets and starts the timers; Update then does the easing. XCurve and YCurve do not look at
 * canUpdate, so the targets go on flipping while the easing is paused.
 */
#include "scenery/CurveController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/VecMath.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"

CurveController* CurveController::Static = nullptr;

// Clears the shared pointer only while it still names this instance, so destroying an older
// controller leaves a newer one reachable.
CurveController::~CurveController() {
  if (Static == this) Static = nullptr;
}

void CurveController::SetGlobals(float x, float y) {
  sk::RenderSystem::SetGlobalFloat("_CurvatureX", x);
  sk::RenderSystem::SetGlobalFloat("_CurvatureY", y);
}

// Keeps the camera's own x and y angles and replaces z: a CurveX of 0.001 gives 0.001 × 2000 = 2
// degrees. Needs camTrans to be set, which both callers check first.
sk::Quat CurveController::RolledCamera() const {
  const sk::Vec3 e = camTrans->LocalEulerAngles();
  return sk::VecMath::Euler(e.x, e.y, CurveX * RollPerCurve);
}

void CurveController::Awake() {
  startX = sk::Random::Global().Range(-StartRange, StartRange);
  startY = sk::Random::Global().Range(-StartRange, StartRange);
  if (sk::Camera* camera = sk::Camera::Main()) camTrans = &camera->GetTransform();
  CurveX = TargetX = startX;
  CurveY = TargetY = startY;
  SetGlobals(startX, startY);
  TargetX = EndX;
  TargetY = -EndY;
  if (TimeToChange > 0.0f) {
    // With TimeToChange at 3, the sideways target flips every 12 s and the vertical one every 3 s.
    InvokeRepeating([this] { XCurve(); }, 4.0f * TimeToChange, 4.0f * TimeToChange);
    InvokeRepeating([this] { YCurve(); }, TimeToChange, TimeToChange);
  } else {
    // A period of zero would flip the targets every frame: the bends stay at their targets.
    sk::Log::Error("[{0}] CurveController: TimeToChange must be above 0, the bend does not swing", Name());
  }
  Static = this;
  if (camTrans) camTrans->SetLocalRotation(RolledCamera());
  SetGlobals(TargetX, TargetY);
  sk::RenderSystem::SetGlobalFloat("_Dist", Distance);
}

void CurveController::Update() {
  if (!canUpdate) return;
  const float dt = sk::Engine::Clock().DeltaTime();
  // The share of the remaining gap closed this frame: a SpeedToChange of 0.5 at 0.02 s closes 1%.
  // The clamp keeps a long frame from overshooting the target.
  const float t = std::clamp(SpeedToChange * dt, 0.0f, 1.0f);
  CurveX += (TargetX - CurveX) * t;
  CurveY += (TargetY - CurveY) * t;
  SetGlobals(CurveX, CurveY);
  sk::RenderSystem::SetGlobalFloat("_Dist", Distance);
  // A camera created after this controller (a player rig spawned at start) is picked up here.
  if (!camTrans)
    if (sk::Camera* camera = sk::Camera::Main()) camTrans = &camera->GetTransform();
  // Blends from the rotation the camera has now, so the roll builds up gradually: at 0.02 s per
  // frame it covers 10 × 0.02 = 0.2 of the gap.
  if (camTrans)
    camTrans->SetLocalRotation(
        sk::VecMath::Nlerp(camTrans->LocalRotation(), RolledCamera(), std::clamp(dt * RollRate, 0.0f, 1.0f)));
}

void CurveController::Reflect(sk::Reflector<CurveController>& r) {
  r.Field("startX", &CurveController::startX);
  r.Field("CurveX", &CurveController::CurveX);
  r.Field("startY", &CurveController::startY);
  r.Field("CurveY", &CurveController::CurveY);
  r.Field("EndX", &CurveController::EndX);
  r.Field("EndY", &CurveController::EndY);
  r.Field("SpeedToChange", &CurveController::SpeedToChange);
  r.Field("TimeToChange", &CurveController::TimeToChange);
  r.Field("TargetX", &CurveController::TargetX);
  r.Field("TargetY", &CurveController::TargetY);
  r.Field("Distance", &CurveController::Distance);
  r.Field("camTrans", &CurveController::camTrans);
  r.Field("canUpdate", &CurveController::canUpdate);
}

SK_REGISTER_TYPE(CurveController);
