#include "engine/physics/PhysicsDebugDraw.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "engine/core/DebugLines.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

namespace {

using bullet::ToVec3;

// Bullet draws its own shapes (boxes, spheres, capsules, convex hulls, compounds) through this.
class LineSink : public btIDebugDraw {
 public:
  explicit LineSink(DebugLines& lines) : lines_(lines) {}
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    lines_.Line(ToVec3(from), ToVec3(to), Color(color.x(), color.y(), color.z(), 1.0f));
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { mode_ = mode; }
  int getDebugMode() const override { return mode_; }

 private:
  DebugLines& lines_;
  int mode_ = DBG_DrawWireframe;
};

// Triangles of a mesh or terrain, in world space.
class TriangleSink : public btTriangleCallback {
 public:
  TriangleSink(DebugLines& lines, const btTransform& pose, const Color& color)
      : lines_(lines), pose_(pose), color_(color) {}
  void processTriangle(btVector3* triangle, int, int) override {
    const Vec3 a = ToVec3(pose_ * triangle[0]), b = ToVec3(pose_ * triangle[1]), c = ToVec3(pose_ * triangle[2]);
    lines_.Line(a, b, color_);
    lines_.Line(b, c, color_);
    lines_.Line(c, a, color_);
  }

 private:
  DebugLines& lines_;
  btTransform pose_;
  Color color_;
};

Color ColorOf(const btCollisionObject& object) {
  if (object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return PhysicsDebugDraw::TriggerColor;
  if (object.isStaticOrKinematicObject() && !PhysicsWorld::BodyOf(&object)) return PhysicsDebugDraw::StaticColor;
  if (object.getActivationState() == ISLAND_SLEEPING) return PhysicsDebugDraw::SleepingColor;
  return PhysicsDebugDraw::DynamicColor;
}

// Draws the triangles of a concave shape that lie in any of the world boxes.
void DrawConcaveNear(DebugLines& lines, const btConcaveShape& shape, const btTransform& pose, const Color& color,
                     const std::vector<btVector3>& centres) {
  const btTransform inverse = pose.inverse();
  const btScalar r = PhysicsDebugDraw::NearBodyRadius;
  for (const btVector3& centre : centres) {
    // The world box around the body, as a box in the shape's own space.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < 8; ++i) {
      const btVector3 corner = centre + btVector3(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
      const btVector3 local = inverse * corner;
      lo.setMin(local);
      hi.setMax(local);
    }
    TriangleSink sink(lines, pose, color);
    shape.processAllTriangles(&sink, lo, hi);
  }
}

}  // namespace

void PhysicsDebugDraw::DrawDebug(DebugLines& lines) {
  world_.Flush();
  DrawColliders(lines);
  DrawWheels(lines);
  DrawContacts(lines);
}

void PhysicsDebugDraw::DrawColliders(DebugLines& lines) {
  btDiscreteDynamicsWorld& bullet = world_.BulletWorld();
  const btCollisionObjectArray& objects = bullet.getCollisionObjectArray();
  std::vector<btVector3> movers;
  for (int i = 0; i < objects.size(); ++i)
    if (!objects[i]->isStaticOrKinematicObject()) movers.push_back(objects[i]->getWorldTransform().getOrigin());

  LineSink sink(lines);
  btIDebugDraw* previous = bullet.getDebugDrawer();
  bullet.setDebugDrawer(&sink);
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject& object = *objects[i];
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape) continue;
    const Color color = ColorOf(object);
    if (shape->isConcave())
      DrawConcaveNear(lines, *static_cast<const btConcaveShape*>(shape), object.getWorldTransform(), color, movers);
    else
      bullet.debugDrawObject(object.getWorldTransform(), shape, btVector3(color.x, color.y, color.z));
  }
  bullet.setDebugDrawer(previous);
}

void PhysicsDebugDraw::DrawWheels(DebugLines& lines) {
  for (PhysicsWheel* wheel : world_.Wheels()) {
    if (!wheel->IsActiveAndEnabled()) continue;
    const Rigidbody* body = wheel->AttachedRigidbody();
    const Transform& mountFrame = wheel->GetTransform();
    const Vec3 mount = mountFrame.TransformPoint(wheel->Center);
    const Vec3 down = -(body ? body->GetTransform().Up() : mountFrame.Up());
    WheelHit hit;
    if (wheel->GetGroundHit(hit)) {
      lines.Line(mount, hit.Point, WheelRayColor);
      lines.Cross(hit.Point, 0.15f, WheelRayColor);
      lines.Ray(hit.Point, hit.Normal, 0.5f, GroundNormalColor);
    } else {
      lines.Ray(mount, down, wheel->SuspensionDistance + wheel->Radius, WheelAirColor);
    }
    Vec3 centre;
    Quat rotation;
    wheel->GetWorldPose(centre, rotation);
    lines.Circle(centre, rotation * Vec3(1, 0, 0), wheel->Radius, WheelRayColor, 16);
  }
}

void PhysicsDebugDraw::DrawContacts(DebugLines& lines) {
  btDispatcher* dispatcher = world_.BulletWorld().getDispatcher();
  for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    for (int c = 0; c < manifold->getNumContacts(); ++c) {
      const btManifoldPoint& point = manifold->getContactPoint(c);
      if (point.getDistance() > 0.0f) continue;  // kept by the cache but not touching
      const Vec3 at = ToVec3(point.m_positionWorldOnB);
      lines.Cross(at, 0.2f, ContactColor);
      lines.Ray(at, ToVec3(point.m_normalWorldOnB), 0.4f, ContactColor);
    }
  }
}

}  // namespace sk
