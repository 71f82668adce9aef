#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletPrecision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactReporter.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RayCaster.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelSolver.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Guard.h"
#include "engine/scene/Transform.h"

namespace sk {

using namespace bullet;

namespace {

// Bullet objects point back at their owner: a Rigidbody or a Collider with an object of its own.
constexpr int BodyTag = 1;
constexpr int ColliderTag = 2;

// A pair's bounciness is the larger of the two, its friction the mean.
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

template <typename T>
void SortByCreation(std::vector<T*>& items) {
  std::sort(items.begin(), items.end(), [](T* a, T* b) { return a->CreationOrder() < b->CreationOrder(); });
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

bool SamePose(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1) {
  const Vec3 d = p0 - p1;
  return glm::dot(d, d) < 1e-10f && std::fabs(glm::dot(q0, q1)) > 0.999999f;
}

// Filters ray and sphere queries: layers per collider, triggers on request.
template <typename Base>
struct QueryFilter : Base {
  template <typename... Args>
  QueryFilter(uint32_t mask, bool triggers, Args&&... args)
      : Base(std::forward<Args>(args)...), mask_(mask), triggers_(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!triggers_ && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return object->getUserIndex() == BodyTag || object->getUserIndex() == ColliderTag;
  }
  // The collider behind a result when it passes the mask, else null.
  Collider* Accept(const btCollisionObject* object, int child) const {
    Collider* c = PhysicsWorld::ColliderOf(object, child);
    if (!c) return nullptr;
    if (!(mask_ & (1u << c->GetGameObject().Layer()))) return nullptr;
    if (!triggers_ && c->IsTrigger()) return nullptr;
    return c;
  }

  uint32_t mask_;
  bool triggers_;
  Collider* found = nullptr;
};

// Ray queries: layers per collider, triggers on request, only our own colliders.
struct RayQuery : RayCaster {
  RayQuery(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers)
      : RayCaster(from, to), mask_(mask), triggers_(triggers) {}
  bool AcceptObject(const btCollisionObject* object, const btBroadphaseProxy*) const override {
    if (!triggers_ && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    if (object->getUserIndex() == ColliderTag) return AcceptChild(object, -1);
    return object->getUserIndex() == BodyTag;
  }
  bool AcceptChild(const btCollisionObject* object, int child) const override {
    const Collider* c = PhysicsWorld::ColliderOf(object, child);
    return c && (mask_ & (1u << c->GetGameObject().Layer())) && (triggers_ || !c->IsTrigger());
  }
  uint32_t mask_;
  bool triggers_;
};

struct SweepQuery : QueryFilter<btCollisionWorld::ClosestConvexResultCallback> {
  using QueryFilter::QueryFilter;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = Accept(result.m_hitCollisionObject, child);
    if (!c) return m_closestHitFraction;
    found = c;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }
};

struct OverlapQuery : QueryFilter<btCollisionWorld::ContactResultCallback> {
  OverlapQuery(uint32_t mask, bool triggers, const btCollisionObject* probe)
      : QueryFilter(mask, triggers), probe_(probe) {}
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (point.getDistance() > 0) return 0;
    const bool firstIsProbe = w0->getCollisionObject() == probe_;
    const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    if (Collider* c = Accept(other, firstIsProbe ? index1 : index0))
      if (std::find(hits.begin(), hits.end(), c) == hits.end()) hits.push_back(c);
    return 0;
  }
  const btCollisionObject* probe_;
  std::vector<Collider*> hits;
};

}  // namespace

// Pairs the broadphase may form: by the layer matrix (groups and masks hold the layer bits),
// never two objects that cannot move, never two parts of the same body.
struct PhysicsWorld::Filter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->isStaticObject() && b->isStaticObject()) return false;
    const Rigidbody* ra = BodyOf(a);
    return !ra || ra != BodyOf(b);
  }
};

