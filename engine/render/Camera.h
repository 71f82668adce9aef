#pragma once
// A camera drawing the scene from its object's pose (looking along the object's forward, +z).
// Enabled cameras draw in order of Depth. Before drawing, the components on the camera's
// object hear OnPreCull and then OnPreRender: the field of view at OnPreCull's end is used
// for culling, the one at OnPreRender's end for drawing (a bent world culls with a wide view).
#include <cstdint>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderEnumNames.h"
#include "engine/render/device/FrameSettings.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Camera : public Component {
 public:
  float FieldOfView = 60.0f;  // vertical, degrees
  float NearClipPlane = 0.3f;
  float FarClipPlane = 1000.0f;
  ClearMode ClearFlags = ClearMode::Sky;
  sk::Color BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  // SolidColor clears to it
  uint32_t CullingMask = 0xFFFFFFFFu;                    // bit i set: layer i is drawn (all by default)
  float Depth = 0.0f;                                    // lower draws first

  // The enabled camera of the object tagged "MainCamera", else the first enabled camera;
  // null when there is none.
  static Camera* Main();
  // Every enabled camera, in drawing order.
  static std::vector<Camera*> AllCameras();

  // The view as the device takes it, from the object's world pose.
  CameraView View() const;
  // The surface it draws on, pixels (the render system's, else 1280×720).
  Vec2 ScreenSize() const;
  float Aspect() const;
  // The ray from the camera through a screen pixel (x right, y down from the top).
  Ray ScreenToWorldRay(Vec2 pixel) const;
  // A world point as a screen pixel (y down) and its depth in front of the camera (z,
  // negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The world point at a screen pixel and a depth in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 pixelAndDepth) const;

  // The culling and drawing hooks of the object's components (the render system calls them).
  void CallPreCull();
  void CallPreRender();

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<Camera>& r);
};

}  // namespace sk
