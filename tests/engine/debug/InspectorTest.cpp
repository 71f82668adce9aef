// The inspector's model: the object tree, the fields of components as the data files write
// them, and live edits that reach the component (and the physics behind it).
#include <gtest/gtest.h>

#include "engine/debug/Inspector.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/debug/InspectorTestSupport.h"

namespace sk {
namespace {

using test::BuggyScene;

TEST(InspectorTest, TheObjectTreeListsEveryObjectDepthFirstWithItsDepth) {
  Engine engine;
  GameObject* a = GameObject::Create("A");
  GameObject* a1 = GameObject::Create("A1", &a->GetTransform());
  GameObject::Create("A1x", &a1->GetTransform());
  GameObject* a2 = GameObject::Create("A2", &a->GetTransform());
  a2->SetActive(false);
  GameObject::Create("B");

  std::vector<std::string> names;
  std::vector<int> depths;
  for (const Inspector::TreeNode& node : Inspector::ObjectTree()) {
    names.push_back(node.Name);
    depths.push_back(node.Depth);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "A1x", "A2", "B"}));
  EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 1, 0}));
  const auto nodes = Inspector::ObjectTree();
  EXPECT_TRUE(nodes[0].HasChildren);
  EXPECT_FALSE(nodes[2].HasChildren);
  EXPECT_FALSE(nodes[3].ActiveInHierarchy);  // inactive objects are listed, marked
  EXPECT_EQ(nodes[1].Object.Get(), a1);
}

TEST(InspectorTest, AComponentShowsEveryReflectedFieldWithBaseFieldsFirst) {
  BuggyScene scene;
  GameObject* buggy = scene.Buggy();
  ASSERT_NE(buggy, nullptr);
  const auto components = Inspector::Describe(buggy->GetTransform().Find("Wheel_FL")->GetGameObject());
  const Inspector::ComponentFields* wheel = nullptr;
  for (const auto& entry : components)
    if (entry.TypeName == "PhysicsWheel") wheel = &entry;
  ASSERT_NE(wheel, nullptr);
  std::vector<std::string> names;
  for (const auto& field : wheel->Fields) names.push_back(field.Name);
  // The same list the loader reads, in declaration order.
  EXPECT_EQ(names, (std::vector<std::string>{"Mass", "Radius", "WheelDampingRate", "SuspensionDistance",
                                             "ForceAppPointDistance", "Center", "SuspensionSpring", "ForwardFriction",
                                             "SidewaysFriction", "MotorTorque", "BrakeTorque", "SteerAngle"}));
  EXPECT_EQ(wheel->Fields[6].Value["Spring"].get<double>(), 40000.0);  // as loaded from the template
  ASSERT_TRUE(wheel->Fields[1].Range.has_value());
  EXPECT_FALSE(wheel->Fields[1].Range->Contains(0.0));  // a radius is positive
}

