/*
 * Runs a follow camera as a chain of per-frame steps over nested transforms. Awake prepares the
 * views, a start routine waits for a vehicle, places the rig and sets placed_, and from then on
 * LateUpdate turns, moves and corrects the rig. ActivePresetIndex picks the view these steps read,
 * while LocalCameraPos holds the undisturbed arm position from which the obstacle and G-force
 * corrections start afresh. A view change or trailer event starts a coroutine that owns the arm
 * until it arrives, and LateUpdate leaves the arm alone meanwhile. The listeners capture this, so
 * they are kept with their tokens and removed in OnDestroy.
 */
#include "camera/CameraController.h"

#include <algorithm>
#include <cmath>

#include "core/MathExtentions.h"
#include "core/VectorExtentions.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/VecMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RoutineScheduler.h"
#include "game/PlayerData.h"
#include "input/MobileUI.h"
#include "input/UserInput.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

using sk::Quat;
using sk::Vec3;
using sk::VecMath;

namespace {

// The share of the way an eased value covers in a step of dt at the given rate.
float EaseFactor(float rate, float dt) { return std::clamp(rate * dt, 0.0f, 1.0f); }

// The yaw (about world up) that looks along a direction, with its height removed.
Quat FlatYaw(const Vec3& direction) {
  const Vec3 flat = VectorExtentions::ZeroHeight(direction);
  // A direction with no horizontal part, such as straight up, gives LookRotation nothing to look
  // along, so the yaw falls back to identity.
  if (VecMath::SqrMagnitude(flat) <= 0.0f) return VecMath::Identity;
  return VecMath::LookRotation(flat, VecMath::Up);
}

}  // namespace

// --- binding -----------------------------------------------------------------------------------

bool CameraController::Initialize(VehicleController* vehicle) {
  // The listener comes off the car it was added to, kept in trailerCar_, because Car may name
  // another one after the base call below.
  if (CarController* previous = trailerCar_.Get()) previous->OnConnectTrailer.Remove(trailerToken_);
  trailerCar_ = nullptr;
  trailerToken_ = 0;

  InitializePlayer::Initialize(vehicle);

  // Without a Car there is no trailer event to listen to, but the rig can still follow Vehicle.
  if (IsInitialized && Car) {
    trailerCar_ = Car;
    trailerToken_ = Car->OnConnectTrailer.Add([this] { SoftMoveCamera(); });
  }
  // The reset listener is added by the start sequence; a later change of vehicle takes it along.
  if (resetToken_ != 0 && resetVehicle_.Get() != Vehicle.Get()) {
    // The old vehicle must lose the listener before resetToken_ is overwritten, since that token
    // is what identifies it for removal.
    if (VehicleController* previous = resetVehicle_.Get()) previous->ResetVehicleAction.Remove(resetToken_);
    resetVehicle_ = Vehicle;
    resetToken_ = Vehicle ? Vehicle->ResetVehicleAction.Add([this] { OnResetCar(); }) : 0;
  }
  return IsInitialized;
}

// References and tokens are cleared after the removal, so a second call finds null and does
// nothing.
void CameraController::UnbindCar() {
  if (CarController* car = trailerCar_.Get()) car->OnConnectTrailer.Remove(trailerToken_);
  trailerCar_ = nullptr;
  trailerToken_ = 0;
  if (VehicleController* vehicle = resetVehicle_.Get()) vehicle->ResetVehicleAction.Remove(resetToken_);
  resetVehicle_ = nullptr;
  resetToken_ = 0;
}

void CameraController::UnbindDriver() {
  if (UserInput* input = UserControl.Get()) input->OnChangeViewAction.Remove(changeViewToken_);
  changeViewToken_ = 0;
  // The button is reached through the reference taken at binding, not through MobileUI, so the
  // removal meets the same object as the Add.
  if (sk::Button* button = changeViewButton_.Get()) button->OnClick.Remove(changeViewButtonToken_);
  changeViewButton_ = nullptr;
  changeViewButtonToken_ = 0;
}

// --- readings ----------------------------------------------------------------------------------

