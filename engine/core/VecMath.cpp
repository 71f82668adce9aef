#include "engine/core/VecMath.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Mathf.h"

namespace sk {

namespace {

// Below this cosine of the pitch, yaw and roll can no longer be told apart reliably.
constexpr float GimbalCosine = 1e-4f;

float WrapDegrees(float radians) {
  return Mathf::Repeat(radians * Mathf::Rad2Deg, 360.0f) + 0.0f;  // + 0 turns −0 into 0
}

}  // namespace

// --- rotations -------------------------------------------------------------------------------

Quat VecMath::Euler(float x, float y, float z) {
  return AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward);
}

Quat VecMath::Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vec3 VecMath::EulerAngles(const Quat& q) {
  // With R = Ry(y) Rx(x) Rz(z): forward = (cos x sin y, −sin x, cos x cos y),
  // right.y = sin z cos x and up.y = cos z cos x.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const Vec3& right = m[0];
  const Vec3& up = m[1];
  const Vec3& forward = m[2];
  float cosX = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  float x = std::atan2(-forward.y, cosX);
  float y;
  float z;
  if (cosX > GimbalCosine) {
    y = std::atan2(forward.x, forward.z);
    z = std::atan2(right.y, up.y);
  } else {
    // Pitched straight up or down: R = Ry(y') Rx(±90°) with roll 0, so right = (cos y', 0,
    // −sin y').
    y = std::atan2(-right.z, right.x);
    z = 0.0f;
  }
  return Vec3(WrapDegrees(x), WrapDegrees(y), WrapDegrees(z));
}

Quat VecMath::AngleAxis(float degrees, const Vec3& axis) {
  float length = glm::length(axis);
  if (!(length > 0.0f)) return Identity;
  return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / length);
}

Vec3 VecMath::Rotate(const Quat& q, const Vec3& v) { return q * v; }

Quat VecMath::LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = Normalize(forward);
  if (f == Zero) return Identity;
  Vec3 right = Cross(Normalize(up), f);
  float rightLength = glm::length(right);
  if (rightLength < 1e-6f) return FromToRotation(Forward, f);
  right /= rightLength;
  Vec3 trueUp = Cross(f, right);
  return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

Quat VecMath::FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = Normalize(from);
  Vec3 b = Normalize(to);
  if (a == Zero || b == Zero) return Identity;
  float d = Dot(a, b);
  if (d < -0.999999f) {
    Vec3 axis = Cross(Right, a);
    if (SqrMagnitude(axis) < 1e-6f) axis = Cross(Up, a);
    return AngleAxis(180.0f, axis);
  }
  // Half-way quaternion: (1 + cos θ, sin θ · axis) normalised is (cos θ/2, sin θ/2 · axis).
  Vec3 c = Cross(a, b);
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat VecMath::Inverse(const Quat& q) { return glm::inverse(q); }

float VecMath::Dot(const Quat& a, const Quat& b) { return glm::dot(a, b); }

float VecMath::Angle(const Quat& a, const Quat& b) {
  // The half-angle from the turn between them; atan2 keeps small angles precise where
  // acos of a dot product near 1 would not.
  Quat delta = glm::inverse(a) * b;
  float s = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  return 2.0f * std::atan2(s, std::fabs(delta.w)) * Mathf::Rad2Deg;
}

Quat VecMath::RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat VecMath::Nlerp(const Quat& a, const Quat& b, float t) {
  t = Mathf::Clamp01(t);
  Quat target = Dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(a * (1.0f - t) + target * t);
}

Quat VecMath::Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quat VecMath::SlerpUnclamped(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, t)); }

bool VecMath::Approximately(const Quat& a, const Quat& b) { return std::fabs(Dot(a, b)) > 0.999999f; }

// --- vectors ---------------------------------------------------------------------------------

float VecMath::Dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }

Vec3 VecMath::Cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); }

float VecMath::Magnitude(const Vec3& v) { return std::sqrt(Dot(v, v)); }

float VecMath::SqrMagnitude(const Vec3& v) { return Dot(v, v); }

float VecMath::Distance(const Vec3& a, const Vec3& b) { return Magnitude(b - a); }

Vec3 VecMath::Normalize(const Vec3& v) {
  float length = Magnitude(v);
  return length > 1e-5f ? v / length : Zero;
}

Vec3 VecMath::ClampMagnitude(const Vec3& v, float maxLength) {
  maxLength = std::max(0.0f, maxLength);
  float sqr = SqrMagnitude(v);
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

Vec3 VecMath::Project(const Vec3& v, const Vec3& onNormal) {
  float sqr = SqrMagnitude(onNormal);
  if (sqr < 1e-15f) return Zero;
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vec3 VecMath::ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - Project(v, planeNormal); }

float VecMath::Angle(const Vec3& from, const Vec3& to) {
  if (SqrMagnitude(from) * SqrMagnitude(to) < 1e-30f) return 0.0f;
  return std::atan2(Magnitude(Cross(from, to)), Dot(from, to)) * Mathf::Rad2Deg;
}

float VecMath::SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vec3 VecMath::MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  Vec3 delta = target - current;
  float sqr = SqrMagnitude(delta);
  if (sqr == 0.0f || (maxDistance >= 0.0f && sqr <= maxDistance * maxDistance)) return target;
  return current + delta * (maxDistance / std::sqrt(sqr));
}

Vec3 VecMath::Lerp(const Vec3& a, const Vec3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vec3 VecMath::LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

bool VecMath::Approximately(const Vec3& a, const Vec3& b) { return SqrMagnitude(a - b) < 9.99999944e-11f; }

// --- poses -----------------------------------------------------------------------------------

Mat4 VecMath::TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  // translate * rotate * scale written out: the rotation's columns scaled, the position as
  // the last column (the same values the three matrix products give, without them).
  Mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

Vec3 VecMath::TransformPoint(const Vec3& position, const Quat& rotation, const Vec3& scale, const Vec3& point) {
  return position + rotation * (scale * point);
}

Vec3 VecMath::InverseTransformPoint(const Vec3& position, const Quat& rotation, const Vec3& scale, const Vec3& point) {
  Vec3 local = glm::inverse(rotation) * (point - position);
  for (int i = 0; i < 3; ++i) local[i] = scale[i] != 0.0f ? local[i] / scale[i] : 0.0f;
  return local;
}

}  // namespace sk
