/*
 * Lets a vehicle part come loose under damage, hang on a hinge and finally drop off.
 * SetDamageForce or a zero LooseForce leads to SetAsLoose, which gives the part its own body and,
 * where possible, a hinge to the parent body. Update then watches the hinge, and OnJointBreak ends
 * the link for good. The flags isLoose_ and isDetached_ only ever go from false to true, so each
 * stage happens once.
 */
#include "damage/DetachableObject.h"

#include "damage/VehicleDamageController.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicle/DamageableObject.h"
#include "vehicle/VehicleController.h"

SK_REGISTER_TYPE(DetachableObject);

namespace {

// A hinge point pulled further than this from where it was attached lets go (m, squared).
constexpr float MaxJointDriftSqr = 0.5f * 0.5f;

}  // namespace

void DetachableObject::Reflect(sk::Reflector<DetachableObject>& r) {
  r.Field("Mass", &DetachableObject::Mass);
  r.Field("Drag", &DetachableObject::Drag);
  r.Field("AngularDrag", &DetachableObject::AngularDrag);
  r.Field("LooseForce", &DetachableObject::LooseForce);
  r.Field("BreakForce", &DetachableObject::BreakForce);
  r.Field("Joints", &DetachableObject::Joints);
  r.Field("DamageCheckPoints", &DetachableObject::DamageCheckPoints);
  r.Field("UseLoseHealth", &DetachableObject::UseLoseHealth);
  r.Field("SetNewLayerAfterDetach", &DetachableObject::SetNewLayerAfterDetach);
  r.Field("LayerAfterDetach", &DetachableObject::LayerAfterDetach);
}

