// Detachable panels: the looseness budget, hanging on a hinge, tearing off by a broken or
// overstretched hinge, and a loose panel's collisions counting as the car's.
#include <gtest/gtest.h>

#include "damage/DetachableObject.h"
#include "damage/VehicleDamageController.h"
#include "engine/core/AnimationCurve.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/DamageableObject.h"

namespace {

// A 1,200 kg body resting on a floor with a bumper on its nose; the bumper's box collider is
// off while it is attached, and a light is mounted on it.
class DetachRig : public ::testing::Test {
 protected:
  DetachRig() {
    sk::GameObject* floor = sk::GameObject::Create("Floor");
    floor->GetTransform().SetPosition(sk::Vec3(0, -0.5f, 0));
    floor->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(100, 1, 100));
    Car = sk::GameObject::Create("Car");
    Car->SetActive(false);
    Car->GetTransform().SetPosition(sk::Vec3(0, 0.5f, 0));
    Body = Car->AddComponent<sk::Rigidbody>();
    Body->SetMass(1200.0f);
    Car->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(1.8f, 1.0f, 4.0f));
    sk::GameObject* bumperObject = sk::GameObject::Create("Bumper", &Car->GetTransform());
    bumperObject->GetTransform().SetLocalPosition(sk::Vec3(0, 0, 2.1f));
    auto* box = bumperObject->AddComponent<sk::BoxCollider>();
    box->SetSize(sk::Vec3(1.8f, 0.3f, 0.2f));
    box->SetEnabled(false);
    Bumper = bumperObject->AddComponent<DetachableObject>();
    Bumper->Mass = 20.0f;
    Bumper->BreakForce = 1e6f;
    Light = sk::GameObject::Create("Light", &bumperObject->GetTransform())->AddComponent<DamageableObject>();
  }

  void Go() {
    Car->SetActive(true);
    engine.Frame(1.0 / 60.0);
  }

  static PartJoint HingeAtLeftEnd() {
    PartJoint j;
    j.hingeAnchor = sk::Vec3(-0.9f, 0, 0);
    j.hingeAxis = sk::Vec3(0, 0, 1);
    return j;
  }

  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::GameObject* Car = nullptr;
  sk::Rigidbody* Body = nullptr;
  DetachableObject* Bumper = nullptr;
  DamageableObject* Light = nullptr;
};

TEST_F(DetachRig, TheLoosenessBudgetIsSpentByAccumulatedOrBySingleLargeBlows) {
  struct Case {
    bool UseLoseHealth;
    std::vector<float> Blows;
    std::vector<bool> LooseAfter;
  };
  const Case cases[] = {
      {true, {0.6f, 0.6f}, {false, true}},
      {false, {0.6f, 0.6f}, {false, false}},
      {false, {1.0f}, {true}},
  };
  for (const Case& c : cases) {
    sk::GameObject* part = sk::GameObject::Create("Panel", &Car->GetTransform());
    auto* panel = part->AddComponent<DetachableObject>();
    panel->UseLoseHealth = c.UseLoseHealth;  // LooseForce 1 by default
    for (size_t i = 0; i < c.Blows.size(); ++i) {
      panel->SetDamageForce(c.Blows[i]);
      EXPECT_EQ(panel->IsLoose(), c.LooseAfter[i]) << "lose health " << c.UseLoseHealth << ", blow " << i;
    }
  }
}

TEST_F(DetachRig, LooseningTakesThePartsMassOffTheCarAndKillsWhatIsMountedOnIt) {
  Bumper->Joints = {HingeAtLeftEnd()};
  Go();
  Bumper->SetAsLoose();
  EXPECT_FLOAT_EQ(Body->Mass(), 1180.0f);
  ASSERT_NE(Bumper->RB.Get(), nullptr);
  EXPECT_FLOAT_EQ(Bumper->RB->Mass(), 20.0f);
  ASSERT_NE(Bumper->Hinge(), nullptr);
  EXPECT_EQ(Bumper->Hinge()->ConnectedBody(), Body);
  EXPECT_TRUE(Bumper->GetGameObject().GetComponent<sk::BoxCollider>()->Enabled());
  EXPECT_FALSE(Light->IsDead());  // the mounted parts die at the next frame step
  engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(Light->IsDead());
  EXPECT_FALSE(Bumper->IsDetached());
  EXPECT_EQ(Bumper->GetTransform().Parent(), &Car->GetTransform());
}

TEST_F(DetachRig, APartWithoutLooseForceHangsLooseFromTheStartAndOneWithoutHingesFallsOff) {
  Bumper->LooseForce = 0.0f;
  Go();
  EXPECT_TRUE(Bumper->IsLoose());
  engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(Bumper->IsDetached());
  EXPECT_EQ(Bumper->GetTransform().Parent(), nullptr);
  const float height = Bumper->GetTransform().Position().y;
  engine.RunFor(0.3);
  EXPECT_LT(Bumper->GetTransform().Position().y, height - 0.05f);  // falls freely
}

TEST_F(DetachRig, AHingeDraggedFurtherThanHalfAMetreLetsGo) {
  Bumper->Joints = {HingeAtLeftEnd()};
  Go();
  Bumper->SetAsLoose();
  Bumper->Update();
  EXPECT_FALSE(Bumper->IsDetached());
  // Drag the bumper 0.6 m sideways: its hinge point is now 0.6 m from where it was fitted.
  Bumper->GetTransform().SetLocalPosition(Bumper->InitialPos() + sk::Vec3(0.6f, 0, 0));
  Bumper->Update();
  EXPECT_TRUE(Bumper->IsDetached());
  EXPECT_EQ(Bumper->GetTransform().Parent(), nullptr);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(Bumper->Hinge(), nullptr);  // it no longer holds the part to the car
}

TEST_F(DetachRig, AHingeThatBreaksUnderThePartsWeightTearsItOff) {
  Bumper->Joints = {HingeAtLeftEnd()};
  Bumper->BreakForce = 1.0f;  // far less than the 20 kg part's weight
  Go();
  Bumper->SetAsLoose();
  engine.RunFor(0.2);
  EXPECT_TRUE(Bumper->IsDetached());
  EXPECT_EQ(Bumper->GetTransform().Parent(), nullptr);
  // Torn off before any frame step saw it loose, the light on it still dies.
  EXPECT_TRUE(Light->IsDead());
}

TEST_F(DetachRig, ALoosePartsCollisionsReachTheCarsDamageController) {
  auto* controller = Car->AddComponent<VehicleDamageController>();
  controller->DamageDistanceCurve = sk::AnimationCurve::Linear(0, 1, 1, 0);
  Bumper->Joints = {HingeAtLeftEnd()};
  Go();
  engine.RunFor(0.3);
  int impacts = 0;
  controller->OnDamageAction.Add([&](const DamageData&) { ++impacts; });
  sk::Collision hit;
  hit.Contacts.push_back(sk::ContactPoint{Bumper->GetTransform().Position(), {0, 0, -1}, 0.0f, {}, {}});
  hit.RelativeVelocity = sk::Vec3(0, 0, -10);
  Bumper->OnCollisionEnter(hit);  // attached: the car's own collider reports, not the part
  EXPECT_EQ(impacts, 0);
  Bumper->SetAsLoose();
  Bumper->OnCollisionEnter(hit);
  EXPECT_EQ(impacts, 1);
}

}  // namespace
