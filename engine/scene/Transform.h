#pragma once
// Transform: position, rotation and scale of an object relative to its parent, and the
// hierarchy. Every object has exactly one, created with it. World values are cached and
// recomputed when the transform or one of its ancestors changes.
#include <string_view>
#include <vector>

#include "engine/core/Types.h"
#include "engine/scene/Component.h"

namespace sk {

class Transform : public Component {
 public:
  // World space.
  Vec3 Position() const;
  void SetPosition(const Vec3& position);
  Quat Rotation() const;
  void SetRotation(const Quat& rotation);
  void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
  Vec3 EulerAngles() const;  // degrees, each in [0, 360)
  void SetEulerAngles(const Vec3& degrees);
  Vec3 LossyScale() const;

  // Relative to the parent.
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& position);
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& rotation);
  Vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& scale);

  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;
  void SetForward(const Vec3& forward);

  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& point) const;
  Vec3 InverseTransformPoint(const Vec3& point) const;
  Vec3 TransformDirection(const Vec3& direction) const;  // rotation only
  Vec3 InverseTransformDirection(const Vec3& direction) const;
  Vec3 TransformVector(const Vec3& vector) const;  // rotation and scale
  Vec3 InverseTransformVector(const Vec3& vector) const;

  void Translate(const Vec3& offset, bool worldSpace = false);
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));

  // Hierarchy. Child order is kept and meaningful.
  Transform* Parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  size_t ChildCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const { return children_.at(index); }
  const std::vector<Transform*>& Children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // A descendant by a path of names relative to this transform ("Body/Wheel_FL").
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too

  // Changes every time the world pose of this transform changes; physics uses it to tell
  // moves made by game code from its own. Each change adds one, so a count never comes back.
  // It is this transform's own changes plus those of its ancestors: a moving parent marks only
  // the part of its subtree that was read since its last move, not every descendant.
  uint64_t ChangeCount() const;

 private:
  friend class GameObject;
  friend class Scene;
  void MarkChanged();
  // A parent's pose changed: the cached world values of this subtree are stale. Stops where a
  // transform is stale already (all below it are too: nothing below was read since).
  void MarkWorldStale();
  void UpdateWorld() const;
  void UpdateRotation() const;

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t changeCount_ = 0;  // own changes; wraps round freely (see SetParent)
  mutable bool worldDirty_ = true;
  // The local pose as a matrix, rebuilt only when the local pose itself changed (a moving
  // parent leaves it as it is).
  mutable bool localDirty_ = true;
  mutable Mat4 localMatrix_{1.0f};
  mutable Mat4 localToWorld_{1.0f};
  // The world rotation and the inverse world matrix, each made when first asked for after a
  // change (most moved objects are only drawn, which needs neither).
  mutable bool rotationDirty_ = true;
  mutable bool inverseDirty_ = true;
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Mat4 worldToLocal_{1.0f};
};

}  // namespace sk
