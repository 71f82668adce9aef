#pragma once
// A body part (bumper, bonnet, door, boot lid, spoiler) that collision damage first loosens
// and then tears off.
//
//   attached --(looseness budget used up / LooseForce 0 / SetAsLoose)--> loose
//   loose    --(hinge broken / no hinge / hinge point pulled > 0.5 m)--> detached
//
// Attached, it is a plain child of the vehicle body and its colliders are off. Loose, it has
// a rigid body of its own (its mass taken off the vehicle's), hangs by one hinge chosen at
// random from Joints, the damageable parts mounted on it die, and its collisions count as the
// vehicle's. Detached, it leaves the vehicle's hierarchy and falls freely. There is no way
// back.
#include <vector>

#include "core/Layer.h"
#include "damage/PartJoint.h"
#include "engine/core/Types.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class DamageableObject;
class VehicleController;
class VehicleDamageController;

class DetachableObject : public sk::Component {
 public:
  // --- authored ------------------------------------------------------------------------------
  // Of the part's own body (kg); also taken off the vehicle body when the part comes loose.
  float Mass = 0.1f;
  float Drag = 0.0f;
  float AngularDrag = 0.05f;
  // Looseness budget; 0 makes the part loose from the start.
  float LooseForce = 1.0f;
  // Break force of the hinge (N).
  float BreakForce = 25.0f;
  // Hinges to choose from; none: the part falls off once loose.
  std::vector<PartJoint> Joints;
  // Where the damage controller measures an impact's distance to the part (local).
  std::vector<sk::Vec3> DamageCheckPoints{sk::Vec3(0.0f)};
  // Accumulate damage (true) or require one hit of at least LooseForce (false).
  bool UseLoseHealth = true;
  bool SetNewLayerAfterDetach = false;
  ::Layer LayerAfterDetach;

  // --- found at the start step ---------------------------------------------------------------
  bool ChildsIsDestroyed = false;
  std::vector<sk::Ref<DamageableObject>> DestroyableChilds;
  std::vector<sk::Ref<sk::Collider>> Colliders;
  sk::Ref<sk::Transform> TR;
  sk::Ref<sk::Rigidbody> RB;
  sk::Ref<sk::Rigidbody> ParentBody;
  sk::Ref<::VehicleDamageController> VehicleDamageController;
  sk::Ref<VehicleController> Vehicle;
  // The hinge point in the parent's local space at the moment of loosening.
  sk::Vec3 OnStartJointPos{0.0f};
  float LooseHealth = 0.0f;

  bool IsLoose() const { return isLoose_; }
  bool IsDetached() const { return isDetached_; }
  sk::HingeJoint* Hinge() const { return hinge_.Get(); }
  const sk::Vec3& InitialPos() const { return initialPos_; }

  // An impact's share for one of the DamageCheckPoints (from the damage controller).
  void SetDamageForce(float force);
  // Loose now (once; later calls do nothing).
  void SetAsLoose();
  // The hinge broke or let go: the part leaves the vehicle.
  void OnJointBreak(float breakForce) override;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const sk::Collision& collision) override;

  static void Reflect(sk::Reflector<DetachableObject>& r);

 private:
  // The start step's look-ups; run early when the part is loosened before its start.
  void Collect();
  // Kills the damageable parts mounted on the part, once.
  void KillChilds();

  sk::Ref<sk::HingeJoint> hinge_;
  sk::Vec3 initialPos_{0.0f};
  bool isLoose_ = false;
  bool isDetached_ = false;
  bool started_ = false;
};