TEST(InspectorTest, AnEditReachesTheComponentOrIsRefusedLeavingTheFieldAsItWas) {
  BuggyScene scene;
  GameObject* buggy = scene.Buggy();
  ASSERT_NE(buggy, nullptr);
  auto* wheel = buggy->GetTransform().Find("Wheel_FL")->GetGameObject().GetComponent<PhysicsWheel>();
  ASSERT_NE(wheel, nullptr);
  // Applied in order: each refused value must leave what the previous row set.
  struct Case {
    const char* Field;
    Json Value;
    const char* Refusal;  // part of the message; null: accepted
    Json After;           // the field's value afterwards
  };
  const Json softSpring = {{"Spring", 25000.0}, {"Damper", 6000.0}, {"TargetPosition", 0.3f}};
  const Case cases[] = {
      {"Radius", 0.4, nullptr, 0.4f},
      {"Center", Json::array({0.0, 0.1, 0.0}), nullptr, Json::array({0.0, 0.1f, 0.0})},
      // A struct field takes the members given and keeps the others.
      {"SuspensionSpring", {{"Spring", 25000}}, nullptr, softSpring},
      {"Radius", -1.0, "0 < value", 0.4f},             // outside the field's range
      {"Radius", "large", "expected a number", 0.4f},  // wrong kind
      // A vector whose second number is bad is not left with its first one changed.
      {"Center", Json::array({0.5, "up", 0.0}), "expected a number", Json::array({0.0, 0.1f, 0.0})},
      {"SuspensionSpring", {{"Spring", -5}}, "0 <= value", softSpring},
      {"Grip", 1.0, "no field \"Grip\"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " = " + c.Value.dump());
    const std::string error = Inspector::SetField(*wheel, c.Field, c.Value);
    if (c.Refusal) {
      EXPECT_NE(error.find(c.Refusal), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
    if (!c.After.is_null()) {
      EXPECT_EQ(Inspector::GetField(*wheel, c.Field), c.After);
    }
  }
  EXPECT_FLOAT_EQ(wheel->Radius, 0.4f);
  EXPECT_FLOAT_EQ(wheel->SuspensionSpring.Spring, 25000.0f);
}

TEST(InspectorTest, AReferenceIsShownAsAPathButNotEdited) {
  Engine engine;
  engine.AddModule<PhysicsWorld>();
  GameObject* target = GameObject::Create("Target");
  target->AddComponent<Rigidbody>();
  GameObject* holder = GameObject::Create("Holder");
  holder->AddComponent<Rigidbody>();
  auto* joint = holder->AddComponent<HingeJoint>();
  joint->SetConnectedBody(target->GetComponent<Rigidbody>());

  const Inspector::Field* connected = nullptr;
  const auto components = Inspector::Describe(*holder);
  for (const auto& entry : components)
    for (const auto& field : entry.Fields)
      if (field.Name == "ConnectedBody") connected = &field;
  ASSERT_NE(connected, nullptr);
  EXPECT_EQ(connected->Value["ref"], "/Target");
  EXPECT_FALSE(connected->Editable);
  EXPECT_NE(Inspector::SetField(*joint, "ConnectedBody", Json{{"ref", "/Holder"}, {"component", "Rigidbody"}}), "");
  EXPECT_EQ(joint->ConnectedBody(), target->GetComponent<Rigidbody>());
}

// The body's height over the floor after the car has settled.
float SettledHeight(BuggyScene& scene, GameObject& buggy) {
  scene.Seconds(3.0);
  return buggy.GetTransform().Position().y;
}

TEST(InspectorTest, ASofterSpringOrAHeavierBodySetLiveMakesTheCarSitLower) {
  // Each wheel carries W = m g / 4 = 2943 N and sits W / k below where the spring is relaxed.
  // Halving k from 40,000 to 20,000 N/m adds 2943 / 20000 − 2943 / 40000 = 0.074 m of sag;
  // doubling the mass adds the same. The edits are made on the running car, settled (and so
  // asleep in the physics world): it must wake and sink.
  struct Case {
    const char* Object;
    const char* Component;
    const char* Field;
    Json Value;
  };
  const Case cases[] = {
      {"Wheel_FL", "PhysicsWheel", "SuspensionSpring", {{"Spring", 20000}}},
      {"", "Rigidbody", "Mass", 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Component) + "." + c.Field);
    BuggyScene scene;
    GameObject* buggy = scene.Buggy();
    ASSERT_NE(buggy, nullptr);
    const float before = SettledHeight(scene, *buggy);
    if (std::string(c.Object).empty()) {
      ASSERT_EQ(Inspector::SetField(*buggy->GetComponent(c.Component), c.Field, c.Value), "");
    } else {
      for (const char* name : {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"})
        ASSERT_EQ(Inspector::SetField(*buggy->GetTransform().Find(name)->GetGameObject().GetComponent(c.Component),
                                      c.Field, c.Value),
                  "");
    }
    const float after = SettledHeight(scene, *buggy);
    EXPECT_NEAR(before - after, 0.074f, 0.01f);
  }
}

}  // namespace
}  // namespace sk