// --- construction --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() {
  if (!BulletPrecision::Matches()) {
    const std::string what = "Bullet library precision does not match the program: " + BulletPrecision::Describe();
    Log::Error("{0}", what);
    throw std::runtime_error(what);
  }
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), AllLayers);
  filter_ = std::make_unique<Filter>();
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     configuration_.get());
  world_->setGravity(ToBt(gravity_));
  // Static objects keep their boxes; moved ones are updated where they are moved.
  world_->setForceUpdateAllAabbs(false);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  gCalculateCombinedRestitutionCallback = &CombineRestitution;
  gCalculateCombinedFrictionCallback = &CombineFriction;
  contacts_ = std::make_unique<ContactReporter>();
  wheelSolver_ = std::make_unique<WheelSolver>();
}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave first (the engine tears scenes down before modules); whatever is
  // still registered is let go here so nothing points into the dying world.
  for (Joint* j : std::vector<Joint*>(joints_)) RemoveJoint(j);
  for (PhysicsWheel* w : std::vector<PhysicsWheel*>(wheels_)) RemoveWheel(w);
  for (Collider* c : std::vector<Collider*>(colliders_)) RemoveCollider(c);
  for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) RemoveBody(b);
}

PhysicsWorld* PhysicsWorld::Current() { return Engine::Exists() ? Engine::Get().GetModule<PhysicsWorld>() : nullptr; }

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  world_->setGravity(ToBt(gravity));
  for (Rigidbody* b : bodies_) {
    b->ApplySettings();
    b->WakeUp();
  }
}

// --- layers --------------------------------------------------------------------------------------

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
    Log::Error("SetLayerCollision: layers {0} and {1} must lie in 0..31", layerA, layerB);
    return;
  }
  const uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
  const uint32_t before = layerMasks_[layerA];
  if (collide) {
    layerMasks_[layerA] |= bitB;
    layerMasks_[layerB] |= bitA;
  } else {
    layerMasks_[layerA] &= ~bitB;
    layerMasks_[layerB] &= ~bitA;
  }
  if (layerMasks_[layerA] != before) RefreshAllLayers();
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
  return (layerMasks_[layerA] & (1u << layerB)) != 0;
}

uint32_t PhysicsWorld::CollisionMask(int layer) const { return layerMasks_[std::clamp(layer, 0, 31)]; }

void PhysicsWorld::RefreshAllLayers() {
  for (Rigidbody* b : bodies_)
    if (b->inWorld_) ReinsertBody(b);
  for (Collider* c : colliders_)
    if (c->object_) ReinsertOwnObject(c);
}

void PhysicsWorld::ReinsertBody(Rigidbody* b) {
  world_->removeRigidBody(b->body_.get());
  b->builtLayer_ = b->GetGameObject().Layer();
  world_->addRigidBody(b->body_.get(), static_cast<int>(1u << b->builtLayer_),
                       static_cast<int>(CollisionMask(b->builtLayer_)));
}

void PhysicsWorld::ReinsertOwnObject(Collider* c) {
  world_->removeCollisionObject(c->object_.get());
  c->builtLayer_ = c->GetGameObject().Layer();
  world_->addCollisionObject(c->object_.get(), static_cast<int>(1u << c->builtLayer_),
                             static_cast<int>(CollisionMask(c->builtLayer_)));
}

void PhysicsWorld::RefreshPairs(btCollisionObject* object) {
  if (btBroadphaseProxy* proxy = object->getBroadphaseHandle())
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
}

// --- owners of Bullet objects ----------------------------------------------------------------------

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int child) {
  if (!object) return nullptr;
  if (object->getUserIndex() == ColliderTag) return static_cast<Collider*>(object->getUserPointer());
  if (object->getUserIndex() != BodyTag) return nullptr;
  const auto* body = static_cast<const Rigidbody*>(object->getUserPointer());
  const auto& members = body->colliders_;
  if (child >= 0 && static_cast<size_t>(child) < members.size()) return members[static_cast<size_t>(child)];
  return members.size() == 1 ? members.front() : nullptr;
}

Rigidbody* PhysicsWorld::BodyOf(const btCollisionObject* object) {
  if (!object) return nullptr;
  if (object->getUserIndex() == BodyTag) return static_cast<Rigidbody*>(object->getUserPointer());
  if (object->getUserIndex() == ColliderTag) return static_cast<Collider*>(object->getUserPointer())->attached_;
  return nullptr;
}

// --- registration ----------------------------------------------------------------------------------