Vec3 CameraController::TargetPoint() {
  const int64_t frame = sk::Engine::Clock().FrameCount();
  // Callers in the same frame share one value, so the rotation targets and the follow step of
  // LateUpdate cannot disagree.
  if (CurrentFrame == frame) return _TargetPoint;
  VehicleController* vehicle = Vehicle.Get();
  // This fallback is not cached, so a vehicle bound later in the same frame still gets its real
  // point.
  if (!vehicle || !vehicle->RB()) return GetTransform().Position();
  Vec3 point = vehicle->GetTransform().TransformPoint(vehicle->Bounds().Center);
  // At 20 m/s a VelocityMultiplier of 0.1 moves the point 2 m ahead of the bounds centre.
  if (const CameraPreset* preset = ActivePreset(); preset && preset->EnableVelocityOffset)
    point += vehicle->RB()->Velocity() * preset->VelocityMultiplier;
  _TargetPoint = point;
  CurrentFrame = frame;
  return point;
}

// Returns a pointer into the CameraPresets vector, so it must not be held across a change to that
// vector. The range test also covers the initial index of -1.
CameraPreset* CameraController::ActivePreset() {
  if (ActivePresetIndex < 0 || ActivePresetIndex >= static_cast<int>(CameraPresets.size())) return nullptr;
  return &CameraPresets[static_cast<size_t>(ActivePresetIndex)];
}

float CameraController::VehicleSize() const {
  const VehicleController* vehicle = Vehicle.Get();
  if (!vehicle) return 0.0f;
  float size = vehicle->Size();
  // A car of size 4 with a trailer of size 6 gives 10, the number the presets blend their poses
  // by. A dynamic_cast of null yields null, so an unhitched car adds nothing.
  if (const CarController* car = Car.Get())
    if (const auto* trailer = dynamic_cast<const VehicleController*>(car->ConnectedTrailer())) size += trailer->Size();
  return size;
}

Quat CameraController::VehicleYaw() const {
  const VehicleController* vehicle = Vehicle.Get();
  return vehicle ? FlatYaw(vehicle->GetTransform().Forward()) : VecMath::Identity;
}

// Built from LocalCameraPos rather than the arm's present position, because the arm may still
// stand where an obstacle or the G-force offset put it in the last frame.
Vec3 CameraController::ViewCameraPosition() const {
  const sk::Transform* arm = CameraViewTransform.Get();
  const sk::Transform* parent = arm ? arm->Parent() : nullptr;
  return parent ? parent->TransformPoint(LocalCameraPos) : LocalCameraPos;
}

bool CameraController::SoftMoveRunning() const {
  return SoftMoveCameraRoutine && sk::Engine::Exists() && sk::Engine::Get().Routines().IsRunning(SoftMoveCameraRoutine);
}

// --- views -------------------------------------------------------------------------------------

void CameraController::SetNextCamera() {
  if (CameraPresets.empty()) return;
  // The upper bound is the last index: with three views, stepping on from view 2 asks for 3 in the
  // range 0 to 2 and comes round to view 0.
  ActivePresetIndex = MathExtentions::Repeat(ActivePresetIndex + 1, 0, static_cast<int>(CameraPresets.size()) - 1);
  PlayerData::SetCameraIndex(PlayerIndex, ActivePresetIndex);
  SoftMoveCamera();
}

void CameraController::SoftMoveCamera() {
  UpdateActiveCamera(false);
  // Two moves at once would both write the arm and LocalCameraPos, so the old one is stopped
  // first. The new one starts from the arm's pose at that moment, so a change in mid-move does not
  // jump.
  if (SoftMoveCameraRoutine) StopRoutine(SoftMoveCameraRoutine);
  SoftMoveCameraRoutine = {};
  // A move that has nothing to do ends inside StartRoutine; its handle then tests as not running.
  SoftMoveCameraRoutine = StartRoutine(SoftMoveCameraSequence());
}

