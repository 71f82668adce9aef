// Activation reaches a whole subtree before any component hears of it, and a component may
// remove itself while it wakes.
#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace {

class SeesChildActive : public sk::Component {
 public:
  void Awake() override {
    auto& children = GetTransform().Children();
    ChildActiveAtAwake = !children.empty() && children.front()->GetGameObject().ActiveInHierarchy();
  }
  bool ChildActiveAtAwake = false;
};

class RemovesItself : public sk::Component {
 public:
  void Awake() override { sk::GameObject::DestroyImmediate(this); }
};

class CountsAwake : public sk::Component {
 public:
  void Awake() override { ++Awakes; }
  int Awakes = 0;
};

TEST(ActivationOrder, ChildrenAreActiveWhenTheParentWakes) {
  sk::Engine engine;
  auto* parent = sk::GameObject::Create("Parent");
  parent->SetActive(false);
  sk::GameObject::Create("Child", &parent->GetTransform());
  auto* probe = parent->AddComponent<SeesChildActive>();
  parent->SetActive(true);
  EXPECT_TRUE(probe->ChildActiveAtAwake);
}

TEST(ActivationOrder, AComponentRemovingItselfInAwakeLeavesTheOthersAwake) {
  sk::Engine engine;
  auto* object = sk::GameObject::Create("Object");
  object->SetActive(false);
  object->AddComponent<RemovesItself>();
  auto* after = object->AddComponent<CountsAwake>();
  object->SetActive(true);
  EXPECT_EQ(after->Awakes, 1);
  EXPECT_EQ(object->GetComponent<RemovesItself>(), nullptr);

  // Added to an active object, it is gone before AddComponent returns.
  EXPECT_EQ(object->AddComponent<RemovesItself>(), nullptr);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(after->Awakes, 1);
}

}  // namespace
