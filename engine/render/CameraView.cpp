/*
 * Builds the view and projection matrices from a camera's pose and lens, and converts between
 * world points and screen pixels. WorldToScreenPoint goes through both matrices, while
 * ScreenPointToDirection undoes the projection by hand with the same field of view clamp.
 */
#include "engine/render/CameraView.h"

#include <algorithm>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace sk {

Vec3 CameraView::Forward() const { return Rotation * Vec3(0.0f, 0.0f, 1.0f); }
Vec3 CameraView::Up() const { return Rotation * Vec3(0.0f, 1.0f, 0.0f); }
Vec3 CameraView::Right() const { return Rotation * Vec3(1.0f, 0.0f, 0.0f); }

Mat4 CameraView::ViewMatrix() const {
  // Inverse of the camera's pose: camera space has x right, y up, z forward.
  Mat4 rotation = glm::mat4_cast(glm::conjugate(glm::normalize(Rotation)));
  // translate multiplies on the right, so a point is first moved by -Position and then turned.
  return glm::translate(rotation, -Position);
}

Mat4 CameraView::ProjectionMatrix(float aspect) const { return ProjectionMatrix(aspect, FieldOfView); }

Mat4 CameraView::ProjectionMatrix(float aspect, float fieldOfView) const {
  float fov = std::clamp(fieldOfView, 0.01f, 179.9f);
  float nearClip = std::max(NearClip, 1e-4f);
  // Keeps far beyond near, so the projection never divides by zero: near 0.3 with far 0.1 gives
  // far 0.3003.
  float farClip = std::max(FarClip, nearClip * 1.001f);
  return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-4f), nearClip, farClip);
}

Vec3 CameraView::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const {
  float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  Vec4 clip = ViewProjection(aspect) * Vec4(world, 1.0f);
  float depth = glm::dot(world - Position, Forward());
  // clip.w is the view depth; near zero the point lies in the camera's own plane and has no pixel.
  if (std::abs(clip.w) < 1e-8f) return Vec3(0.0f, 0.0f, depth);
  Vec2 ndc = Vec2(clip) / clip.w;
  return Vec3((ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y, depth);
}

Vec3 CameraView::ScreenPointToDirection(Vec2 pixel, Vec2 screenSize) const {
  float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  // Half the view's height at distance 1: about 0.577 for 60 degrees.
  float tanHalf = std::tan(glm::radians(std::clamp(FieldOfView, 0.01f, 179.9f)) * 0.5f);
  float x = (pixel.x / std::max(screenSize.x, 1.0f) * 2.0f - 1.0f) * tanHalf * aspect;
  float y = (1.0f - pixel.y / std::max(screenSize.y, 1.0f) * 2.0f) * tanHalf;
  return glm::normalize(Rotation * Vec3(x, y, 1.0f));
}

}  // namespace sk
