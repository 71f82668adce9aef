#include "vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "core/ActionExtentions.h"
#include "core/B.h"
#include "core/C.h"
#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/Wheel.h"

SK_REGISTER_TYPE(VehicleController);

namespace {

// The vehicle's renderers on objects that are not switched off between them and the vehicle.
// (Asked by their own flags: while the vehicle is being created, the objects below it may
// not count as active in the hierarchy yet.)
template <typename T>
std::vector<T*> ActiveBelow(const sk::Component& vehicle) {
  std::vector<T*> found;
  const sk::GameObject* root = &vehicle.GetGameObject();
  for (T* component : vehicle.GetComponentsInChildren<T>(true)) {
    bool active = true;
    for (const sk::GameObject* object = &component->GetGameObject(); object && object != root;
         object = object->ParentObject())
      active = active && object->ActiveSelf();
    if (active) found.push_back(component);
  }
  return found;
}

}  // namespace

void VehicleController::Reflect(sk::Reflector<VehicleController>& r) {
  r.Field("VehicleName", &VehicleController::VehicleName);
  r.Field("Wheels", &VehicleController::Wheels);
  r.Field("COM", &VehicleController::COM);
  r.Field("BaseViews", &VehicleController::BaseViews);
}

void VehicleController::Awake() {
  RB_ = GetComponent<sk::Rigidbody>();
  if (BaseViews.empty()) {
    const std::vector<sk::Renderer*> renderers = ActiveBelow<sk::Renderer>(*this);
    BaseViews.assign(1, sk::Ref<sk::Renderer>(renderers.empty() ? nullptr : renderers.front()));
  }
  // Their visibility is read every half second, headless too.
  for (const sk::Ref<sk::Renderer>& view : BaseViews)
    if (view) view->WatchVisibility();
  if (!RB_) sk::Log::Error("[{0}] VehicleController without Rigidbody", GetGameObject().Name);
  if (RB_ && COM)
    RB_->SetCenterOfMass(COM->LocalPosition());
  else if (!COM)
    sk::Log::Error("[{0}] VehicleController without COM", GetGameObject().Name);
  MeasureBounds();
}

void VehicleController::MeasureBounds() {
  // Measured in the vehicle's own frame: unrotated for a moment, so the box fits the vehicle
  // and not its diagonal.
  sk::Transform& transform = GetTransform();
  const sk::Quat rotation = transform.Rotation();
  transform.SetRotation(sk::VecMath::Identity);
  const std::vector<sk::MeshRenderer*> renderers = ActiveBelow<sk::MeshRenderer>(*this);
  if (renderers.empty()) {
    sk::Log::Error("[{0}] VehicleController without a MeshRenderer to measure", GetGameObject().Name);
    bounds_ = sk::Bounds();
  } else {
    sk::Bounds world = renderers.front()->Bounds();
    for (const sk::MeshRenderer* renderer : renderers) world.Encapsulate(renderer->Bounds());
    bounds_ = sk::Bounds(transform.InverseTransformPoint(world.Center), world.Size());
  }
  const sk::Vec3 size = bounds_.Size();
  size_ = std::max(size.x, std::max(size.y, size.z));
  transform.SetRotation(rotation);
}

bool VehicleController::BaseViewsAreVisible() const {
  for (const sk::Ref<sk::Renderer>& view : BaseViews)
    if (view && view->IsVisible()) return true;
  return false;
}

void VehicleController::FixedUpdate() {
  if (!RB_) return;
  const sk::Vec3 velocity = RB_->Velocity();
  currentSpeed_ = glm::length(velocity);
  const sk::Vec3 flatVelocity(velocity.x, 0.0f, velocity.z);
  const sk::Vec3 forward = GetTransform().Forward();
  const sk::Vec3 flatForward(forward.x, 0.0f, forward.z);
  // Standing still (or pointing straight up or down) there is no drift to speak of.
  if (glm::dot(flatVelocity, flatVelocity) < 1e-8f || glm::dot(flatForward, flatForward) < 1e-8f)
    velocityAngle_ = 0.0f;
  else
    velocityAngle_ = sk::VecMath::SignedAngle(flatForward, flatVelocity, sk::VecMath::Up);
}

float VehicleController::SpeedInHour() const {
  const ::GameSettings* settings = B::GameSettings();
  return settings ? settings->SpeedInHour(currentSpeed_) : currentSpeed_ * C::KPHMult;
}

int VehicleController::VehicleDirection() const {
  if (currentSpeed_ < 1.0f) return 0;
  return std::fabs(velocityAngle_) < 90.0f ? 1 : -1;
}

bool VehicleController::VehicleIsGrounded() const {
  for (const sk::Ref<Wheel>& wheel : Wheels)
    if (wheel && wheel->IsGrounded()) return true;
  return false;
}

bool VehicleController::VehicleIsVisible() {
  const float now = sk::Engine::Clock().GameTime();
  if (now - LastCheckVisibleTime_ > 0.5f) {
    _VehicleIsVisible = BaseViewsAreVisible();
    LastCheckVisibleTime_ = now;
  }
  return _VehicleIsVisible;
}

void VehicleController::ResetVehicle() {
  sk::Transform& transform = GetTransform();
  if (RB_) {
    RB_->SetVelocity(sk::Vec3(0.0f));
    RB_->SetAngularVelocity(sk::Vec3(0.0f));
  }
  // The compass heading: where the nose points, laid flat. A vehicle standing on its nose or
  // its tail faces where its roof (or its floor) does.
  const sk::Quat rotation = transform.Rotation();
  const sk::Vec3 forward = rotation * sk::VecMath::Forward;
  sk::Vec3 heading(forward.x, 0.0f, forward.z);
  if (glm::dot(heading, heading) < 1e-6f) {
    const sk::Vec3 up = rotation * sk::VecMath::Up;
    heading = forward.y > 0.0f ? sk::Vec3(-up.x, 0.0f, -up.z) : sk::Vec3(up.x, 0.0f, up.z);
  }
  const float yaw = glm::dot(heading, heading) < 1e-12f ? 0.0f : glm::degrees(std::atan2(heading.x, heading.z));
  transform.SetPositionAndRotation(transform.Position() + sk::VecMath::Up * 2.0f,
                                   sk::VecMath::AngleAxis(yaw, sk::VecMath::Up));
  ActionExtentions::SafeInvoke(ResetVehicleAction);
}

void VehicleController::OnCollisionEnter(const sk::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionAction, *this, collision);
}

void VehicleController::OnCollisionStay(const sk::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionStayAction, *this, collision);
}

void VehicleController::OnTriggerEnter(sk::Collider&) {}

void VehicleController::OnTriggerExit(sk::Collider&) {}