void PhysicsWorld::MarkPending(Collider* c) {
  if (!c->pending_) {
    c->pending_ = true;
    pendingColliders_.push_back(c);
  }
  dirty_ = true;
}

void PhysicsWorld::MarkPending(Rigidbody* b) {
  if (!b->pending_) {
    b->pending_ = true;
    pendingBodies_.push_back(b);
  }
  dirty_ = true;
}

void PhysicsWorld::MarkPending(Joint* j) {
  if (!j->pending_) {
    j->pending_ = true;
    pendingJoints_.push_back(j);
  }
  dirty_ = true;
}

void PhysicsWorld::MarkPending(PhysicsWheel* w) {
  if (!w->pending_) {
    w->pending_ = true;
    pendingWheels_.push_back(w);
  }
  dirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
  if (b->world_ == this) return;
  b->world_ = this;
  b->shapeDirty_ = true;
  bodies_.push_back(b);
  MarkPending(b);
  // What lies below the body may belong to it now.
  const Transform* root = &b->GetTransform();
  for (Collider* c : colliders_)
    if (c->GetTransform().IsChildOf(root)) MarkPending(c);
  for (PhysicsWheel* w : wheels_)
    if (w->GetTransform().IsChildOf(root)) MarkPending(w);
  for (Joint* j : joints_)
    if (&j->GetGameObject() == &b->GetGameObject() || j->connectedBody_.Get() == b) MarkPending(j);
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
  if (b->world_ != this) return;
  EjectBody(b);
  std::erase(bodies_, b);
  std::erase(pendingBodies_, b);
  b->pending_ = false;
  b->world_ = nullptr;
}

void PhysicsWorld::BodyChanged(Rigidbody* b) {
  b->shapeDirty_ = true;
  dirty_ = true;
}

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->world_ == this) return;
  c->world_ = this;
  colliders_.push_back(c);
  MarkPending(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  if (c->world_ != this) return;
  DetachCollider(c);
  std::erase(colliders_, c);
  std::erase(pendingColliders_, c);
  c->pending_ = false;
  c->world_ = nullptr;
}

void PhysicsWorld::ColliderChanged(Collider* c) { MarkPending(c); }

void PhysicsWorld::AddJoint(Joint* j) {
  if (j->world_ == this) return;
  j->world_ = this;
  joints_.push_back(j);
  MarkPending(j);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
  if (j->world_ != this) return;
  DropConstraint(j);
  std::erase(joints_, j);
  std::erase(pendingJoints_, j);
  for (auto& entry : broken_)
    if (entry.first == j) entry.first = nullptr;
  j->pending_ = false;
  j->world_ = nullptr;
}

void PhysicsWorld::JointChanged(Joint* j) {
  DropConstraint(j);
  MarkPending(j);
}

void PhysicsWorld::AddWheel(PhysicsWheel* w) {
  if (w->world_ == this) return;
  w->world_ = this;
  wheels_.push_back(w);
  MarkPending(w);
}

void PhysicsWorld::RemoveWheel(PhysicsWheel* w) {
  if (w->world_ != this) return;
  DetachWheel(w);
  std::erase(wheels_, w);
  std::erase(pendingWheels_, w);
  w->pending_ = false;
  w->world_ = nullptr;
}

// --- placement -------------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::OwnerOf(const Collider* c) const {
  for (const GameObject* o = &c->GetGameObject(); o; o = o->ParentObject())
    if (Rigidbody* b = o->GetComponent<Rigidbody>(); b && b->world_ == this && b->IsActiveAndEnabled()) return b;
  return nullptr;
}

void PhysicsWorld::Flush() {
  // Placing may queue more (a collider joining a body): go round until it settles.
  for (int round = 0; dirty_ && round < 4; ++round) FlushOnce();
}