// Runs once, from whichever entry point comes first, because damage can arrive before Start. A
// second run would reset LooseHealth and wipe out the damage already taken.
void DetachableObject::Collect() {
  if (started_) return;
  started_ = true;
  TR = &GetTransform();
  DestroyableChilds.clear();
  for (DamageableObject* part : GetComponentsInChildren<DamageableObject>(true)) DestroyableChilds.emplace_back(part);
  Colliders.clear();
  for (sk::Collider* collider : GetComponentsInChildren<sk::Collider>(true)) Colliders.emplace_back(collider);
  ParentBody = {};
  // Starts at the parent, so a body on the part itself is not taken. The loop runs on to the root,
  // so the outermost body found wins.
  for (sk::Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (auto* body = t->GetGameObject().GetComponent<sk::Rigidbody>()) ParentBody = body;
  VehicleDamageController = GetComponentInParent<::VehicleDamageController>();
  Vehicle = {};
  if (VehicleDamageController) Vehicle = VehicleDamageController->GetComponent<VehicleController>();
  initialPos_ = GetTransform().LocalPosition();
  LooseHealth = LooseForce;
}

void DetachableObject::Start() {
  Collect();
  // Zero means loose from the start. A negative LooseForce makes SetDamageForce return early, so
  // force alone never loosens the part.
  if (LooseForce == 0.0f) SetAsLoose();
}

void DetachableObject::SetDamageForce(float force) {
  if (isLoose_ || LooseForce <= 0.0f) return;
  Collect();
  // With LooseForce 100, two hits of 60 leave 40 and then -20, so the second loosens the part.
  // Without UseLoseHealth neither hit does, since each is judged alone.
  if (UseLoseHealth) {
    LooseHealth -= force;
    if (LooseHealth <= 0.0f) SetAsLoose();
  } else if (force >= LooseForce) {
    SetAsLoose();
  }
}

void DetachableObject::SetAsLoose() {
  if (isLoose_) return;
  Collect();
  isLoose_ = true;

  sk::Rigidbody* body = GetGameObject().GetComponent<sk::Rigidbody>();
  if (!body) body = GetGameObject().AddComponent<sk::Rigidbody>();
  body->SetMass(Mass);
  body->SetDrag(Drag);
  body->SetAngularDrag(AngularDrag);
  RB = body;
  for (const sk::Ref<sk::Collider>& collider : Colliders)
    if (collider) collider->SetEnabled(true);

  sk::Rigidbody* parent = ParentBody.Get();
  if (!parent) {
    GetTransform().SetParent(nullptr, true);
    return;
  }
  body->SetInterpolation(parent->Interpolation());
  // The part's mass moves to its own body, keeping the total: a 1200 parent losing a 20 part
  // becomes 1180.
  parent->SetMass(parent->Mass() - Mass);
  // The velocity is taken at the part's position, so it includes the parent's spin and the part
  // starts out moving with the vehicle.
  body->SetVelocity(parent->GetPointVelocity(GetTransform().Position()));
  body->SetAngularVelocity(parent->AngularVelocity());

  // With no hinge made, the next Update finds none and detaches the part.
  if (Joints.empty()) return;
  const PartJoint& j = Joints[static_cast<size_t>(sk::Random::Global().Range(0, static_cast<int>(Joints.size())))];
  auto* hinge = GetGameObject().AddComponent<sk::HingeJoint>();
  hinge->SetAutoConfigureConnectedAnchor(false);
  hinge->SetConnectedBody(parent);
  hinge->SetAnchor(j.hingeAnchor);
  hinge->SetAxis(j.hingeAxis);
  // Uses the local position saved by Collect: anchor (0.5, 0, 0) on a part at (0, 1, 2) gives
  // (0.5, 1, 2).
  hinge->SetConnectedAnchor(j.hingeAnchor + initialPos_);
  hinge->SetEnableCollision(false);
  hinge->SetUseLimits(j.useLimits);
  hinge->SetLimits(sk::JointLimits{j.minLimit, j.maxLimit, j.bounciness});
  hinge->SetUseSpring(j.useSpring);
  hinge->SetSpring(sk::JointSpring{j.springForce, j.springDamper, j.springTargetPosition});
  hinge->SetBreakForce(BreakForce);
  // Only force can break the hinge; twisting alone cannot.
  hinge->SetBreakTorque(sk::Mathf::Infinity);
  hinge_ = hinge;
  // Stored in the parent's space, so the drift check in Update is not affected by the vehicle's
  // own movement.
  if (sk::Transform* p = GetTransform().Parent())
    OnStartJointPos = p->InverseTransformPoint(GetTransform().TransformPoint(j.hingeAnchor));
}

void DetachableObject::KillChilds() {
  if (ChildsIsDestroyed) return;
  for (const sk::Ref<DamageableObject>& part : DestroyableChilds)
    if (part) part->Kill();
  ChildsIsDestroyed = true;
}

void DetachableObject::Update() {
  if (!isLoose_ || isDetached_) return;
  KillChilds();
  sk::HingeJoint* hinge = hinge_.Get();
  // The hinge is missing when physics broke it or when none was made; both finish the detachment.
  if (!hinge) {
    OnJointBreak(0.0f);
    return;
  }
  if (sk::Transform* p = GetTransform().Parent()) {
    const sk::Vec3 attached = p->TransformPoint(OnStartJointPos);
    const sk::Vec3 now = GetTransform().TransformPoint(hinge->Anchor());
    const sk::Vec3 d = attached - now;
    // Compares squared lengths to avoid a root: a drift of 0.6 m gives 0.36, above 0.25, and lets
    // go.
    if (glm::dot(d, d) > MaxJointDriftSqr) OnJointBreak(0.0f);
  }
}

// Called for a broken hinge and by Update; the first call wins, and the force is not used.
void DetachableObject::OnJointBreak(float) {
  if (isDetached_) return;
  Collect();
  // A hinge can break in the very step the part came loose, before a frame step killed what is
  // mounted on it: a light must not fly off still lit.
  if (isLoose_) KillChilds();
  SetEnabled(false);
  isDetached_ = true;
  if (SetNewLayerAfterDetach) GetGameObject().SetLayer(LayerAfterDetach);
  // A hinge that only drifted too far is still in the world: it goes with the part's link.
  if (sk::HingeJoint* hinge = hinge_.Get()) sk::GameObject::Destroy(hinge);
  // Keeps the world pose, so the part drops from where it hangs.
  GetTransform().SetParent(nullptr, true);
}

// A hanging part still counts as the vehicle, so its hits are passed on until it detaches.
void DetachableObject::OnCollisionEnter(const sk::Collision& collision) {
  if (!isLoose_ || isDetached_) return;
  if (VehicleDamageController) VehicleDamageController->OnCollisionEnter(collision);
  if (Vehicle) Vehicle->OnCollisionEnter(collision);
}
