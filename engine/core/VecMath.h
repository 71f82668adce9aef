#pragma once
// Vectors and rotations under the engine's conventions.
//
// Axes: x right, y up, z forward. That frame is left-handed, and rotations follow the left-hand
// rule: with the thumb along the axis, a positive angle turns the way the fingers curl, which is
// clockwise when seen from the tip of the axis. Concretely:
//   - a positive turn about +y (yaw) takes forward (+z) towards right (+x);
//   - a positive turn about +x (pitch) tilts forward (+z) downwards (towards −y);
//   - a positive turn about +z (roll) takes right (+x) towards up (+y), and up towards left.
// These are exactly the component formulas of the ordinary quaternion and rotation-matrix maths
// (R_y(θ)·(0,0,1) = (sin θ, 0, cos θ), R_x(θ)·(0,0,1) = (0, −sin θ, cos θ), ...), so glm's
// quaternions are used as they are with no sign changes; only the picture is mirrored. The same
// holds for Cross: Cross(Right, Up) = Forward.
//
// Euler angles (x, y, z) in degrees mean: roll z about forward first, then pitch x about right,
// then yaw y about up, i.e. Euler(x, y, z) = AngleAxis(y, Up) * AngleAxis(x, Right) *
// AngleAxis(z, Forward). Read back, each angle lies in [0, 360).
#include "engine/core/Types.h"

namespace sk {

class VecMath {
 public:
  static constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
  static constexpr Vec3 Back{0.0f, 0.0f, -1.0f};
  static constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
  static constexpr Vec3 Down{0.0f, -1.0f, 0.0f};
  static constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
  static constexpr Vec3 Left{-1.0f, 0.0f, 0.0f};
  static constexpr Vec3 Zero{0.0f, 0.0f, 0.0f};
  static constexpr Vec3 One{1.0f, 1.0f, 1.0f};
  static constexpr Quat Identity{1.0f, 0.0f, 0.0f, 0.0f};

  // --- rotations -----------------------------------------------------------------------------
  static Quat Euler(float x, float y, float z);
  static Quat Euler(const Vec3& degrees);
  // The Euler angles of q, each in [0, 360). At a pitch of ±90° yaw and roll turn about the same
  // axis; the whole turn is then given to yaw and roll reads 0.
  static Vec3 EulerAngles(const Quat& q);
  // A turn of degrees about axis (any length); a zero axis gives the identity.
  static Quat AngleAxis(float degrees, const Vec3& axis);
  static Vec3 Rotate(const Quat& q, const Vec3& v);
  // The rotation whose forward (+z) points along forward and whose up is as close to up as
  // possible. A zero forward gives the identity; a forward parallel to up (or a zero up) gives
  // the smallest turn of +z onto forward.
  static Quat LookRotation(const Vec3& forward, const Vec3& up = Up);
  // The smallest rotation taking the direction of from onto the direction of to. Opposite
  // directions turn half-way round an axis perpendicular to from; a zero vector gives identity.
  static Quat FromToRotation(const Vec3& from, const Vec3& to);
  static Quat Inverse(const Quat& q);
  static float Dot(const Quat& a, const Quat& b);
  // The angle in degrees of the turn from a to b, in [0, 180].
  static float Angle(const Quat& a, const Quat& b);
  // Turns from towards to by at most maxDegrees, never past it.
  static Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
  // Normalised linear blend along the shorter way round; t is clamped to [0, 1].
  static Quat Nlerp(const Quat& a, const Quat& b, float t);
  // Spherical blend along the shorter way round; t is clamped to [0, 1].
  static Quat Slerp(const Quat& a, const Quat& b, float t);
  static Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
  // True when a and b are the same rotation up to rounding: |Dot(a, b)| > 0.999999.
  static bool Approximately(const Quat& a, const Quat& b);

  // --- vectors -------------------------------------------------------------------------------
  static float Dot(const Vec3& a, const Vec3& b);
  static Vec3 Cross(const Vec3& a, const Vec3& b);
  static float Magnitude(const Vec3& v);
  static float SqrMagnitude(const Vec3& v);
  static float Distance(const Vec3& a, const Vec3& b);
  // The unit vector along v; a vector shorter than 1e-5 counts as no direction and gives zero.
  static Vec3 Normalize(const Vec3& v);
  // v shortened to at most maxLength.
  static Vec3 ClampMagnitude(const Vec3& v, float maxLength);
  // The part of v along onNormal (any length); zero when onNormal is (almost) zero.
  static Vec3 Project(const Vec3& v, const Vec3& onNormal);
  // The part of v across the plane with the given normal (any length).
  static Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
  // The unsigned angle in degrees between two directions, in [0, 180]; 0 if either is zero.
  static float Angle(const Vec3& from, const Vec3& to);
  // The angle in degrees from from to to, positive when the turn is positive about axis in the
  // left-hand sense above: SignedAngle(Forward, Right, Up) = +90.
  static float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
  // Steps current towards target by at most maxDistance, never past it.
  static Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
  // a + (b - a) * t with t clamped to [0, 1].
  static Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
  static Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);
  // True when the squared distance between a and b is below 9.99999944e-11.
  static bool Approximately(const Vec3& a, const Vec3& b);

  // --- poses ---------------------------------------------------------------------------------
  // The matrix that scales, then rotates, then translates.
  static Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);
  // A local point of a pose (position, rotation, scale) in the parent's space, and back.
  static Vec3 TransformPoint(const Vec3& position, const Quat& rotation, const Vec3& scale, const Vec3& point);
  // A zero scale component maps that coordinate to 0 instead of dividing by zero.
  static Vec3 InverseTransformPoint(const Vec3& position, const Quat& rotation, const Vec3& scale, const Vec3& point);
};

}  // namespace sk