void PhysicsWorld::FlushOnce() {
  dirty_ = false;

  SortByCreation(pendingBodies_);
  for (Rigidbody* b : pendingBodies_) b->pending_ = false;
  pendingBodies_.clear();

  // Colliders find their owners; their shapes are (re)built as needed.
  std::vector<Collider*> colliders = std::move(pendingColliders_);
  pendingColliders_.clear();
  SortByCreation(colliders);
  for (Collider* c : colliders) {
    c->pending_ = false;
    if (c->world_ == this && c->IsActiveAndEnabled()) PlaceCollider(c);
  }

  // Bodies with changed colliders or settings are rebuilt; new ones enter the world.
  for (Rigidbody* b : bodies_) {
    if (!b->shapeDirty_ && b->inWorld_) continue;
    const bool wasIn = b->inWorld_;
    if (wasIn) world_->removeRigidBody(b->body_.get());
    b->nested_ = false;
    for (const GameObject* o = b->GetGameObject().ParentObject(); o; o = o->ParentObject())
      if (Rigidbody* above = o->GetComponent<Rigidbody>(); above && above->world_ == this) b->nested_ = true;
    b->RebuildShape();
    b->builtLayer_ = b->GetGameObject().Layer();
    world_->addRigidBody(b->body_.get(), static_cast<int>(1u << b->builtLayer_),
                         static_cast<int>(CollisionMask(b->builtLayer_)));
    b->inWorld_ = true;
    b->recordedChange_ = b->GetTransform().ChangeCount();
    for (Collider* c : b->colliders_) c->recordedChange_ = c->GetTransform().ChangeCount();
    for (Collider* c : b->followers_) UpdateOwnObjectPose(c);
    if (!wasIn) b->body_->activate(true);
  }

  // Joints whose bodies moved their centre-of-mass frames are made anew.
  for (Joint* j : joints_)
    if (j->inWorld_ && ((j->bodyA_ && j->bodyA_->frameVersion_ != j->frameVersionA_) ||
                        (j->bodyB_ && j->bodyB_->frameVersion_ != j->frameVersionB_))) {
      DropConstraint(j);
      MarkPending(j);
    }
  std::vector<Joint*> joints = std::move(pendingJoints_);
  pendingJoints_.clear();
  SortByCreation(joints);
  for (Joint* j : joints) {
    j->pending_ = false;
    if (j->world_ == this && j->IsActiveAndEnabled()) PlaceJoint(j);
  }

  std::vector<PhysicsWheel*> wheels = std::move(pendingWheels_);
  pendingWheels_.clear();
  SortByCreation(wheels);
  for (PhysicsWheel* w : wheels) {
    w->pending_ = false;
    if (w->world_ == this && w->IsActiveAndEnabled()) PlaceWheel(w);
  }
  dirty_ = !pendingColliders_.empty() || !pendingBodies_.empty() || !pendingJoints_.empty() ||
           !pendingWheels_.empty() ||
           std::any_of(bodies_.begin(), bodies_.end(), [](const Rigidbody* b) { return b->shapeDirty_; });
}

void PhysicsWorld::PlaceCollider(Collider* c) {
  Rigidbody* owner = OwnerOf(c);
  if (owner && !c->CanMoveWithBody()) {
    if (!c->warnedStatic_)
      Log::Warning("[{0}] {1} works only as static geometry; it stays where it is", c->Name(),
                   c->Type() ? c->Type()->Name : std::string("collider"));
    c->warnedStatic_ = true;
    owner = nullptr;
  }
  const bool member = owner && !c->isTrigger_;
  const Vec3 scale = c->GetTransform().LossyScale();
  const bool needShape =
      c->shapeDirty_ || !c->shape_ || scale != c->builtScale_ || c->SourceChanged() || member != c->builtForBody_;

  DetachCollider(c);
  if (needShape) {
    c->shape_.reset();
    c->shape_ = c->CreateShape(scale, member);
    c->builtScale_ = scale;
    c->builtForBody_ = member;
    c->shapeDirty_ = false;
  }
  c->recordedChange_ = c->GetTransform().ChangeCount();
  c->builtLayer_ = c->GetGameObject().Layer();
  if (!c->shape_) return;
  c->shape_->setUserPointer(c);
  if (owner) {
    c->attached_ = owner;
    if (member) {
      owner->colliders_.push_back(c);
      owner->shapeDirty_ = true;
      dirty_ = true;
    } else {
      owner->followers_.push_back(c);
      AddOwnObject(c, true);
    }
  } else {
    AddOwnObject(c, false);
  }
  c->inWorld_ = true;
}

