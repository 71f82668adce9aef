#pragma once
// Joint: the base of the joints that tie the body on this object to a connected body (or to the
// world when there is none). The joint's frame sits at Anchor (local to this object) with its
// primary axis along Axis; the pose of both bodies when the joint is made is its rest pose.
//
// The rest pose is taken when the joint is enabled and whenever its bodies, anchors or axes are
// set, from the objects' poses at that moment (so code may pose the objects, set the joint up and
// move them back).
//
// A joint whose constraint force exceeds BreakForce (N) or whose torque about the anchor exceeds
// BreakTorque (N·m) breaks: it leaves the world, OnJointBreak(force) reaches the components of
// this object once, and the joint component is removed.
#include <limits>
#include <memory>

#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class btGeneric6DofSpring2Constraint;
struct btJointFeedback;

namespace sk {

class Rigidbody;
class PhysicsWorld;

class Joint : public Component {
 public:
  ~Joint() override;

  Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  const Vec3& Anchor() const { return anchor_; }
  void SetAnchor(const Vec3& localAnchor);
  const Vec3& Axis() const { return axis_; }
  void SetAxis(const Vec3& localAxis);
  // When set, the connected anchor is wherever the anchor is when the joint is made.
  bool AutoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void SetAutoConfigureConnectedAnchor(bool automatic);
  // Local to the connected body's object, or world coordinates without a connected body.
  const Vec3& ConnectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vec3& anchor);
  float BreakForce() const { return breakForce_; }
  void SetBreakForce(float force);
  float BreakTorque() const { return breakTorque_; }
  void SetBreakTorque(float torque);
  // Whether the two joined bodies still collide with each other.
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool enable);

  // The force (N) and torque about the anchor (N·m) the joint applied to this body in the last step.
  Vec3 CurrentForce() const { return currentForce_; }
  Vec3 CurrentTorque() const { return currentTorque_; }
  bool IsBroken() const { return broken_; }
  // Whether the constraint is in the world now.
  bool InWorld() const { return inWorld_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(Reflector<Joint>& r);

 protected:
  Joint() = default;
  // Sets the axes' motions, limits and springs on the constraint. Frames: x along Axis.
  virtual void Configure(btGeneric6DofSpring2Constraint& constraint) const = 0;
  // The joint's second frame axis in the object's frame (perpendicular to Axis after fixing).
  virtual Vec3 SecondaryAxis() const;
  // Whether Axis and SecondaryAxis are world directions rather than local ones.
  virtual bool WorldAxes() const { return false; }
  // Just before each physics step, while in the world.
  virtual void PreStep() {}
  // A setting changed: applied to the live constraint at once.
  void Reconfigure();
  // The frame or bodies changed: the rest pose is taken now and the constraint is made anew
  // before the next step.
  void Rebuild();
  // Takes the joint frame on both sides from the objects' current poses.
  void CaptureRestPose();
  btGeneric6DofSpring2Constraint* Constraint() const { return constraint_.get(); }

 private:
  friend class PhysicsWorld;

  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_{0.0f};
  Vec3 axis_{1.0f, 0.0f, 0.0f};
  bool autoConfigureConnectedAnchor_ = true;
  Vec3 connectedAnchor_{0.0f};
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool enableCollision_ = false;

  // Physics state.
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint_;
  std::unique_ptr<btJointFeedback> feedback_;
  Rigidbody* bodyA_ = nullptr;
  Rigidbody* bodyB_ = nullptr;
  uint64_t frameVersionA_ = 0, frameVersionB_ = 0;
  bool inWorld_ = false;
  bool pending_ = false;
  bool broken_ = false;
  // The joint frame in this object's frame and in the connected object's (or the world's), its
  // scale left out, as captured by CaptureRestPose.
  Vec3 framePosition_{0.0f}, connectedFramePosition_{0.0f};
  Quat frameRotation_{1.0f, 0.0f, 0.0f, 0.0f}, connectedFrameRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool warned_ = false;
  Vec3 currentForce_{0.0f}, currentTorque_{0.0f};
};

}  // namespace sk
