#pragma once
// Where a camera is and what it sees, in the engine's frame (y up, z forward, x right).
// This is the one place the engine's frame turns into OpenGL's clip space: the view matrix
// keeps z forward and the projection maps +z depth to OpenGL's -1..1 range.
#include "engine/core/Types.h"

namespace sk {

struct CameraView {
  Vec3 Position{0.0f};
  Quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along Rotation × (0, 0, 1)
  float FieldOfView = 60.0f;              // vertical, degrees
  float NearClip = 0.3f;
  float FarClip = 1000.0f;

  Vec3 Forward() const;
  Vec3 Up() const;
  Vec3 Right() const;

  Mat4 ViewMatrix() const;
  // aspect = width / height. The field of view is clamped to (0, 179.9] degrees.
  Mat4 ProjectionMatrix(float aspect) const;
  Mat4 ProjectionMatrix(float aspect, float fieldOfView) const;
  Mat4 ViewProjection(float aspect) const { return ProjectionMatrix(aspect) * ViewMatrix(); }

  // A world point in screen pixels (x right, y down from the top) and its distance in front
  // of the camera (z, negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;
  // The ray from the camera through a screen pixel (y down), as a unit direction.
  Vec3 ScreenPointToDirection(Vec2 pixel, Vec2 screenSize) const;
};

}  // namespace sk