void PhysicsWorld::DetachCollider(Collider* c) {
  if (Rigidbody* b = c->attached_) {
    auto member = std::find(b->colliders_.begin(), b->colliders_.end(), c);
    if (member != b->colliders_.end()) {
      // The compound must let go of the shape now: the collider may be about to delete it.
      if (c->shape_) b->compound_->removeChildShape(c->shape_.get());
      b->colliders_.erase(member);
      b->shapeDirty_ = true;
      dirty_ = true;
      if (b->inWorld_) RefreshPairs(b->body_.get());
    }
    std::erase(b->followers_, c);
  }
  if (c->object_) RemoveOwnObject(c);
  c->attached_ = nullptr;
  c->childIndex_ = -1;
  c->inWorld_ = false;
}

void PhysicsWorld::AddOwnObject(Collider* c, bool follower) {
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(c->shape_.get());
  object->setUserPointer(c);
  object->setUserIndex(ColliderTag);
  int flags = follower ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c->isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->setFriction(c->material_.Friction);
  object->setRestitution(c->material_.Bounciness);
  const Transform& t = c->GetTransform();
  object->setWorldTransform(ToBt(t.TransformPoint(c->ShapeOrigin()), t.Rotation()));
  world_->addCollisionObject(object.get(), static_cast<int>(1u << c->builtLayer_),
                             static_cast<int>(CollisionMask(c->builtLayer_)));
  object->forceActivationState(follower ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  c->object_ = std::move(object);
}

void PhysicsWorld::RemoveOwnObject(Collider* c) {
  world_->removeCollisionObject(c->object_.get());
  c->object_.reset();
}

void PhysicsWorld::UpdateOwnObjectPose(Collider* c) {
  if (!c->object_) return;
  const Transform& t = c->GetTransform();
  c->object_->setWorldTransform(ToBt(t.TransformPoint(c->ShapeOrigin()), t.Rotation()));
  world_->updateSingleAabb(c->object_.get());
  c->recordedChange_ = t.ChangeCount();
}

void PhysicsWorld::EjectBody(Rigidbody* b) {
  DropJointsOf(b);
  for (PhysicsWheel* w : std::vector<PhysicsWheel*>(b->wheels_)) {
    DetachWheel(w);
    MarkPending(w);
  }
  std::vector<Collider*> attached = b->colliders_;
  attached.insert(attached.end(), b->followers_.begin(), b->followers_.end());
  for (Collider* c : attached) {
    DetachCollider(c);
    if (c->world_ == this) MarkPending(c);
  }
  if (b->inWorld_) world_->removeRigidBody(b->body_.get());
  b->inWorld_ = false;
  b->shapeDirty_ = true;
  // A body that comes back starts at rest where its object then is.
  b->body_->setLinearVelocity(btVector3(0, 0, 0));
  b->body_->setAngularVelocity(btVector3(0, 0, 0));
  b->body_->clearForces();
  b->movePosition_.reset();
  b->moveRotation_.reset();
}

void PhysicsWorld::PlaceWheel(PhysicsWheel* w) {
  Rigidbody* owner = nullptr;
  for (const GameObject* o = &w->GetGameObject(); o && !owner; o = o->ParentObject())
    if (Rigidbody* b = o->GetComponent<Rigidbody>(); b && b->world_ == this && b->IsActiveAndEnabled()) owner = b;
  DetachWheel(w);
  if (!owner) {
    if (!w->warned_) Log::Error("[{0}] PhysicsWheel without a Rigidbody on its object or above it", w->Name());
    w->warned_ = true;
    return;
  }
  w->body_ = owner;
  auto& list = owner->wheels_;
  list.insert(
      std::upper_bound(list.begin(), list.end(), w,
                       [](PhysicsWheel* a, PhysicsWheel* b) { return a->CreationOrder() < b->CreationOrder(); }),
      w);
  if (w->hasSubsteps_) {
    owner->substepSpeed_ = w->substepSpeed_;
    owner->substepsBelow_ = w->substepsBelow_;
    owner->substepsAbove_ = w->substepsAbove_;
  }
  w->lastMotor_ = w->lastBrake_ = w->lastSteer_ = std::nanf("");  // the first step counts as a change
}

void PhysicsWorld::DetachWheel(PhysicsWheel* w) {
  if (w->body_) std::erase(w->body_->wheels_, w);
  w->body_ = nullptr;
  w->grounded_ = false;
}

void PhysicsWorld::DropJointsOf(Rigidbody* b) {
  for (Joint* j : joints_)
    if (j->bodyA_ == b || j->bodyB_ == b) {
      DropConstraint(j);
      MarkPending(j);
    }
}

void PhysicsWorld::DropConstraint(Joint* j) {
  if (j->constraint_) {
    world_->removeConstraint(j->constraint_.get());
    j->constraint_.reset();
  }
  if (j->bodyA_) j->bodyA_->WakeUp();
  if (j->bodyB_) j->bodyB_->WakeUp();
  j->bodyA_ = j->bodyB_ = nullptr;
  j->inWorld_ = false;
}

void PhysicsWorld::PlaceJoint(Joint* j) {
  DropConstraint(j);
  if (j->broken_) return;
  Rigidbody* own = j->GetComponent<Rigidbody>();
  if (!own || own->world_ != this || !own->IsActiveAndEnabled() || !own->inWorld_) {
    if (!own && !j->warned_) {
      Log::Error("[{0}] {1} needs a Rigidbody on its object", j->Name(),
                 j->Type() ? j->Type()->Name : std::string("joint"));
      j->warned_ = true;
    }
    return;  // placed when the body arrives
  }
  Rigidbody* other = j->connectedBody_.Get();
  if (other == own) {
    if (!j->warned_) Log::Error("[{0}] joint connected to its own body", j->Name());
    j->warned_ = true;
    return;
  }
  if (other && (other->world_ != this || !other->IsActiveAndEnabled() || !other->inWorld_)) return;

  // The rest pose taken by the joint, in the bodies' frames at their centres of mass. Bullet's
  // first body is the connected one (or the world), its second ours, so the joint's angles and
  // offsets read as this body's relative to the connected one.
  btRigidBody& bodyB = *own->body_;
  btRigidBody& bodyA = other ? *other->body_ : btTypedConstraint::getFixedBody();
  const btTransform frameB =
      ToBt(own->localCom_, own->principal_).inverse() * ToBt(j->framePosition_, j->frameRotation_);
  const btTransform connected = ToBt(j->connectedFramePosition_, j->connectedFrameRotation_);
  const btTransform frameA = other ? ToBt(other->localCom_, other->principal_).inverse() * connected : connected;
  j->constraint_ = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB, RO_XYZ);
  if (!j->feedback_) j->feedback_ = std::make_unique<btJointFeedback>();
  j->constraint_->setJointFeedback(j->feedback_.get());
  j->constraint_->enableFeedback(true);
  j->Configure(*j->constraint_);
  world_->addConstraint(j->constraint_.get(), !j->enableCollision_);
  j->bodyA_ = own;
  j->bodyB_ = other;
  j->frameVersionA_ = own->frameVersion_;
  j->frameVersionB_ = other ? other->frameVersion_ : 0;
  j->inWorld_ = true;
  own->WakeUp();
  if (other) other->WakeUp();
}

