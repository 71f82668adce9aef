/*
 * Finds the nearest surface that a segment hits. Cast takes its candidates from the broadphase and
 * CastAmong from a caller's list; both hand them to process, which filters objects and passes
 * their shapes to TestShape. Hits end up in Record, which keeps the smallest fraction, measured
 * from 0 at from_ to 1 at to_. Neither cast clears an earlier hit, so a second one on the same
 * object can only replace it with something nearer.
 */
#include "engine/physics/RayCaster.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>

namespace sk {

RayCaster::RayCaster(const btVector3& from, const btVector3& to) : from_(from), to_(to) {
  btVector3 direction = to - from;
  const btScalar length = direction.length();
  if (length > 0) direction /= length;
  for (int i = 0; i < 3; ++i) {
    // A large finite value stands in for 1/0, because an infinity times a zero distance would put
    // NaN into the bounds test.
    m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
    m_signs[i] = m_rayDirectionInverse[i] < 0.0 ? 1u : 0u;
  }
  // A length, not a fraction, since the inverses come from the unit direction.
  m_lambda_max = length;
}

void RayCaster::Cast(btBroadphaseInterface& broadphase) {
  broadphase.rayTest(from_, to_, *this, btVector3(0, 0, 0), btVector3(0, 0, 0));
}

// The candidates may come in any order, but each must have a valid leaf, whose bounds are read
// here.
void RayCaster::CastAmong(const btDbvtProxy* const* candidates, size_t count) {
  btVector3 bounds[2];
  for (size_t i = 0; i < count; ++i) {
    const btDbvtProxy* proxy = candidates[i];
    bounds[0] = proxy->leaf->volume.Mins();
    bounds[1] = proxy->leaf->volume.Maxs();
    btScalar tmin = 1;
    if (btRayAabb2(from_, m_rayDirectionInverse, m_signs, bounds, tmin, 0, m_lambda_max)) process(proxy);
  }
}

bool RayCaster::process(const btBroadphaseProxy* proxy) {
  // Nothing can beat a hit at fraction 0.
  if (Hit && Fraction <= 0) return false;
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!AcceptObject(object, proxy)) return true;
  TestShape(object, object->getCollisionShape(), object->getWorldTransform(), -1);
  return true;
}

void RayCaster::Record(btScalar fraction, const btVector3& normal, const btCollisionObject* object, int child) {
  // On a tie the hit recorded first stays.
  if (fraction < 0 || fraction > 1 || (Hit && fraction >= Fraction)) return;
  Hit = true;
  Fraction = fraction;
  Normal = normal;
  Point = from_.lerp(to_, fraction);
  Object = object;
  Child = child;
}

void RayCaster::TestShape(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose,
                          int child) {
  switch (shape->getShapeType()) {
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        if (!AcceptChild(object, i)) continue;
        TestShape(object, compound->getChildShape(i), pose * compound->getChildTransform(i), i);
      }
      return;
    }
    case BOX_SHAPE_PROXYTYPE: {
      // Slabs in the box's frame; a ray that starts inside the box does not hit it.
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btTransform inverse = pose.inverse();
      // d keeps the segment's full length, so the slab distances are already fractions. With half
      // 1, a = -3 and d = 4 on an axis, t0 = 0.5 and t1 = 1.
      const btVector3 a = inverse * from_, d = inverse.getBasis() * (to_ - from_);
      btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
      int axis = -1;
      for (int i = 0; i < 3; ++i) {
        // Parallel to this slab: the ray misses if it starts outside, otherwise the axis sets no
        // limit.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
          if (a[i] < -half[i] || a[i] > half[i]) return;
          continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        // The last slab entered is the face that is hit.
        if (t0 > enter) {
          enter = t0;
          axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return;
      }
      // A negative enter means the start is inside or past the box; axis stays -1 if no axis had
      // any movement.
      if (axis < 0 || enter < 0) return;
      btVector3 normal(0, 0, 0);
      normal[axis] = d[axis] > 0 ? -1 : 1;
      Record(enter, pose.getBasis() * normal, object, child);
      return;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar radius = static_cast<const btSphereShape*>(shape)->getRadius();
      const btVector3 centre = pose.getOrigin();
      const btVector3 d = to_ - from_, m = from_ - centre;
      const btScalar a = d.dot(d), b = m.dot(d), c = m.dot(m) - radius * radius;
      if (c < 0 || a <= 0) return;  // starts inside
      // The smaller root is the entry point. From x = -3 to 1 at a unit sphere on the origin, a =
      // 16, b = -12, c = 8, so disc = 16 and t = 0.5.
      const btScalar disc = b * b - a * c;
      if (disc < 0) return;
      const btScalar t = (-b - std::sqrt(disc)) / a;
      if (t < 0) return;
      Record(t, ((from_ + d * t) - centre).normalized(), object, child);
      return;
    }
    default: {
      btTransform start = btTransform::getIdentity(), end = btTransform::getIdentity();
      start.setOrigin(from_);
      end.setOrigin(to_);
      btCollisionWorld::ClosestRayResultCallback result(from_, to_);
      // Starting from the best fraction so far lets Bullet drop farther hits itself.
      result.m_closestHitFraction = Hit ? Fraction : btScalar(1);
      btCollisionObjectWrapper wrap(nullptr, shape, object, pose, -1, child);
      btCollisionWorld::rayTestSingleInternal(start, end, &wrap, result);
      if (result.hasHit()) Record(result.m_closestHitFraction, result.m_hitNormalWorld, object, child);
      return;
    }
  }
}

}  // namespace sk
