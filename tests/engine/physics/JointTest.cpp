// Hinge and configurable joints: limits, springs, the linear limit, breaking.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace sk {
namespace {

using test::PhysicsScene;

constexpr float G = 9.81f;

class BreakLog : public Component {
 public:
  std::vector<float> Forces;
  void OnJointBreak(float force) override { Forces.push_back(force); }
};

// A 1 m box hanging by its top face centre from a joint to the world.
template <typename J>
J* Hang(PhysicsScene& s, GameObject*& box, float mass) {
  box = s.Box("Weight", Vec3(0, 10, 0), Vec3(1), mass);
  auto* joint = box->AddComponent<J>();
  joint->SetAnchor(Vec3(0, 0.5f, 0));
  return joint;
}

TEST(JointTest, JointHoldsBelowItsBreakForceAndBreaksAboveItOnce) {
  // A 10 kg weight holds on a joint that breaks at 300 N (three times its weight); pulling with
  // 400 N more breaks it: OnJointBreak comes once with about the force that broke it, the joint
  // component goes, and the weight falls.
  PhysicsScene s;
  GameObject* box = nullptr;
  auto* joint = Hang<ConfigurableJoint>(s, box, 10.0f);
  for (int axis = 0; axis < 3; ++axis) {
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
  }
  joint->SetBreakForce(300.0f);
  auto* log = box->AddComponent<BreakLog>();
  Ref<ConfigurableJoint> ref = joint;
  s.Seconds(1.0);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(log->Forces.empty());
  EXPECT_NEAR(box->GetTransform().Position().y, 10.0f, 0.01f);
  EXPECT_NEAR(joint->CurrentForce().y, 10.0f * G, 1.0f);  // the joint carries the weight

  Rigidbody* body = box->GetComponent<Rigidbody>();
  for (int i = 0; i < 5; ++i) {
    body->AddForce(Vec3(0, -400, 0));
    s.Steps(1);
  }
  ASSERT_EQ(log->Forces.size(), 1u);
  EXPECT_GT(log->Forces[0], 300.0f);
  EXPECT_LT(log->Forces[0], 600.0f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(box->GetComponent<Joint>(), nullptr);
  s.Seconds(0.5);
  EXPECT_LT(box->GetTransform().Position().y, 8.0f);
  EXPECT_EQ(log->Forces.size(), 1u);
}

TEST(JointTest, BreakTorqueBreaksATwistedJoint) {
  // A joint that holds any force but no more than 50 N·m breaks when twisted with 200 N·m.
  PhysicsScene s;
  GameObject* box = nullptr;
  auto* joint = Hang<ConfigurableJoint>(s, box, 5.0f);
  joint->SetXMotion(ConfigurableJointMotion::Locked);
  joint->SetYMotion(ConfigurableJointMotion::Locked);
  joint->SetZMotion(ConfigurableJointMotion::Locked);
  joint->SetAngularXMotion(ConfigurableJointMotion::Locked);
  joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
  joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
  joint->SetBreakTorque(50.0f);
  auto* log = box->AddComponent<BreakLog>();
  s.Seconds(0.5);
  EXPECT_TRUE(log->Forces.empty());
  for (int i = 0; i < 5; ++i) {
    box->GetComponent<Rigidbody>()->AddTorque(Vec3(0, 200, 0));
    s.Steps(1);
  }
  ASSERT_EQ(log->Forces.size(), 1u);
  EXPECT_GT(log->Forces[0], 50.0f);
}

TEST(JointTest, HingeLimitsHoldAgainstATorque) {
  // A door hinged about its vertical edge, limited to ±30°, pushed with 200 N·m for 2 s stops at
  // +30° (within 1.5°) and never passes it; pushed the other way it stops at −30°.
  PhysicsScene s;
  GameObject* door = s.Box("Door", Vec3(0.5f, 1, 0), Vec3(1, 2, 0.1f), 20.0f);
  auto* hinge = door->AddComponent<HingeJoint>();
  hinge->SetAnchor(Vec3(-0.5f, 0, 0));
  hinge->SetAxis(Vec3(0, 1, 0));
  hinge->SetUseLimits(true);
  hinge->SetLimits({-30.0f, 30.0f, 0.0f});
  Rigidbody* body = door->GetComponent<Rigidbody>();
  body->SetUseGravity(false);
  float most = 0.0f;
  for (int i = 0; i < 100; ++i) {
    body->AddTorque(Vec3(0, 200, 0));
    s.Steps(1);
    most = std::max(most, hinge->Angle());
  }
  EXPECT_NEAR(hinge->Angle(), 30.0f, 1.5f);
  EXPECT_LT(most, 31.5f);
  // The door's yaw agrees with the hinge angle, and its hinged edge stays put.
  EXPECT_NEAR(door->GetTransform().EulerAngles().y, 30.0f, 1.5f);
  EXPECT_NEAR(glm::length(door->GetTransform().TransformPoint(Vec3(-0.5f, 0, 0)) - Vec3(0, 1, 0)), 0.0f, 0.01f);
  for (int i = 0; i < 150; ++i) {
    body->AddTorque(Vec3(0, -200, 0));
    s.Steps(1);
  }
  EXPECT_NEAR(hinge->Angle(), -30.0f, 1.5f);
}

TEST(JointTest, HingeSpringSwingsBackToItsTarget) {
  // A spring of 100 N·m/rad with a damper, target 20°: the door settles at 20° on its own.
  PhysicsScene s;
  GameObject* door = s.Box("Door", Vec3(0.5f, 1, 0), Vec3(1, 2, 0.1f), 20.0f);
  auto* hinge = door->AddComponent<HingeJoint>();
  hinge->SetAnchor(Vec3(-0.5f, 0, 0));
  hinge->SetAxis(Vec3(0, 1, 0));
  hinge->SetUseSpring(true);
  hinge->SetSpring({100.0f, 20.0f, 20.0f});
  door->GetComponent<Rigidbody>()->SetUseGravity(false);
  s.Seconds(6.0);
  EXPECT_NEAR(hinge->Angle(), 20.0f, 1.0f);
}

TEST(JointTest, HingeBetweenTwoBodiesKeepsTheirAnchorsTogether) {
  // A flap hinged to a falling cart: both fall together and the hinge points coincide.
  PhysicsScene s;
  GameObject* cart = s.Box("Cart", Vec3(0, 10, 0), Vec3(2, 1, 2), 50.0f);
  GameObject* flap = s.Box("Flap", Vec3(1.5f, 10, 0), Vec3(1, 0.1f, 2), 2.0f);
  auto* hinge = flap->AddComponent<HingeJoint>();
  hinge->SetConnectedBody(cart->GetComponent<Rigidbody>());
  hinge->SetAnchor(Vec3(-0.5f, 0, 0));
  hinge->SetAxis(Vec3(0, 0, 1));
  s.Seconds(1.0);
  const Vec3 onFlap = flap->GetTransform().TransformPoint(Vec3(-0.5f, 0, 0));
  const Vec3 onCart = cart->GetTransform().TransformPoint(hinge->ConnectedAnchor());
  EXPECT_NEAR(glm::length(onFlap - onCart), 0.0f, 0.01f);
  // Free fall of 50 steps: 10 − g·dt²·50·51/2.
  EXPECT_NEAR(cart->GetTransform().Position().y, 10.0f - G * 0.0004f * 50 * 51 / 2, 0.02f);
}

TEST(JointTest, ConfigurableLinearLimitLetsTheBodyHangOnItsSlack) {
  // A weight on a joint with y limited to 0.5 m of slack and the other axes locked sinks 0.5 m
  // and hangs there; with a soft limit of spring k it sinks a further m·g/k.
  for (float spring : {0.0f, 20000.0f}) {
    PhysicsScene s;
    GameObject* box = nullptr;
    auto* joint = Hang<ConfigurableJoint>(s, box, 100.0f);
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Limited);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetLinearLimit({0.5f, 0.0f});
    joint->SetLinearLimitSpring({spring, spring > 0 ? 2000.0f : 0.0f});
    s.Seconds(4.0);
    const float stretch = spring > 0 ? 100.0f * G / spring : 0.0f;
    EXPECT_NEAR(box->GetTransform().Position().y, 10.0f - 0.5f - stretch, 0.01f + stretch * 0.15f) << spring;
    EXPECT_NEAR(joint->LinearOffset().y, -0.5f - stretch, 0.01f + stretch * 0.15f) << spring;
    EXPECT_NEAR(box->GetTransform().Position().x, 0.0f, 1e-3f);
  }
}

TEST(JointTest, RestPoseIsTakenWhenTheJointIsSetUp) {
  // The door is turned to 40° while its sprung hinge is set up and turned back at once: the
  // hinge's rest pose is 40°, so its spring (target 0° from rest) swings the door to 40°.
  PhysicsScene s;
  GameObject* door = s.Box("Door", Vec3(0.5f, 1, 0), Vec3(1, 2, 0.1f), 20.0f);
  door->GetComponent<Rigidbody>()->SetUseGravity(false);
  Transform& t = door->GetTransform();
  const Vec3 edge(0, 1, 0);
  t.SetPositionAndRotation(edge + VecMath::Euler(0, 40, 0) * Vec3(0.5f, 0, 0), VecMath::Euler(0, 40, 0));
  auto* hinge = door->AddComponent<HingeJoint>();
  hinge->SetAnchor(Vec3(-0.5f, 0, 0));
  hinge->SetAxis(Vec3(0, 1, 0));
  hinge->SetUseSpring(true);
  hinge->SetSpring({200.0f, 40.0f, 0.0f});
  t.SetPositionAndRotation(Vec3(0.5f, 1, 0), VecMath::Identity);
  s.Steps(1);
  EXPECT_NEAR(hinge->Angle(), -40.0f, 2.0f);
  s.Seconds(5.0);
  EXPECT_NEAR(t.EulerAngles().y, 40.0f, 1.0f);
  EXPECT_NEAR(hinge->Angle(), 0.0f, 1.0f);
}

TEST(JointTest, JointsLeaveWithTheirBodyAndComeBack) {
  PhysicsScene s;
  GameObject* box = nullptr;
  auto* joint = Hang<HingeJoint>(s, box, 10.0f);
  joint->SetAxis(Vec3(0, 0, 1));
  s.Seconds(0.5);
  EXPECT_TRUE(joint->InWorld());
  box->SetActive(false);
  EXPECT_FALSE(joint->InWorld());
  box->SetActive(true);
  s.Seconds(1.0);
  EXPECT_TRUE(joint->InWorld());
  EXPECT_NEAR(box->GetTransform().Position().y, 10.0f, 0.01f);
}

}  // namespace
}  // namespace sk
