/*
 * Registers cameras with the current RenderSystem while they are enabled, lists them, converts
 * between screen and world, and passes the cull and render callbacks on to the components beside
 * the camera. The conversions go through a CameraView built afresh from the transform and lens
 * fields at each call, so they follow changes to either at once. Without a RenderSystem, lookups
 * search the scene's objects and the screen size takes a fixed default.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(Camera);

void Camera::Reflect(Reflector<Camera>& r) {
  r.Field("FieldOfView", &Camera::FieldOfView, sk::Range(1, 179));
  r.Field("NearClipPlane", &Camera::NearClipPlane, sk::Positive().UpTo(1e4));
  r.Field("FarClipPlane", &Camera::FarClipPlane, sk::Positive().UpTo(1e7));
  r.Field("ClearFlags", &Camera::ClearFlags);
  r.Field("BackgroundColor", &Camera::BackgroundColor);
  r.Field("CullingMask", &Camera::CullingMask);
  r.Field("Depth", &Camera::Depth);
}

void Camera::OnEnable() {
  if (auto* system = RenderSystem::Current()) system->Register(this);
}

void Camera::OnDisable() {
  if (auto* system = RenderSystem::Current()) system->Unregister(this);
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> cameras;
  if (auto* system = RenderSystem::Current()) {
    cameras = system->Cameras();
  } else if (Engine::Exists()) {
    for (Camera* camera : GameObject::FindObjectsOfType<Camera>())
      if (camera->IsActiveAndEnabled()) cameras.push_back(camera);
  }
  // Lower Depth comes first; equal depths fall back to creation order, so the result does not
  // depend on how the cameras were gathered.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    if (a->Depth != b->Depth) return a->Depth < b->Depth;
    return a->CreationOrder() < b->CreationOrder();
  });
  return cameras;
}

// The first camera tagged MainCamera wins, else the first one gathered, and null when there is
// none. Depth plays no part, as this list is not sorted.
Camera* Camera::Main() {
  std::vector<Camera*> cameras;
  if (auto* system = RenderSystem::Current()) {
    cameras = system->Cameras();
  } else if (Engine::Exists()) {
    for (Camera* camera : GameObject::FindObjectsOfType<Camera>())
      if (camera->IsActiveAndEnabled()) cameras.push_back(camera);
  }
  for (Camera* camera : cameras)
    if (camera->GetGameObject().CompareTag("MainCamera")) return camera;
  return cameras.empty() ? nullptr : cameras.front();
}

CameraView Camera::View() const {
  const Transform& transform = GetTransform();
  CameraView view;
  view.Position = transform.Position();
  view.Rotation = transform.Rotation();
  view.FieldOfView = FieldOfView;
  view.NearClip = NearClipPlane;
  view.FarClip = FarClipPlane;
  return view;
}

Vec2 Camera::ScreenSize() const {
  if (auto* system = RenderSystem::Current()) return system->ScreenSize();
  return Vec2(1280.0f, 720.0f);
}

float Camera::Aspect() const {
  Vec2 size = ScreenSize();
  // A screen of no height, which would divide by zero, counts as square.
  return size.y > 0.0f ? size.x / size.y : 1.0f;
}

Ray Camera::ScreenToWorldRay(Vec2 pixel) const {
  CameraView view = View();
  Vec3 direction = view.ScreenPointToDirection(pixel, ScreenSize());
  // From the near plane, as a picking ray should start.
  float along = glm::dot(direction, view.Forward());
  // Dividing by the cosine to the view axis puts the origin on the near plane rather than at a
  // fixed distance: at 60 degrees off axis and a near plane of 0.3 it moves 0.3 / 0.5 = 0.6 along
  // the ray. A direction nearly square to the axis, or behind it, starts at the camera itself.
  Vec3 origin = view.Position + direction * (along > 1e-6f ? NearClipPlane / along : 0.0f);
  return Ray{origin, direction};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return View().WorldToScreenPoint(world, ScreenSize()); }

// z is the depth along the view axis, not the distance from the camera, so pixels sharing one z
// land on a plane parallel to the near plane.
Vec3 Camera::ScreenToWorldPoint(Vec3 pixelAndDepth) const {
  CameraView view = View();
  Vec3 direction = view.ScreenPointToDirection(Vec2(pixelAndDepth), ScreenSize());
  float along = glm::dot(direction, view.Forward());
  return view.Position + direction * (along > 1e-6f ? pixelAndDepth.z / along : 0.0f);
}

void Camera::CallPreCull() {
  // The calls run over a copy of the list, since a callback may add or remove components and upset
  // a loop over the live one. Each entry is tested just before its call, and components added
  // meanwhile wait for the next round.
  std::vector<Ref<Component>> components;
  for (const auto& component : GetGameObject().Components()) components.emplace_back(component.get());
  for (auto& component : components)
    if (component && component->IsActiveAndEnabled()) component->OnPreCull();
}

void Camera::CallPreRender() {
  // Copied for the same reason as in CallPreCull.
  std::vector<Ref<Component>> components;
  for (const auto& component : GetGameObject().Components()) components.emplace_back(component.get());
  for (auto& component : components)
    if (component && component->IsActiveAndEnabled()) component->OnPreRender();
}

}  // namespace sk
