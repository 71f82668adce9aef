#pragma once
// The closest hit of a ray among the world's objects. The broadphase finds the candidates;
// boxes and spheres (alone or inside a body's compound) are hit exactly by formula, other
// shapes through Bullet's own ray test. Bullet's general ray test against convex shapes works
// to a tolerance that grows with the shape's size and misses large boxes outright; the wheels
// and game code need centimetre-true ground. Internal to the physics module.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstddef>

namespace sk {

class RayCaster : public btBroadphaseRayCallback {
 public:
  RayCaster(const btVector3& from, const btVector3& to);
  virtual ~RayCaster() = default;

  // Runs the cast; the result is in the fields below.
  void Cast(btBroadphaseInterface& broadphase);
  // Runs the cast over leaves of a dynamic-tree broadphase gathered beforehand, in the order
  // a box query around this ray (or around several rays) found them. Each leaf is tested as
  // the tree's own ray walk tests it, and both walks visit leaves in the same order, so the
  // result is the one Cast gives on that broadphase.
  void CastAmong(const btDbvtProxy* const* candidates, size_t count);

  bool Hit = false;
  btScalar Fraction = 1;  // of the way from `from` to `to`
  btVector3 Point{0, 0, 0};
  btVector3 Normal{0, 1, 0};
  const btCollisionObject* Object = nullptr;
  int Child = -1;  // index in a compound, -1 otherwise

 protected:
  // Filters: whole objects, then children of a compound (or -1 for a single shape).
  virtual bool AcceptObject(const btCollisionObject* object, const btBroadphaseProxy* proxy) const = 0;
  virtual bool AcceptChild(const btCollisionObject* object, int child) const = 0;

 private:
  bool process(const btBroadphaseProxy* proxy) override;
  void TestShape(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose, int child);
  void Record(btScalar fraction, const btVector3& normal, const btCollisionObject* object, int child);

  btVector3 from_, to_;
};

}  // namespace sk
