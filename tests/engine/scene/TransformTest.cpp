// Transforms: world and local poses through a parent that is moved, turned and scaled,
// re-parenting with and without keeping the world pose, and the change counter physics reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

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

// A moving parent marks only what was read below it since its last move. Whatever mix of moves,
// reads and re-parenting, every world value must still come out as the product of the local
// poses down the chain, and the change count of every transform whose world pose moved must
// take a value it never had (physics would otherwise miss the move), the others keep theirs.
TEST(TransformMarking, WorldValuesAndChangeCountsHoldThroughMovesReadsAndReparenting) {
  sk::Engine engine;
  // root -> arm -> hand -> finger, and a second branch root2 -> side.
  auto make = [](const char* name, sk::Transform* parent) {
    return &sk::GameObject::Create(name, parent)->GetTransform();
  };
  sk::Transform* root = make("Root", nullptr);
  sk::Transform* arm = make("Arm", root);
  sk::Transform* hand = make("Hand", arm);
  sk::Transform* finger = make("Finger", hand);
  sk::Transform* root2 = make("Root2", nullptr);
  sk::Transform* side = make("Side", root2);
  const std::vector<sk::Transform*> all = {root, arm, hand, finger, root2, side};
  for (size_t i = 0; i < all.size(); ++i) {
    all[i]->SetLocalPosition(sk::Vec3(1.0f + i, 0.5f * i, -1.0f));
    all[i]->SetLocalRotation(sk::VecMath::Euler(5.0f * i, 10.0f * i, 0.0f));
  }
  auto reference = [](const sk::Transform* t) {
    sk::Mat4 m(1.0f);
    for (; t; t = t->Parent()) m = sk::VecMath::TRS(t->LocalPosition(), t->LocalRotation(), t->LocalScale()) * m;
    return m;
  };
  std::vector<std::vector<uint64_t>> seen(all.size());
  for (size_t i = 0; i < all.size(); ++i) seen[i].push_back(all[i]->ChangeCount());

  struct Step {
    const char* What;
    std::function<void()> Do;
    std::vector<sk::Transform*> Moved;
  };
  const std::vector<Step> steps = {
      {"the root moves, nothing read below",
       [&] {
         root->SetPosition({3, 0, 0});
       },
       {root, arm, hand, finger}},
      {"it moves again, still unread",
       [&] { root->SetRotation(sk::VecMath::Euler(0, 30, 0)); },
       {root, arm, hand, finger}},
      {"the finger is read", [&] { (void)finger->Position(); }, {}},
      {"the root moves after the read",
       [&] {
         root->Translate({0, 1, 0}, true);
       },
       {root, arm, hand, finger}},
      {"only the rotation of the hand is read", [&] { (void)hand->Rotation(); }, {}},
      {"the arm turns", [&] { arm->SetLocalRotation(sk::VecMath::Euler(0, 0, 45)); }, {arm, hand, finger}},
      {"the inverse of the finger is read",
       [&] {
         (void)finger->InverseTransformPoint({1, 1, 1});
       },
       {}},
      {"the root scales",
       [&] {
         root->SetLocalScale({2, 2, 2});
       },
       {root, arm, hand, finger}},
      {"the hand moves to a branch of fewer changes", [&] { hand->SetParent(side, false); }, {hand, finger}},
      {"that branch moves",
       [&] {
         root2->SetPosition({-5, 0, 2});
       },
       {root2, side, hand, finger}},
      {"the hand comes back, keeping its world pose", [&] { hand->SetParent(arm, true); }, {hand, finger}},
      {"the finger moves on its own",
       [&] {
         finger->SetLocalPosition({0, 0, 2});
       },
       {finger}},
      {"the root moves once more",
       [&] {
         root->SetPositionAndRotation({1, 1, 1}, sk::VecMath::Identity);
       },
       {root, arm, hand, finger}},
  };
  for (const Step& step : steps) {
    step.Do();
    for (size_t i = 0; i < all.size(); ++i) {
      const sk::Transform* t = all[i];
      const sk::Mat4 expected = reference(t);
      EXPECT_TRUE(Near(t->Position(), sk::Vec3(expected[3]))) << step.What << ": " << t->GetGameObject().Name;
      EXPECT_TRUE(Near(t->Forward(), glm::normalize(sk::Vec3(expected[2])))) << step.What;
      EXPECT_TRUE(Near(t->InverseTransformPoint(sk::Vec3(expected * sk::Vec4(1, 2, 3, 1))), {1, 2, 3})) << step.What;
      const uint64_t count = t->ChangeCount();
      const bool moved = std::find(step.Moved.begin(), step.Moved.end(), t) != step.Moved.end();
      if (moved) {
        EXPECT_EQ(std::find(seen[i].begin(), seen[i].end(), count), seen[i].end())
            << step.What << ": " << t->GetGameObject().Name << " repeats a change count";
        seen[i].push_back(count);
      } else {
        EXPECT_EQ(count, seen[i].back()) << step.What << ": " << t->GetGameObject().Name << " did not move";
      }
    }
  }
}