// Without fastCameraRotation only the index and SqrMinDistance are brought up to date, and the
// pose is left to the soft move. The snap writes the rotation targets along with the pivots, or
// LateUpdate would ease back toward the old targets.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
  if (CameraPresets.empty()) return;
  // A saved view from a rig with more views falls back to the first.
  if (!ActivePreset()) ActivePresetIndex = 0;
  const CameraPreset& preset = *ActivePreset();
  // Squared here so that UpdateRotationTargets can compare it with a squared length and needs no
  // root: 0.5 m becomes 0.25.
  SqrMinDistance = preset.MinDistanceForRotation * preset.MinDistanceForRotation;
  if (!fastCameraRotation) return;

  if (preset.EnableRotation) {
    TargetHorizontalRotation = VehicleYaw();
    if (sk::Transform* yaw = HorizontalRotation.Get()) yaw->SetRotation(TargetHorizontalRotation);
    TargetVerticalRotation = 0.0f;
    if (sk::Transform* pitch = VerticalRotation.Get()) pitch->SetLocalRotation(VecMath::Identity);
    // A view held after a drag eases from here, not back to where it was dragged.
    CurrentManualRotationAngle = TargetManualRotationAngle = VecMath::EulerAngles(TargetHorizontalRotation).y;
  }
  const float size = VehicleSize();
  const Vec3 position = preset.GetLocalPosition(size);
  if (sk::Transform* arm = CameraViewTransform.Get()) {
    arm->SetLocalPosition(position);
    arm->SetLocalRotation(preset.GetLocalRotation(size));
  }
  // CheckObstacles aims at LocalCameraPos, casts for RayDistance and puts the arm back at
  // LocalCameraPos. Left stale, these two would return the arm to the previous view's position.
  LocalCameraPos = position;
  RayDistance = VecMath::Magnitude(position);
}

// The goal is fixed before the first wait, so a move under way ignores later size changes; a
// trailer event starts a new move instead. The preset pointer is not used after a wait.
sk::Routine CameraController::SoftMoveCameraSequence() {
  sk::Ref<sk::Transform> arm = CameraViewTransform;
  const CameraPreset* preset = ActivePreset();
  if (!arm || !preset) co_return;
  const float size = VehicleSize();
  const Vec3 targetPosition = preset->GetLocalPosition(size);
  const Quat targetRotation = preset->GetLocalRotation(size);
  // These are the routine's own copies. CheckObstacles and ApplyGForce alter the arm after each
  // step, and easing on from the altered arm would mix their offsets into the move.
  Vec3 position = arm->LocalPosition();
  Quat rotation = arm->LocalRotation();
  while (!VecMath::Approximately(position, targetPosition) || !VecMath::Approximately(rotation, targetRotation)) {
    // Without a rate there is no easing: the pose is taken at once.
    const float factor =
        ChangeCameraSpeed > 0.0f ? EaseFactor(ChangeCameraSpeed, sk::Engine::Clock().DeltaTime()) : 1.0f;
    // At a ChangeCameraSpeed of 5 and a frame of 0.02 s the factor is 0.1, so a gap of 2 m shrinks
    // to 1.8 m, then to 1.62 m.
    position += (targetPosition - position) * factor;
    rotation = VecMath::Nlerp(rotation, targetRotation, factor);
    // A full step takes the exact targets, so rounding cannot keep the loop going.
    if (factor >= 1.0f) {
      position = targetPosition;
      rotation = targetRotation;
    }
    arm->SetLocalPosition(position);
    arm->SetLocalRotation(rotation);
    LocalCameraPos = position;
    // During the move the ray reaches a little past the arm end, so a surface just behind the
    // camera counts too. With an arm of 5 m and a gap of 0.1 m, a hit at 5.05 m puts the arm at
    // 4.95 m.
    RayDistance = VecMath::Magnitude(position) + DistanceToObstacle;
    if (!CheckObstacles()) ApplyGForce();
    co_await sk::WaitForEndOfFrame{};
    // The arm may have gone during the wait, so the reference is tested again before the next step
    // uses it.
    if (!arm) co_return;
  }
  // The view's own length: the arm end may stand pulled in front of an obstacle right now.
  RayDistance = VecMath::Magnitude(LocalCameraPos);
  SoftMoveCameraRoutine = {};
}

// --- late-frame steps --------------------------------------------------------------------------

bool CameraController::CheckObstacles() {
  sk::Transform* arm = CameraViewTransform.Get();
  if (!arm) return false;
  // The ray runs from the pivot toward the undisturbed view point, so the arm returns once the way
  // is free. With a gap of 0.1 m, a hit at 3 m puts the arm at 2.9 m, and a hit at 0.05 m puts it
  // on the pivot.
  const Vec3 origin = GetTransform().Position();
  const Vec3 direction = VecMath::Normalize(ViewCameraPosition() - origin);
  sk::PhysicsWorld* world = sk::PhysicsWorld::Current();
  sk::RaycastHit hit;
  if (world && RayDistance > 0.0f && VecMath::SqrMagnitude(direction) > 0.0f &&
      world->Raycast(origin, direction, RayDistance, static_cast<uint32_t>(ObstacleMask), hit)) {
    // DistanceToObstacle in front of the surface, toward the pivot but never past it.
    arm->SetPosition(origin + direction * std::max(0.0f, hit.Distance - DistanceToObstacle));
    RayHit = hit;
    return true;
  }
  // Writing the view's position again wipes the last pull-in and G-force slide. Without it
  // ApplyGForce would subtract from its own result and the arm would creep away.
  arm->SetLocalPosition(LocalCameraPos);
  return false;
}

