/*
 * Exercises the small helpers for transforms, objects and events. The hierarchy tests share a
 * fixture that builds the tree drawn below afresh for each test, so moving, hiding or relayering
 * an object in one test cannot affect the next. The event test needs no engine and stands apart
 * from the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActionExtentions.h"
#include "core/OtherExtentions.h"
#include "core/TransformExtensions.h"
#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// root
// ├─ a
// │  └─ b
// │     └─ c
// └─ d
class HierarchyTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared. The engine must come first because the
  // objects are created in it, and each parent must stand above its children, whose initialisers
  // read its pointer.
  sk::Engine engine;
  sk::GameObject* root = sk::GameObject::Create("root");
  sk::GameObject* a = sk::GameObject::Create("a", &root->GetTransform());
  sk::GameObject* b = sk::GameObject::Create("b", &a->GetTransform());
  sk::GameObject* c = sk::GameObject::Create("c", &b->GetTransform());
  sk::GameObject* d = sk::GameObject::Create("d", &root->GetTransform());
  // A second root, unrelated to the tree, for the cases where no path of parents leads to it.
  sk::GameObject* other = sk::GameObject::Create("other");
};

TEST_F(HierarchyTest, CheckParentIsTrueForStrictAncestorsOnly) {
  struct Case {
    sk::GameObject* Tr;
    sk::GameObject* Parent;
    bool Expected;
  };
  // Each row asks whether Parent is met on the way up from Tr. For {c, root} the way is b, a,
  // root, so it is true; for {c, d} it passes the same three and never meets d.
  const Case cases[] = {
      {c, b, true},      {c, a, true},         {c, root, true},  // parent, grandparent, root
      {c, c, false},     {root, root, false},                    // itself does not count
      {root, a, false},  {root, other, false},                   // a root has no ancestors
      {b, c, false},                                             // a child is no ancestor
      {c, d, false},     {d, a, false},                          // nor a sibling's branch
      {c, other, false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(TransformExtensions::CheckParent(&k.Tr->GetTransform(), &k.Parent->GetTransform()), k.Expected)
        << k.Tr->Name << " under " << k.Parent->Name;
  // A null on either side means "no", so callers may pass a missing parent without a check of
  // their own.
  EXPECT_FALSE(TransformExtensions::CheckParent(&c->GetTransform(), nullptr));
  EXPECT_FALSE(TransformExtensions::CheckParent(nullptr, &root->GetTransform()));
}

TEST_F(HierarchyTest, SetGlobalAndLocalReplaceOneCoordinate) {
  // a is moved and turned a quarter about up, so world and local coordinates differ.
  a->GetTransform().SetLocalPosition(sk::Vec3(10, 0, 0));
  // With this turn b's local x axis lies along the world's z axis. A setter that mixed up local
  // and world coordinates would change the wrong one and be caught.
  a->GetTransform().SetLocalRotation(sk::VecMath::Euler(sk::Vec3(0, 90, 0)));
  sk::Transform& t = b->GetTransform();
  t.SetLocalPosition(sk::Vec3(1, 2, 3));

  TransformExtensions::SetLocalX(t, 7);
  EXPECT_EQ(t.LocalPosition(), sk::Vec3(7, 2, 3));
  TransformExtensions::SetLocalY(t, 8);
  TransformExtensions::SetLocalZ(t, 9);
  EXPECT_EQ(t.LocalPosition(), sk::Vec3(7, 8, 9));

  // World positions pass through the parent's rotation and back, so they are compared with a
  // tolerance, while the local ones above must match exactly.
  const sk::Vec3 before = t.Position();
  TransformExtensions::SetGlobalX(t, -4);
  EXPECT_NEAR(t.Position().x, -4.0f, 1e-4f);
  EXPECT_NEAR(t.Position().y, before.y, 1e-4f);
  EXPECT_NEAR(t.Position().z, before.z, 1e-4f);
  // After all three setters each coordinate must still hold its own value, so a later call may not
  // disturb an earlier one.
  TransformExtensions::SetGlobalY(t, 5);
  TransformExtensions::SetGlobalZ(t, 6);
  EXPECT_NEAR(t.Position().x, -4.0f, 1e-4f);
  EXPECT_NEAR(t.Position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(t.Position().z, 6.0f, 1e-4f);
}

// Only b's own switch is touched. Its child c turns inactive through it and comes back with it,
// while the parent a stays on.
TEST_F(HierarchyTest, SetActiveSwitchesTheComponentsObject) {
  OtherExtentions::SetActive(b->GetTransform(), false);
  EXPECT_FALSE(b->ActiveSelf());
  EXPECT_FALSE(c->ActiveInHierarchy());
  EXPECT_TRUE(a->ActiveSelf());
  OtherExtentions::SetActive(b->GetTransform(), true);
  EXPECT_TRUE(c->ActiveInHierarchy());
}

// Starting at a, the layer must go down to the grandchild c but not up to root or across to d,
// which keep layer 0.
TEST_F(HierarchyTest, SetLayerRecursivelyReachesEveryDescendant) {
  OtherExtentions::SetLayerRecursively(*a, 9);
  EXPECT_EQ(a->Layer(), 9);
  EXPECT_EQ(b->Layer(), 9);
  EXPECT_EQ(c->Layer(), 9);
  EXPECT_EQ(root->Layer(), 0);
  EXPECT_EQ(d->Layer(), 0);
}

// Both kinds of callback are covered, sk::Event and std::function, each without and with something
// to call.
TEST(ActionExtentionsTest, SafeInvokeCallsListenersAndIgnoresEmptyEvents) {
  sk::Event<> none;
  sk::Event<float> one;
  sk::Event<int, const std::string&> two;
  ActionExtentions::SafeInvoke(none);
  ActionExtentions::SafeInvoke(one, 1.0f);
  ActionExtentions::SafeInvoke(two, 1, std::string("x"));

  std::vector<std::string> heard;
  none.Add([&] { heard.push_back("none"); });
  // The cast to int keeps the text short: 3.0f is noted as "one 3", where to_string on the float
  // would give "3.000000".
  one.Add([&](float v) { heard.push_back("one " + std::to_string(static_cast<int>(v))); });
  two.Add([&](int n, const std::string& s) { heard.push_back("two " + std::to_string(n) + s); });
  ActionExtentions::SafeInvoke(none);
  ActionExtentions::SafeInvoke(one, 3.0f);
  ActionExtentions::SafeInvoke(two, 4, std::string("y"));
  EXPECT_EQ(heard, (std::vector<std::string>{"none", "one 3", "two 4y"}));

  // Calling an empty std::function directly throws std::bad_function_call; SafeInvoke has to skip
  // it.
  std::function<void(int)> unset;
  ActionExtentions::SafeInvoke(unset, 5);
  int got = 0;
  std::function<void(int)> set = [&](int v) { got = v; };
  ActionExtentions::SafeInvoke(set, 6);
  EXPECT_EQ(got, 6);
}

}  // namespace
