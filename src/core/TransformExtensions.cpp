/*
 * Edits single coordinates of transforms and UI rectangles, walks parent links and turns objects
 * about a point. The coordinate setters read the whole position, change one component and write it
 * back through the transform. They keep no state, so two calls in a row simply build on each
 * other's result.
 */
#include "core/TransformExtensions.h"

void TransformExtensions::SetGlobalX(sk::Transform& tr, float x) {
  sk::Vec3 position = tr.Position();
  position.x = x;
  tr.SetPosition(position);
}

void TransformExtensions::SetGlobalY(sk::Transform& tr, float y) {
  sk::Vec3 position = tr.Position();
  position.y = y;
  tr.SetPosition(position);
}

void TransformExtensions::SetGlobalZ(sk::Transform& tr, float z) {
  sk::Vec3 position = tr.Position();
  position.z = z;
  tr.SetPosition(position);
}

void TransformExtensions::SetLocalX(sk::Transform& tr, float x) {
  sk::Vec3 position = tr.LocalPosition();
  position.x = x;
  tr.SetLocalPosition(position);
}

void TransformExtensions::SetLocalY(sk::Transform& tr, float y) {
  sk::Vec3 position = tr.LocalPosition();
  position.y = y;
  tr.SetLocalPosition(position);
}

void TransformExtensions::SetLocalZ(sk::Transform& tr, float z) {
  sk::Vec3 position = tr.LocalPosition();
  position.z = z;
  tr.SetLocalPosition(position);
}

void TransformExtensions::SetAnchoredX(sk::RectTransform& tr, float x) { tr.AnchoredPosition.x = x; }

void TransformExtensions::SetAnchoredY(sk::RectTransform& tr, float y) { tr.AnchoredPosition.y = y; }

// Depth goes through the 3D accessors, while x and y are written straight into the 2D anchored
// position.
void TransformExtensions::SetAnchoredZ(sk::RectTransform& tr, float z) {
  sk::Vec3 position = tr.AnchoredPosition3D();
  position.z = z;
  tr.SetAnchoredPosition3D(position);
}

bool TransformExtensions::CheckParent(const sk::Transform* tr, const sk::Transform* parent) {
  if (!tr || !parent) return false;
  for (const sk::Transform* ancestor = tr->Parent(); ancestor; ancestor = ancestor->Parent())
    if (ancestor == parent) return true;
  return false;
}

void TransformExtensions::RotateAround(sk::Transform& tr, const sk::Vec3& point, const sk::Vec3& axis, float degrees) {
  // A zero axis has no direction and normalizing it would divide by zero, so tr stays as it is.
  if (glm::dot(axis, axis) <= 0.0f) return;
  const sk::Quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Both arguments are computed from the old pose before either is written. With the point at the
  // origin, the y axis and 90 degrees, position (1, 0, 0) becomes (0, 0, -1).
  tr.SetPositionAndRotation(point + turn * (tr.Position() - point), glm::normalize(turn * tr.Rotation()));
}
