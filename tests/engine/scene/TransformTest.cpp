// Transforms: world and local poses through a parent that is moved, turned and scaled,
// re-parenting with and without keeping the world pose, and the change counter physics reads.
#include <gtest/gtest.h>

#include "engine/core/VecMath.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace {

bool Near(const sk::Vec3& a, const sk::Vec3& b) { return glm::length(a - b) < 1e-4f; }

}  // namespace

class Transforms : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = &sk::GameObject::Create("Parent")->GetTransform();
    child = &sk::GameObject::Create("Child", parent)->GetTransform();
    // Parent at (10, 0, 0), turned 90° to the right (its forward is +x), scaled by 2.
    parent->SetPositionAndRotation({10, 0, 0}, sk::VecMath::Euler(0, 90, 0));
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({0, 0, 1});  // one unit ahead in the parent's space
  }
  sk::Engine engine;
  sk::Transform* parent = nullptr;
  sk::Transform* child = nullptr;
};

TEST_F(Transforms, WorldPoseComesThroughTheParent) {
  EXPECT_TRUE(Near(parent->Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(parent->Right(), {0, 0, -1}));
  EXPECT_TRUE(Near(child->Position(), {12, 0, 0}));  // 1 ahead, scaled by 2
  EXPECT_TRUE(Near(child->LossyScale(), {2, 2, 2}));
  EXPECT_TRUE(Near(child->Forward(), {1, 0, 0}));

  // Points, directions and vectors, there and back.
  const sk::Vec3 local{1, 2, 3};
  EXPECT_TRUE(Near(parent->InverseTransformPoint(parent->TransformPoint(local)), local));
  EXPECT_TRUE(Near(parent->TransformDirection({0, 0, 1}), {1, 0, 0}));  // rotation only
  EXPECT_TRUE(Near(parent->TransformVector({0, 0, 1}), {2, 0, 0}));     // rotation and scale
  EXPECT_TRUE(Near(parent->InverseTransformDirection({1, 0, 0}), {0, 0, 1}));

  // Setting a world pose on the child writes the local one that gives it.
  child->SetPosition({10, 4, 0});
  EXPECT_TRUE(Near(child->LocalPosition(), {0, 2, 0}));
  child->SetRotation(sk::VecMath::Euler(0, 180, 0));
  EXPECT_TRUE(Near(child->LocalEulerAngles(), {0, 90, 0}));
  EXPECT_TRUE(Near(child->Forward(), {0, 0, -1}));

  // Moving the parent moves the child.
  parent->SetPosition({0, 0, 0});
  EXPECT_TRUE(Near(child->Position(), {0, 4, 0}));
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOnRequest) {
  sk::Transform* other = &sk::GameObject::Create("Other")->GetTransform();
  other->SetPosition({0, 5, 0});
  const sk::Vec3 world = child->Position();
  child->SetParent(other, true);
  EXPECT_EQ(child->Parent(), other);
  EXPECT_TRUE(Near(child->Position(), world));
  EXPECT_TRUE(Near(child->Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(child->LossyScale(), {2, 2, 2}));
  EXPECT_EQ(parent->ChildCount(), 0u);

  const sk::Vec3 local = child->LocalPosition();
  EXPECT_TRUE(Near(local, {12, -5, 0}));
  child->SetParent(parent, false);  // the local pose stays instead
  EXPECT_TRUE(Near(child->LocalPosition(), local));
  EXPECT_TRUE(Near(child->Position(), parent->TransformPoint(local)));
  EXPECT_EQ(parent->GetChild(0), child);

  // A cycle is refused.
  parent->SetParent(child);
  EXPECT_EQ(parent->Parent(), nullptr);
  EXPECT_TRUE(child->IsChildOf(parent));
  EXPECT_EQ(child->Root(), parent);
}

TEST_F(Transforms, ChildOrderIsKeptAndCanBeChanged) {
  sk::Transform* second = &sk::GameObject::Create("Second", parent)->GetTransform();
  sk::Transform* third = &sk::GameObject::Create("Third", parent)->GetTransform();
  EXPECT_EQ(parent->Children(), (std::vector<sk::Transform*>{child, second, third}));
  third->SetSiblingIndex(0);
  EXPECT_EQ(parent->Children(), (std::vector<sk::Transform*>{third, child, second}));
  EXPECT_EQ(second->GetSiblingIndex(), 2);
  EXPECT_EQ(parent->Find("Second"), second);
}

TEST_F(Transforms, ChangeCountFollowsEveryChangeOfTheWorldPose) {
  const uint64_t childBefore = child->ChangeCount();
  const uint64_t parentBefore = parent->ChangeCount();
  parent->SetPosition({1, 2, 3});
  EXPECT_GT(child->ChangeCount(), childBefore);  // a parent's move moves the child too
  EXPECT_GT(parent->ChangeCount(), parentBefore);
  const uint64_t childNow = child->ChangeCount();
  const uint64_t parentNow = parent->ChangeCount();
  child->SetLocalRotation(sk::VecMath::Euler(0, 10, 0));
  EXPECT_GT(child->ChangeCount(), childNow);
  EXPECT_EQ(parent->ChangeCount(), parentNow);  // a child's move leaves the parent alone
  (void)child->Position();                      // reading changes nothing
  EXPECT_EQ(child->ChangeCount(), childNow + 1);
}