// --- the step ----------------------------------------------------------------------------------------

void PhysicsWorld::OnFixedStep() { Simulate(Engine::Clock().FixedDeltaTime()); }

void PhysicsWorld::Simulate(float dt) {
  if (dt <= 0.0f) return;
  DetectChanges();
  Flush();
  ApplyTeleports();
  // Velocities as the step finds them, for the closing speeds of collision reports.
  for (Rigidbody* b : bodies_) {
    b->preVelocity_ = ToVec3(b->body_->getLinearVelocity());
    b->preAngularVelocity_ = ToVec3(b->body_->getAngularVelocity());
    b->preCom_ = ToVec3(b->body_->getCenterOfMassPosition());
  }
  RunWheels(dt);
  for (Joint* j : joints_)
    if (j->inWorld_) j->PreStep();
  world_->stepSimulation(dt, 0);
  ++steps_;
  CheckJoints();
  WriteBack();
  contacts_->Collect(*dispatcher_);
  contacts_->Dispatch();
  DispatchJointBreaks();
}

void PhysicsWorld::DetectChanges() {
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    if (b->GetGameObject().Layer() != b->builtLayer_) ReinsertBody(b);
    const Transform& bt = b->GetTransform();
    for (Collider* c : b->colliders_) {
      const Transform& t = c->GetTransform();
      if (t.ChangeCount() == c->recordedChange_) continue;
      c->recordedChange_ = t.ChangeCount();
      // Moved with the body, or moved on it (or away from it)?
      const Vec3 local = glm::inverse(bt.Rotation()) * (t.TransformPoint(c->ShapeOrigin()) - bt.Position());
      const Quat localRotation = glm::normalize(glm::inverse(bt.Rotation()) * t.Rotation());
      if (!SamePose(local, localRotation, c->builtLocalPosition_, c->builtLocalRotation_) ||
          t.LossyScale() != c->builtScale_ || OwnerOf(c) != b)
        MarkPending(c);
    }
  }
  // Wheels moved under another body, or a wheel that found none moved.
  for (PhysicsWheel* w : wheels_) {
    const Transform& t = w->GetTransform();
    if (w->body_ ? !t.IsChildOf(&w->body_->GetTransform()) : t.ChangeCount() != w->recordedChange_) MarkPending(w);
    w->recordedChange_ = t.ChangeCount();
  }
  for (Collider* c : colliders_) {
    if (!c->object_) continue;
    const Transform& t = c->GetTransform();
    if (c->GetGameObject().Layer() != c->builtLayer_) ReinsertOwnObject(c);
    if (c->SourceChanged()) MarkPending(c);
    if (t.ChangeCount() == c->recordedChange_) continue;
    if (t.LossyScale() != c->builtScale_ || OwnerOf(c) != c->attached_) {
      MarkPending(c);
    } else {
      UpdateOwnObjectPose(c);
    }
  }
}

