#include "vehicle/Wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/GroundDetection.h"
#include "vehicle/IGroundEntity.h"
#include "vehicle/VehicleController.h"

SK_REGISTER_TYPE(Wheel);

namespace {

// Sub-steps of the physics wheels per physics step: fine below 40 m/s, coarser above.
constexpr float SubstepSpeed = 40.0f;
constexpr int SubstepsBelow = 13;
constexpr int SubstepsAbove = 8;

// How far value has come from `from` over `span`, within 0 … 1. A curve whose asymptote is at
// its extremum has no span: the measure then jumps from 0 to 1 there instead of dividing by 0.
float Progress(float value, float from, float span) {
  if (!(span > 0.0f)) return value > from ? 1.0f : 0.0f;
  return std::clamp((value - from) / span, 0.0f, 1.0f);
}

}  // namespace

void Wheel::Reflect(sk::Reflector<Wheel>& r) {
  r.Base<MoveableDO>();
  r.Field("SteerPercent", &Wheel::SteerPercent);
  r.Field("DriveWheel", &Wheel::DriveWheel);
  r.Field("MaxBrakeTorque", &Wheel::MaxBrakeTorque, sk::Range(0, 1e8));
  r.Field("HandBrakeWheel", &Wheel::HandBrakeWheel);
  r.Field("WheelView", &Wheel::WheelView);
  r.Field("BrakeSupport", &Wheel::BrakeSupport);
  r.Field("MaxVisualDamageAngle", &Wheel::MaxVisualDamageAngle);
}

void Wheel::Awake() {
  Vehicle = GetComponentInParent<VehicleController>();
  if (!Vehicle) {
    sk::Log::Error("[Wheel] Parents without CarController");
    // Switched off at once and removed at the end of the frame (not from inside its own Awake).
    SetEnabled(false);
    sk::GameObject::Destroy(this);
    return;
  }
  PhysicsWheel = GetComponent<sk::PhysicsWheel>();
  if (!PhysicsWheel) {
    sk::Log::Error("[{0}] Wheel without PhysicsWheel", GetGameObject().Name);
    SetEnabled(false);
    sk::GameObject::Destroy(this);
    return;
  }
  PhysicsWheel->ConfigureVehicleSubsteps(SubstepSpeed, SubstepsBelow, SubstepsAbove);
  LocalPositionOnAwake = GetTransform().LocalPosition();
  InitDamageObject();
  ViewChilds.clear();
  if (WheelView)
    for (sk::Transform* child : WheelView->Children()) ViewChilds.emplace_back(child);
  SetCurrentGroundConfig(DefaultGroundConfig());
  resetToken_ = Vehicle->ResetVehicleAction.Add([this] { OnVehicleReset(); });
}

void Wheel::OnDestroy() {
  if (Vehicle && resetToken_) Vehicle->ResetVehicleAction.Remove(resetToken_);
  resetToken_ = 0;
}

// --- readings ----------------------------------------------------------------------------------

float Wheel::RPM() const { return PhysicsWheel ? PhysicsWheel->Rpm() : 0.0f; }

float Wheel::Radius() const { return PhysicsWheel ? PhysicsWheel->Radius : 0.0f; }

bool Wheel::IsGrounded() const { return !IsDead() && PhysicsWheel && PhysicsWheel->IsGrounded(); }

bool Wheel::IsSteeringWheel() const { return !sk::Mathf::Approximately(SteerPercent, 0.0f); }

float Wheel::CurrentMaxSlip() const { return std::max(CurrentForwardSlip, CurrentSidewaysSlip); }

bool Wheel::HasForwardSlip() const {
  return PhysicsWheel && CurrentForwardSlip > PhysicsWheel->ForwardFriction.AsymptoteSlip;
}

bool Wheel::HasSideSlip() const {
  return PhysicsWheel && CurrentSidewaysSlip > PhysicsWheel->SidewaysFriction.AsymptoteSlip;
}

GroundConfig* Wheel::DefaultGroundConfig() const { return GroundDetection::GetDefaultGroundConfig(); }

void Wheel::SetCurrentGroundConfig(GroundConfig* config) {
  if (_CurrentGroundConfig.Get() == config) return;
  _CurrentGroundConfig = config;
  // The one place the surface changes grip: both curves take its stiffness, the rest of each
  // curve stays as authored.
  if (config && PhysicsWheel) {
    PhysicsWheel->ForwardFriction.Stiffness = config->WheelStiffness;
    PhysicsWheel->SidewaysFriction.Stiffness = config->WheelStiffness;
  }
}

// --- commands ----------------------------------------------------------------------------------

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
  if (PhysicsWheel && (DriveWheel || forceSetTroque)) PhysicsWheel->MotorTorque = motorTorque;
}

void Wheel::SetBrakeTorque(float brake) {
  if (PhysicsWheel) PhysicsWheel->BrakeTorque = MaxBrakeTorque * brake;
}

void Wheel::SetHandBrake(bool on) {
  if (PhysicsWheel) PhysicsWheel->BrakeTorque = HandBrakeWheel && on ? MaxBrakeTorque : 0.0f;
}

