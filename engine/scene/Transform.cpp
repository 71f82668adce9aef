/*
 * Keeps an object's local pose and works out its world pose by composing it with the parent's.
 * Pose setters write local values, and MarkChanged then flags the cached world values as stale
 * here and, through MarkWorldStale, below; nothing is recomputed until a getter asks.
 * LocalToWorld, Rotation and WorldToLocal each refresh their own cache, climbing parent_ as far as
 * stale values reach. World-space setters first turn their argument into a local value with the
 * parent's inverse.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/VecMath.h"
#include "engine/scene/Reflect.h"

namespace sk {

// Registered so data can name it ({"type": "Transform"} entries, references to transforms);
// its pose is read from an object's own keys, not from fields.
SK_REGISTER_TYPE(Transform);

namespace {

// a * b for two poses (matrices whose last row is 0 0 0 1), leaving out the products with
// those zeros: the same values as the full product at about half its cost.
Mat4 PoseProduct(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int col = 0; col < 3; ++col) {
    out[col] = a[0] * b[col][0] + a[1] * b[col][1] + a[2] * b[col][2];
    out[col].w = 0.0f;
  }
  // The last column of b has w = 1, so a[3] is added whole, which also carries the final 1 over.
  // With a scaling by 2 and moving 5 along x, a b placed at x = 1 lands at 2 * 1 + 5 = 7.
  out[3] = a[0] * b[3][0] + a[1] * b[3][1] + a[2] * b[3][2] + a[3];
  return out;
}

}  // namespace

void Transform::UpdateWorld() const {
  if (!worldDirty_) return;
  if (localDirty_) {
    localMatrix_ = VecMath::TRS(localPosition_, localRotation_, localScale_);
    localDirty_ = false;
  }
  // The parent refreshes its own matrix first, so one read can climb several levels and fill the
  // caches on the way.
  localToWorld_ = parent_ ? PoseProduct(parent_->LocalToWorld(), localMatrix_) : localMatrix_;
  worldDirty_ = false;
}

void Transform::UpdateRotation() const {
  if (!rotationDirty_) return;
  // Composed from rotations alone, because the matrix has scale mixed into its axes. Normalizing
  // stops rounding errors from growing down a deep chain.
  worldRotation_ = parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
  rotationDirty_ = false;
}

// localDirty_ is left to the caller, which must set it after writing a local value, or UpdateWorld
// would reuse the old localMatrix_.
void Transform::MarkChanged() {
  ++changeCount_;
  worldDirty_ = true;
  rotationDirty_ = true;
  inverseDirty_ = true;
  for (Transform* child : children_) child->MarkWorldStale();
}

// A world value is only ever worked out after its parent's, so a transform whose values are
// all stale has a subtree whose values are all stale too: marking can stop there.
void Transform::MarkWorldStale() {
  // All three flags are needed to stop: if only the rotation was read since the last move, a child
  // may hold a fresh rotation too and has to be reached.
  if (worldDirty_ && rotationDirty_ && inverseDirty_) return;
  worldDirty_ = true;
  rotationDirty_ = true;
  inverseDirty_ = true;
  for (Transform* child : children_) child->MarkWorldStale();
}

uint64_t Transform::ChangeCount() const {
  uint64_t count = changeCount_;
  for (const Transform* t = parent_; t; t = t->parent_) count += t->changeCount_;
  return count;
}

const Mat4& Transform::LocalToWorld() const {
  UpdateWorld();
  return localToWorld_;
}

Mat4 Transform::WorldToLocal() const {
  if (inverseDirty_) {
    worldToLocal_ = glm::inverse(LocalToWorld());
    inverseDirty_ = false;
  }
  return worldToLocal_;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

void Transform::SetPosition(const Vec3& position) {
  // The local value is in the parent's scaled units: under an unrotated parent at x = 10 with
  // scale 2, world x = 14 is stored as 2.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

Quat Transform::Rotation() const {
  UpdateRotation();
  return worldRotation_;
}

void Transform::SetRotation(const Quat& rotation) {
  // World is parent * local, so local is inverse(parent) * world; the order matters, as quaternion
  // products do not commute.
  SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * rotation) : rotation);
}

// Both fields are written before a single MarkChanged, so the pair counts as one change and the
// subtree is marked once.
void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * rotation) : glm::normalize(rotation);
  localDirty_ = true;
  MarkChanged();
}

Vec3 Transform::EulerAngles() const { return VecMath::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(VecMath::Euler(degrees)); }

// Multiplies the scales component by component and ignores the rotations between levels, so it is
// exact only where those do not mix the axes.
Vec3 Transform::LossyScale() const {
  Vec3 scale = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) scale *= t->localScale_;
  return scale;
}

void Transform::SetLocalPosition(const Vec3& position) {
  localPosition_ = position;
  localDirty_ = true;
  MarkChanged();
}

void Transform::SetLocalRotation(const Quat& rotation) {
  localRotation_ = glm::normalize(rotation);
  localDirty_ = true;
  MarkChanged();
}

Vec3 Transform::LocalEulerAngles() const { return VecMath::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(VecMath::Euler(degrees)); }

void Transform::SetLocalScale(const Vec3& scale) {
  localScale_ = scale;
  localDirty_ = true;
  MarkChanged();
}

Vec3 Transform::Forward() const { return Rotation() * Vec3(0, 0, 1); }
Vec3 Transform::Right() const { return Rotation() * Vec3(1, 0, 0); }
Vec3 Transform::Up() const { return Rotation() * Vec3(0, 1, 0); }
void Transform::SetForward(const Vec3& forward) { SetRotation(VecMath::LookRotation(forward)); }

// w = 1 lets the matrix add its translation; the vector versions below pass w = 0, which drops it.
Vec3 Transform::TransformPoint(const Vec3& point) const { return Vec3(LocalToWorld() * Vec4(point, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& point) const { return Vec3(WorldToLocal() * Vec4(point, 1.0f)); }
Vec3 Transform::TransformDirection(const Vec3& direction) const { return Rotation() * direction; }
Vec3 Transform::InverseTransformDirection(const Vec3& direction) const { return glm::inverse(Rotation()) * direction; }
Vec3 Transform::TransformVector(const Vec3& vector) const { return Vec3(LocalToWorld() * Vec4(vector, 0.0f)); }
Vec3 Transform::InverseTransformVector(const Vec3& vector) const { return Vec3(WorldToLocal() * Vec4(vector, 0.0f)); }

void Transform::Translate(const Vec3& offset, bool worldSpace) {
  // A local offset is turned but not scaled, so its length is in world units either way.
  SetPosition(Position() + (worldSpace ? offset : TransformDirection(offset)));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
  Quat delta = VecMath::Euler(eulerDegrees);
  // A delta on the left turns about the world axes, one on the right about the transform's own.
  if (worldSpace)
    SetRotation(delta * Rotation());
  else
    SetLocalRotation(localRotation_ * delta);
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
  Vec3 direction = worldPoint - Position();
  if (glm::dot(direction, direction) > 0.0f) SetRotation(VecMath::LookRotation(direction, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // Taken before the relink, while the old chain can still give the world pose.
  Vec3 position = Position();
  Quat rotation = Rotation();
  Vec3 scale = LossyScale();
  // Example for the correction below: an own count of 3 under a root at 5 makes 8. Under a new
  // root at 10 the sum reads 13, so 8 - 13 is added; the own count wraps, the sum is 8 again, and
  // MarkChanged makes it 9.
  const uint64_t countBefore = ChangeCount();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  // The new ancestors bring their own changes; the count goes on from where it was (the
  // MarkChanged below adds the one of this move), for this transform and all below it.
  changeCount_ += countBefore - ChangeCount();
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * rotation) : rotation;
    Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3(1.0f);
    localScale_ = scale / parentScale;
  }
  localDirty_ = true;
  MarkChanged();
  GameObject& object = GetGameObject();
  // An object lives in its parent's scene: it goes when that scene goes, and stays with it.
  if (parent_) {
    Scene* target = parent_->GetGameObject().scene_;
    if (target && object.scene_ && object.scene_ != target) object.MoveTreeTo(target);
  }
  object.UpdateActiveInHierarchy(parent_ ? parent_->GetGameObject().ActiveInHierarchy() : true);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Taken out first, so index counts places among the other siblings: with children a, b, c,
  // moving a to 2 gives b, c, a, and larger values are clamped to that.
  std::erase(siblings, this);
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

// An empty path gives this transform itself, ".." at a root gives null, and empty parts are
// skipped, so "a//b" reads as "a/b". Among siblings of the same name the first one not destroyed
// is taken, with no going back to try another.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    if (name == "..") {
      next = current->parent_;
    } else {
      for (Transform* child : current->children_)
        if (!child->GetGameObject().IsDestroyed() && child->GetGameObject().Name == name) {
          next = child;
          break;
        }
    }
    current = next;
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

}  // namespace sk