void PhysicsWorld::ApplyTeleports() {
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    Transform& t = b->GetTransform();
    if (b->isKinematic_) {
      if (t.ChangeCount() != b->recordedChange_) b->PushPoseFromTransform(false);
      if (b->movePosition_ || b->moveRotation_) {
        // The kinematic target of this step; Bullet derives the velocity from the move.
        const Vec3 p = b->movePosition_ ? *b->movePosition_ : t.Position();
        const Quat q = b->moveRotation_ ? *b->moveRotation_ : t.Rotation();
        b->body_->setWorldTransform(ToBt(p, q) * ToBt(b->localCom_, b->principal_));
      }
    } else {
      if (b->movePosition_ || b->moveRotation_) {
        const Vec3 p = b->movePosition_ ? *b->movePosition_ : t.Position();
        const Quat q = b->moveRotation_ ? *b->moveRotation_ : t.Rotation();
        b->movePosition_.reset();
        b->moveRotation_.reset();
        t.SetPositionAndRotation(p, q);
      }
      if (t.ChangeCount() != b->recordedChange_) b->PushPoseFromTransform(false);
    }
    b->recordedChange_ = t.ChangeCount();
  }
}

void PhysicsWorld::RunWheels(float dt) {
  for (Rigidbody* b : bodies_)
    if (b->inWorld_ && !b->wheels_.empty()) wheelSolver_->Run(*this, *b, dt);
}

void PhysicsWorld::CheckJoints() {
  for (Joint* j : joints_) {
    if (!j->inWorld_ || !j->constraint_) continue;
    const btJointFeedback& fb = *j->feedback_;
    const Vec3 force = ToVec3(fb.m_appliedForceBodyB);
    const Vec3 torqueAboutCom = ToVec3(fb.m_appliedTorqueBodyB);
    const Vec3 com = ToVec3(j->bodyA_->body_->getCenterOfMassPosition());
    const Vec3 anchor = ToVec3((j->bodyA_->body_->getWorldTransform() * j->constraint_->getFrameOffsetB()).getOrigin());
    const Vec3 torque = torqueAboutCom - glm::cross(anchor - com, force);
    j->currentForce_ = force;
    j->currentTorque_ = torque;
    const float f = glm::length(force), m = glm::length(torque);
    if (f > j->breakForce_ || m > j->breakTorque_) {
      DropConstraint(j);
      j->broken_ = true;
      broken_.push_back({j, f > j->breakForce_ ? f : m});
    }
  }
}