// Must follow a CheckObstacles call that returned false, since it shifts the position that call
// has just restored. After a hit it is skipped, so the slide cannot undo the pull-in. A
// CarSpeedDelta of 0.2 with an acceleration multiplier of 0.5 lowers z by 0.1; a negative delta
// raises z by the brake multiplier's share.
void CameraController::ApplyGForce() {
  const CameraPreset* preset = ActivePreset();
  sk::Transform* arm = CameraViewTransform.Get();
  if (!preset || !preset->EnableGForceOffset || !arm) return;
  Vec3 position = arm->LocalPosition();
  position.z -=
      CarSpeedDelta * (CarSpeedDelta > 0.0f ? preset->AccelerationGForceMultiplier : preset->BrakeGForceMultiplier);
  arm->SetLocalPosition(position);
}

void CameraController::UpdateEffects() {
  const float speed = Vehicle ? Vehicle->CurrentSpeed() : 0.0f;
  const float dt = sk::Engine::Clock().DeltaTime();

  if (sk::AudioSource* wind = SpeedWindSource.Get()) {
    // With the defaults of 20 and 100, a speed of 60 gives t = 0.5, so volume 0.5 and pitch 0.6 +
    // 0.9 * 0.5 = 1.05. A span of zero or less cannot be divided by, so the sound then switches
    // fully on at the start speed.
    const float span = WindSoundMaxSpeed - WindSoundStartSpeed;
    const float t = span > 0.0f ? std::clamp((speed - WindSoundStartSpeed) / span, 0.0f, 1.0f)
                                : (speed >= WindSoundStartSpeed ? 1.0f : 0.0f);
    // Playback starts on the first audible frame and is not stopped again; below the start speed
    // the volume is simply 0.
    if (t > 0.0f && !wind->IsPlaying()) wind->Play();
    wind->Volume = t;
    wind->Pitch = WindSoundStartPitch + (WindSoundMaxPitch - WindSoundStartPitch) * t;
  }

  const CameraPreset* preset = ActivePreset();
  sk::Transform* shake = CameraShakeTransform.Get();
  if (!preset || !shake) return;
  if (!preset->EnableShake) {
    // Clears whatever offset the previous view's shake has left.
    shake->SetLocalPosition(Vec3(0.0f));
    return;
  }
  const float span = preset->MaxSpeedForMaxShake - preset->MinSpeedForStartShake;
  // k scales both the radius and the speed of the shake: with a start speed of 20 and a full speed
  // of 60, driving at 30 gives 0.25.
  float k = span > 0.0f ? std::clamp((speed - preset->MinSpeedForStartShake) / span, 0.0f, 1.0f) : 1.0f;
  if (speed < preset->MinSpeedForStartShake) {
    // Back to rest at the full shake speed.
    TargetShakeCameraPos = Vec3(0.0f);
    k = 1.0f;
  } else if (VecMath::Approximately(shake->LocalPosition(), TargetShakeCameraPos)) {
    // A new random point is drawn only once the last one is reached, so the camera moves in short
    // strokes instead of jumping every frame.
    sk::Random& random = sk::Random::Global();
    const float x = k * random.Range(-preset->ShakeCameraRadius.x, preset->ShakeCameraRadius.x);
    const float y = k * random.Range(-preset->ShakeCameraRadius.y, preset->ShakeCameraRadius.y);
    TargetShakeCameraPos = Vec3(x, y, 0.0f);
  }
  shake->SetLocalPosition(
      VecMath::MoveTowards(shake->LocalPosition(), TargetShakeCameraPos, k * preset->ShakeSpeed * dt));
}

