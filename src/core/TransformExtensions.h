#pragma once
// Transform helpers of the game.
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

class TransformExtensions {
 public:
  // Replace one coordinate of the world position, keeping the other two.
  static void SetGlobalX(sk::Transform& tr, float x);
  static void SetGlobalY(sk::Transform& tr, float y);
  static void SetGlobalZ(sk::Transform& tr, float z);
  // The same on the position relative to the parent.
  static void SetLocalX(sk::Transform& tr, float x);
  static void SetLocalY(sk::Transform& tr, float y);
  static void SetLocalZ(sk::Transform& tr, float z);
  // Replace one coordinate of a UI rectangle's anchored position (x or y of the 2D one, z of
  // the 3D one), keeping the others.
  static void SetAnchoredX(sk::RectTransform& tr, float x);
  static void SetAnchoredY(sk::RectTransform& tr, float y);
  static void SetAnchoredZ(sk::RectTransform& tr, float z);
  // Turns tr by degrees about an axis (world space) through a world point: its position
  // circles the point and its rotation turns with it, so an object looking at the point keeps
  // looking at it.
  static void RotateAround(sk::Transform& tr, const sk::Vec3& point, const sk::Vec3& axis, float degrees);
  // True when parent is a strict ancestor of tr: its parent, the parent's parent and so on up
  // to the root. tr itself does not count; null on either side gives false.
  static bool CheckParent(const sk::Transform* tr, const sk::Transform* parent);
};