void PhysicsWorld::WriteBack() {
  for (int pass = 0; pass < 2; ++pass)
    for (Rigidbody* b : bodies_) {
      if (!b->inWorld_ || b->isKinematic_ || b->nested_ != (pass == 1)) continue;
      if (b->body_->isActive()) b->PullPoseToTransform();
    }
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    if (b->isKinematic_ && (b->movePosition_ || b->moveRotation_)) {
      Transform& t = b->GetTransform();
      t.SetPositionAndRotation(b->movePosition_ ? *b->movePosition_ : t.Position(),
                               b->moveRotation_ ? *b->moveRotation_ : t.Rotation());
      b->movePosition_.reset();
      b->moveRotation_.reset();
    }
  }
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    b->recordedChange_ = b->GetTransform().ChangeCount();
    for (Collider* c : b->colliders_) c->recordedChange_ = c->GetTransform().ChangeCount();
    for (Collider* c : b->followers_) UpdateOwnObjectPose(c);
  }
}

void PhysicsWorld::DispatchJointBreaks() {
  if (broken_.empty()) return;
  std::vector<std::pair<Ref<Joint>, float>> broken;
  for (auto& [joint, force] : broken_)
    if (joint) broken.emplace_back(joint, force);
  broken_.clear();
  for (auto& [ref, force] : broken) {
    Joint* joint = ref.Get();
    if (!joint) continue;
    GameObject& object = joint->GetGameObject();
    std::vector<Ref<Component>> components;
    for (const auto& c : object.Components()) components.emplace_back(c.get());
    for (const Ref<Component>& c : components) {
      Component* target = c.Get();
      if (!target || !target->IsActiveAndEnabled()) continue;
      const float f = force;
      Guarded(target, "OnJointBreak", [target, f] { target->OnJointBreak(f); });
    }
    if (Joint* still = ref.Get()) GameObject::DestroyImmediate(still);
  }
}

// --- queries -------------------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, bool hitTriggers) {
  Flush();
  const float length = glm::length(direction);
  if (length < 1e-9f || !(maxDistance > 0.0f)) return false;
  const float reach = std::min(maxDistance, 1e7f);
  const btVector3 from = ToBt(origin), to = ToBt(origin + direction / length * reach);
  RayQuery query(from, to, layerMask, hitTriggers);
  query.Cast(*broadphase_);
  if (!query.Hit) return false;
  Collider* found = ColliderOf(query.Object, query.Child);
  if (!found) return false;
  hit.Point = ToVec3(query.Point);
  hit.Normal = glm::normalize(ToVec3(query.Normal));
  hit.Distance = static_cast<float>(query.Fraction) * reach;
  hit.HitCollider = found;
  hit.HitRigidbody = found->attached_;
  return true;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              uint32_t layerMask, RaycastHit& hit, bool hitTriggers) {
  Flush();
  const float length = glm::length(direction);
  if (length < 1e-9f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
  const float reach = std::min(maxDistance, 1e7f);
  const btVector3 from = ToBt(origin), to = ToBt(origin + direction / length * reach);
  btSphereShape sphere(radius);
  btTransform start, end;
  start.setIdentity();
  end.setIdentity();
  start.setOrigin(from);
  end.setOrigin(to);
  SweepQuery query(layerMask, hitTriggers, from, to);
  world_->convexSweepTest(&sphere, start, end, query);
  if (!query.hasHit() || !query.found) return false;
  hit.Point = ToVec3(query.m_hitPointWorld);
  hit.Normal = glm::normalize(ToVec3(query.m_hitNormalWorld));
  hit.Distance = static_cast<float>(query.m_closestHitFraction) * reach;
  hit.HitCollider = query.found;
  hit.HitRigidbody = query.found->attached_;
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                                   bool hitTriggers) {
  Flush();
  if (!(radius > 0.0f)) return {};
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  btTransform pose;
  pose.setIdentity();
  pose.setOrigin(ToBt(center));
  probe.setWorldTransform(pose);
  OverlapQuery query(layerMask, hitTriggers, &probe);
  world_->contactTest(&probe, query);
  std::vector<Collider*> hits = std::move(query.hits);
  std::sort(hits.begin(), hits.end(), [](Collider* a, Collider* b) { return a->CreationOrder() < b->CreationOrder(); });
  return hits;
}

}  // namespace sk