// Needs a non-null Vehicle, which LateUpdate has tested, and must run before the pivot moves,
// because the automatic case reads the direction of travel from the gap between pivot and target.
// One case applies per frame: dragging, holding after a drag, or automatic.
void CameraController::UpdateRotationTargets(const CameraPreset& preset, float dt) {
  sk::Vec2 delta(0.0f);
  bool manual = ManualRotation;
  if (const UserInput* input = UserControl.Get()) {
    delta = input->ViewDelta;
    manual = input->ManualCameraRotation;
    ManualRotation = manual;
  }

  if (manual) {
    // A drag from the automatic view starts level; one that continues a held view keeps its pitch.
    if (CurrentDistanceAfterMouseMove <= 0.0f) TargetVerticalRotation = 0.0f;
    // The yaw is not wrapped: a drag of 20 degrees from 350 gives 370, so the easing turns 20
    // degrees on rather than 340 back.
    TargetManualRotationAngle += delta.x;
    // Screen y grows downward: a drag up (negative y) tilts the view up, i.e. lowers the pitch.
    TargetVerticalRotation =
        std::clamp(TargetVerticalRotation + delta.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
    // Refilled on every dragged frame, so the countdown starts when the drag ends. At 10 m/s a
    // distance of 5 m lasts half a second, while a standing car keeps the dragged view.
    CurrentDistanceAfterMouseMove = DistanceAfterMouseMove;
    return;
  }
  if (CurrentDistanceAfterMouseMove > 0.0f) {
    // The dragged view holds until the vehicle has driven far enough.
    CurrentDistanceAfterMouseMove -= Vehicle->CurrentSpeed() * dt;
    return;
  }

  const Vec3 toTarget = TargetPoint() - GetTransform().Position();
  const Vec3 flat = VectorExtentions::ZeroHeight(toTarget);
  const float sqrFlat = VecMath::SqrMagnitude(flat);
  // A gap that is too short gives no steady direction, so near a standstill the earlier targets
  // stay in force.
  if (sqrFlat >= SqrMinDistance && sqrFlat > 0.0f) {
    // For a target 3 m below and 4 m ahead, 3 / 5 = 0.6 gives a pitch of about 36.9 degrees,
    // looking down. The inner clamp keeps rounding from handing asin a value outside its domain.
    const float pitch =
        std::asin(std::clamp(-toTarget.y / VecMath::Magnitude(toTarget), -1.0f, 1.0f)) * sk::Mathf::Rad2Deg;
    TargetVerticalRotation = std::clamp(pitch, preset.MinVerticalAngle, preset.MaxVerticalAngle);
    TargetHorizontalRotation = VecMath::LookRotation(flat, VecMath::Up);
    const float velocityAngle = Vehicle->VelocityAngle();
    // Angles up to 1 degree, and from 120 degrees on, add nothing. At 30 degrees with a multiplier
    // of 0.5 the yaw target turns by -15 degrees.
    if (Vehicle->VehicleIsGrounded() && std::abs(velocityAngle) > 1.0f && std::abs(velocityAngle) < 120.0f) {
      TargetHorizontalRotation = TargetHorizontalRotation *
                                 VecMath::AngleAxis(-velocityAngle * preset.AdditionalRotationMultiplier, VecMath::Up);
    }
  }
  // A later drag starts from the view as it is.
  const float yaw = HorizontalRotation ? HorizontalRotation->EulerAngles().y : 0.0f;
  CurrentManualRotationAngle = TargetManualRotationAngle = yaw;
}

// --- events ------------------------------------------------------------------------------------

void CameraController::OnResetCar() {
  if (!Vehicle) return;
  const Vec3 target = TargetPoint();
  GetTransform().SetPosition(target);
  // The car jumped: the follow must not take the jump for motion.
  PrevTargetPoint = target;
  // A view without rotation does not face along the car, so there the jump of the pivot is enough.
  if (const CameraPreset* preset = ActivePreset(); preset && preset->EnableRotation) UpdateActiveCamera(true);
}

void CameraController::OnStartRotateCamera(sk::Vec2) { ManualRotation = true; }

void CameraController::OnEndRotateCamera(sk::Vec2) { ManualRotation = false; }

// --- moments -----------------------------------------------------------------------------------

void CameraController::Awake() {
  if (CameraPresets.empty()) sk::Log::Error("[{0}] CameraController has no camera views", Name());
  // A view that fails is reported but stays in the list, so the indices, and with them the saved
  // one, do not shift.
  for (CameraPreset& preset : CameraPresets)
    if (!preset.Init())
      sk::Log::Error("[{0}] Camera view '{1}' has no MinCameraLocalPosition marker", Name(), preset.PresetName);
  ActivePresetIndex = 0;
  // Has to come after the loop, since the poses applied here are the ones Init stores.
  UpdateActiveCamera(true);
}

void CameraController::Start() { StartRoutine(StartSequence()); }

sk::Routine CameraController::StartSequence() {
  if (TargetVehicle && !IsInitialized) Initialize(TargetVehicle.Get());
  while (!Vehicle) co_await sk::NextFrame{};

  sk::Transform& pivot = GetTransform();
  // The rig is put on the vehicle before placed_ lets LateUpdate run; otherwise the first frames
  // would sweep in from wherever the pivot stood.
  PrevTargetPoint = TargetPoint();
  pivot.SetPosition(PrevTargetPoint);
  TargetHorizontalRotation = VehicleYaw();
  if (sk::Transform* yaw = HorizontalRotation.Get()) yaw->SetRotation(TargetHorizontalRotation);
  if (sk::Transform* pitch = VerticalRotation.Get()) pitch->SetLocalRotation(VecMath::Identity);
  pivot.SetRotation(VecMath::Identity);
  CurrentManualRotationAngle = TargetManualRotationAngle = VecMath::EulerAngles(TargetHorizontalRotation).y;
  // A nonzero token means that the listener is already in place; from here on Initialize moves it
  // when the vehicle changes.
  if (resetToken_ == 0) {
    resetVehicle_ = Vehicle;
    resetToken_ = Vehicle->ResetVehicleAction.Add([this] { OnResetCar(); });
  }
  // Set before the wait for a driver, so the rig already follows a car that nobody drives yet.
  placed_ = true;

  // A car without a driver yet (its driver binds itself in its own start step).
  while (Car && !Car->CarControl()) co_await sk::NextFrame{};
  if (Car) {
    // With another kind of driver UserControl stays null, and ManualRotation then changes only
    // through the pointer events.
    if (auto* input = dynamic_cast<UserInput*>(Car->CarControl())) {
      UserControl = input;
      changeViewToken_ = input->OnChangeViewAction.Add([this] { SetNextCamera(); });
    }
  }
  if (MobileUI* panel = MobileUI::Instance.Get(); panel && panel->ChangeViewButton) {
    changeViewButton_ = panel->ChangeViewButton;
    changeViewButtonToken_ = changeViewButton_->OnClick.Add([this] { SetNextCamera(); });
  }

  ActivePresetIndex = PlayerData::CameraIndex(PlayerIndex, 0);
  UpdateActiveCamera(true);
}

void CameraController::FixedUpdate() {
  const CameraPreset* preset = ActivePreset();
  if (!Vehicle || !preset) return;
  const float speed = Vehicle->CurrentSpeed();
  // A low-pass filter applied per physics step. If the speed rises by 0.3 each step and GForceLerp
  // is 0.1, the value goes 0.03, then 0.057, and tends to 0.3, so one uneven step barely moves the
  // camera.
  CarSpeedDelta += (speed - PrevCarSpeed - CarSpeedDelta) * std::clamp(preset->GForceLerp, 0.0f, 1.0f);
  PrevCarSpeed = speed;
}

void CameraController::LateUpdate() {
  CameraPreset* preset = ActivePreset();
  if (!placed_ || !Vehicle || !preset) return;
  const float dt = sk::Engine::Clock().DeltaTime();
  sk::Transform& pivot = GetTransform();

  // 1. Yaw and pitch targets.
  if (preset->EnableRotation) {
    UpdateRotationTargets(*preset, dt);
  } else {
    // An identity yaw gives this view a fixed heading in the world, whichever way the car turns.
    TargetHorizontalRotation = VecMath::Identity;
    TargetVerticalRotation = 0.0f;
    // This view cannot be dragged: a drag held from the previous view ends here, or its yaw
    // would stay forever (only a turning view counts the distance down).
    CurrentDistanceAfterMouseMove = 0.0f;
  }
  // A SetRotationSpeed of 5 at 0.02 s gives 0.1 of the remaining turn. A paused frame gives 0, so
  // neither pivot turns.
  const float turn = EaseFactor(preset->SetRotationSpeed, dt);

  // 2. Yaw pivot: the dragged angle, or eased toward the automatic yaw.
  if (sk::Transform* yaw = HorizontalRotation.Get()) {
    if (CameraRotatedManually()) {
      CurrentManualRotationAngle += (TargetManualRotationAngle - CurrentManualRotationAngle) * turn;
      yaw->SetRotation(VecMath::AngleAxis(CurrentManualRotationAngle, VecMath::Up));
    } else {
      yaw->SetRotation(VecMath::Nlerp(yaw->Rotation(), TargetHorizontalRotation, turn));
    }
  }
  // 3. Pitch pivot.
  if (sk::Transform* pitch = VerticalRotation.Get())
    pitch->SetLocalRotation(
        VecMath::Nlerp(pitch->LocalRotation(), VecMath::AngleAxis(TargetVerticalRotation, VecMath::Right), turn));

  // 4. Follow speed.
  const float followSpeed =
      CameraRotatedManually() ? preset->RotatedManuallySetPositionSpeed : preset->SetPositionSpeed;
  // The speed itself is eased, so the start or end of a drag does not change the follow abruptly.
  SetCameraSpeed += (followSpeed - SetCameraSpeed) * EaseFactor(5.0f, dt);

  // 5, 6. Pivot on the target point; a paused frame moves nothing.
  const Vec3 target = TargetPoint();
  if (dt > 0.0f) {
    pivot.SetPosition(preset->EnableVelocityOffset ? VectorExtentions::SuperSmoothLerp(
                                                         pivot.Position(), PrevTargetPoint, target, dt, SetCameraSpeed)
                                                   : target);
  }
  // Stored only after the move, because SuperSmoothLerp takes both the previous and the present
  // target point.
  PrevTargetPoint = target;

  // 7. Field of view, wider with the boost throttle.
  if (sk::Camera* camera = MainCamera.Get()) {
    const CarController* car = Car.Get();
    const float boost = car && car->InBoost ? std::clamp(car->CurrentAcceleration, 0.0f, 1.0f) : 0.0f;
    // With a StandardFOV of 60 and a BoostFOV of 70, half throttle in boost asks for 65; out of
    // boost the throttle has no effect.
    const float fov = preset->StandardFOV + (preset->BoostFOV - preset->StandardFOV) * boost;
    camera->FieldOfView += (fov - camera->FieldOfView) * EaseFactor(preset->ChangeFovSpeed, dt);
  }

  // 8. Obstacles and G-force (a soft move does them itself).
  if (!SoftMoveRunning() && !CheckObstacles()) ApplyGForce();

  // 9.
  UpdateEffects();
}

// UserControl is cleared last, because UnbindDriver needs it to take off the change-view listener.
void CameraController::OnDestroy() {
  UnbindDriver();
  UnbindCar();
  UserControl = nullptr;
}

// Registers the authored settings. Run-time state such as ActivePresetIndex and LocalCameraPos is
// left out, as Awake and the frame steps set it.
void CameraController::Reflect(sk::Reflector<CameraController>& r) {
  r.Base<InitializePlayer>();
  r.Field("CameraPresets", &CameraController::CameraPresets);
  r.Field("HorizontalRotation", &CameraController::HorizontalRotation);
  r.Field("VerticalRotation", &CameraController::VerticalRotation);
  r.Field("CameraViewTransform", &CameraController::CameraViewTransform);
  r.Field("CameraShakeTransform", &CameraController::CameraShakeTransform);
  r.Field("MainCamera", &CameraController::MainCamera);
  r.Field("ChangeCameraSpeed", &CameraController::ChangeCameraSpeed);
  r.Field("DistanceAfterMouseMove", &CameraController::DistanceAfterMouseMove);
  r.Field("ObstacleMask", &CameraController::ObstacleMask);
  r.Field("DistanceToObstacle", &CameraController::DistanceToObstacle);
  r.Field("SpeedWindSource", &CameraController::SpeedWindSource);
  r.Field("WindSoundStartSpeed", &CameraController::WindSoundStartSpeed);
  r.Field("WindSoundMaxSpeed", &CameraController::WindSoundMaxSpeed);
  r.Field("WindSoundStartPitch", &CameraController::WindSoundStartPitch);
  r.Field("WindSoundMaxPitch", &CameraController::WindSoundMaxPitch);
  r.Field("PlayerIndex", &CameraController::PlayerIndex);
}

SK_REGISTER_TYPE(CameraController);