void Wheel::SetSteerAngle(float angle) {
  if (PhysicsWheel && IsSteeringWheel()) PhysicsWheel->SteerAngle = SteerPercent * angle;
}

// --- moments -----------------------------------------------------------------------------------

void Wheel::FixedUpdate() {
  if (!PhysicsWheel) return;
  const bool grounded = PhysicsWheel->GetGroundHit(Hit);
  ApplyGroundHit(grounded ? &Hit : nullptr, sk::Engine::Clock().FixedDeltaTime());
}

void Wheel::ApplyGroundHit(const sk::WheelHit* hit, float deltaTime) {
  GroundConfig* surface = nullptr;
  float targetTemperature = 0.0f;
  if (hit) {
    if (hit != &Hit) Hit = *hit;
    CurrentForwardSlip = (CurrentForwardSlip + std::fabs(Hit.ForwardSlip)) * 0.5f;
    CurrentSidewaysSlip = (CurrentSidewaysSlip + std::fabs(Hit.SidewaysSlip)) * 0.5f;
    HitPoint = Hit.Point;

    // Forward the measure starts at the extremum slip; sideways only at the asymptote slip.
    if (PhysicsWheel) {
      const sk::WheelFrictionCurve& forward = PhysicsWheel->ForwardFriction;
      const sk::WheelFrictionCurve& sideways = PhysicsWheel->SidewaysFriction;
      const float forwardN =
          Progress(CurrentForwardSlip, forward.ExtremumSlip, forward.AsymptoteSlip - forward.ExtremumSlip);
      const float sidewaysN =
          Progress(CurrentSidewaysSlip, sideways.AsymptoteSlip, sideways.AsymptoteSlip - sideways.ExtremumSlip);
      SlipNormalized = std::max(forwardN, sidewaysN);
    }

    IGroundEntity* entity = nullptr;
    if (sk::Collider* ground = Hit.HitCollider.Get())
      entity = GroundDetection::GetGroundEntity(&ground->GetGameObject());
    surface = entity ? entity->GetGroundConfig(Hit.Point) : DefaultGroundConfig();
    targetTemperature = HasForwardSlip() || HasSideSlip() ? 1.0f : 0.0f;
  } else {
    CurrentForwardSlip = 0.0f;
    CurrentSidewaysSlip = 0.0f;
    SlipNormalized = 0.0f;
    surface = DefaultGroundConfig();
  }
  SetCurrentGroundConfig(surface);
  WheelTemperature = sk::Mathf::MoveTowards(WheelTemperature, targetTemperature, TemperatureChangeSpeed * deltaTime);
}

void Wheel::Update() {
  if (!Vehicle || !PhysicsWheel || !Vehicle->VehicleIsVisible()) return;
  PhysicsWheel->GetWorldPose(Position, Rotation);
  if (WheelView) WheelView->SetPositionAndRotation(Position, Rotation);
  if (BrakeSupport) {
    BrakeSupport->SetPosition(Position);
    BrakeSupport->SetLocalRotation(sk::VecMath::AngleAxis(PhysicsWheel->SteerAngle, sk::VecMath::Up));
  }
}

void Wheel::SetDamage(float damage) {
  const float clamped = GetClampedDamage(damage);
  MoveableDO::SetDamage(clamped);
  // A part that started without health has no scale to wobble by.
  if (!(InitHealth() > 0.0f)) return;
  const float angle = MaxVisualDamageAngle * clamped / InitHealth();
  for (const sk::Ref<sk::Transform>& child : ViewChilds)
    if (child) child->Rotate(sk::Vec3(0.0f, angle, 0.0f));
}

void Wheel::DoDeath() {
  MoveableDO::DoDeath();
  CurrentForwardSlip = 0.0f;
  CurrentSidewaysSlip = 0.0f;
  SlipNormalized = 0.0f;
  Hit = sk::WheelHit();

  SetEnabled(false);
  if (PhysicsWheel) PhysicsWheel->SetEnabled(false);

  // Death can be announced more than once (Death() has no guard): the visual comes off once.
  if (!WheelView || WheelView->GetGameObject().GetComponent<sk::Rigidbody>()) return;
  sk::Rigidbody* vehicleBody = Vehicle ? Vehicle->RB() : nullptr;
  // The wheel leaves with the speed the car had at that point, so it rolls on rather than
  // stopping dead in the air.
  const sk::Vec3 velocity = vehicleBody ? vehicleBody->GetPointVelocity(WheelView->Position()) : sk::Vec3(0.0f);
  WheelView->SetParent(nullptr, true);
  sk::GameObject& view = WheelView->GetGameObject();
  if (auto* collider = view.GetComponentInChildren<sk::MeshCollider>(true)) collider->SetEnabled(true);
  auto* body = view.AddComponent<sk::Rigidbody>();
  body->SetMass(PhysicsWheel ? PhysicsWheel->Mass : 20.0f);
  body->SetVelocity(velocity);
}

void Wheel::OnVehicleReset() {
  CurrentForwardSlip = 0.0f;
  CurrentSidewaysSlip = 0.0f;
  SlipNormalized = 0.0f;
  SetCurrentGroundConfig(DefaultGroundConfig());
}
