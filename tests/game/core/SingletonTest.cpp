/*
 * Pins down which instance of a Singleton type holds the static Instance, and what becomes of the
 * others. Adding the component settles the matter at once: the first one becomes Instance and gets
 * its AwakeSingleton call, while a later one is switched off and is gone after the next frame.
 * Instance is shared by all these tests, so each makes its own engine and relies on the engine's
 * end to empty it. Counters on the component and a second component beside it show which calls
 * arrived.
 */
#include <gtest/gtest.h>

#include "core/Singleton.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

// A singleton that counts what happens to each instance.
class CountingSingleton : public Singleton<CountingSingleton> {
 public:
  // Goes up only for the instance that takes the Instance place: 1 for the first, 0 for a
  // duplicate.
  int AwakeSingletonCalls = 0;
  int EnableCalls = 0;
  int StartCalls = 0;
  int UpdateCalls = 0;

  void AwakeSingleton() override { ++AwakeSingletonCalls; }
  void OnEnable() override { ++EnableCalls; }
  void Start() override { ++StartCalls; }
  void Update() override { ++UpdateCalls; }

  // Naming the base brings in its authored fields; dontDestroyOnLoad, set from JSON below, is not
  // declared in this class.
  static void Reflect(sk::Reflector<CountingSingleton>& r) { r.Base<Singleton<CountingSingleton>>(); }
};
SK_REGISTER_TYPE(CountingSingleton);

// Another component beside it, to see that the object keeps the rest of its components.
class Bystander : public sk::Component {
 public:
  // Shows that Awake still ran on a component whose neighbour was a rejected duplicate.
  bool Awoken = false;
  int UpdateCalls = 0;
  void Awake() override { Awoken = true; }
  void Update() override { ++UpdateCalls; }
};
SK_REGISTER_TYPE(Bystander);

namespace {

TEST(SingletonTest, TheFirstInstanceBecomesInstanceOnCreation) {
  sk::Engine engine;
  // Fails if an instance from an earlier test's engine were still held.
  EXPECT_FALSE(CountingSingleton::Instance);
  // Instance is checked before any frame has run, so it must be set within AddComponent.
  auto* first = sk::GameObject::Create("First")->AddComponent<CountingSingleton>();
  EXPECT_EQ(CountingSingleton::Instance.Get(), first);
  EXPECT_EQ(first->AwakeSingletonCalls, 1);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(first->UpdateCalls, 1);
}

// The duplicate goes in two steps: it is disabled during AddComponent, and removed by the time the
// frame ends. Between the two its pointer can still be read, which the checks before the frame
// rely on.
TEST(SingletonTest, ASecondInstanceLosesItsComponentAndNeverBecomesInstance) {
  sk::Engine engine;
  auto* first = sk::GameObject::Create("First")->AddComponent<CountingSingleton>();
  sk::GameObject* secondObject = sk::GameObject::Create("Second");
  auto* second = secondObject->AddComponent<CountingSingleton>();
  auto* bystander = secondObject->AddComponent<Bystander>();

  EXPECT_EQ(CountingSingleton::Instance.Get(), first);
  EXPECT_EQ(second->AwakeSingletonCalls, 0);
  EXPECT_FALSE(second->Enabled());  // switched off at once: no further calls reach it
  EXPECT_EQ(second->EnableCalls, 0);
  // The raw pointer must not be used once the frame has removed the component, so this reference
  // is taken beforehand to tell whether it is gone.
  sk::Ref<CountingSingleton> secondRef(second);

  engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(secondRef);  // gone by the end of the frame
  EXPECT_EQ(secondObject->GetComponent<CountingSingleton>(), nullptr);
  EXPECT_FALSE(secondObject->IsDestroyed());  // the object stays, with its other components
  ASSERT_EQ(secondObject->GetComponent<Bystander>(), bystander);
  EXPECT_TRUE(bystander->Awoken);
  // Exactly one update in the very frame that drops the duplicate: the removal neither skips its
  // neighbour nor runs it twice.
  EXPECT_EQ(bystander->UpdateCalls, 1);
  EXPECT_EQ(CountingSingleton::Instance.Get(), first);
  EXPECT_EQ(first->AwakeSingletonCalls, 1);
}

// The duplicate stands first in the list, and the loader still has the Bystander to create and
// wake after it. Rejecting the first must not disturb the second.
TEST(SingletonTest, ASecondInstanceFromAFileLeavesTheComponentsAfterItIntact) {
  sk::Engine engine;
  sk::GameObject::Create("First")->AddComponent<CountingSingleton>();
  sk::GameObject* second = sk::SceneLoader::Instantiate(
      sk::Json::parse(R"({"name": "Second", "components": [{"type": "CountingSingleton"}, {"type": "Bystander"}]})"),
      "test");
  ASSERT_NE(second, nullptr);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(second->GetComponent<CountingSingleton>(), nullptr);
  ASSERT_NE(second->GetComponent<Bystander>(), nullptr);
  EXPECT_TRUE(second->GetComponent<Bystander>()->Awoken);
}

// Destruction has to empty Instance, or the next component would be taken for a duplicate. The
// frame in between lets the destruction take effect.
TEST(SingletonTest, InstanceTestsNullOnceItIsDestroyedAndTheNextOneTakesOver) {
  sk::Engine engine;
  sk::GameObject* firstObject = sk::GameObject::Create("First");
  firstObject->AddComponent<CountingSingleton>();
  sk::GameObject::Destroy(firstObject);
  engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(CountingSingleton::Instance);
  EXPECT_EQ(CountingSingleton::Instance.Get(), nullptr);

  auto* next = sk::GameObject::Create("Next")->AddComponent<CountingSingleton>();
  EXPECT_EQ(CountingSingleton::Instance.Get(), next);
  EXPECT_EQ(next->AwakeSingletonCalls, 1);
}

// The inner block ends the engine without running a frame, so its teardown alone must empty the
// static Instance.
TEST(SingletonTest, InstanceDoesNotOutliveItsEngine) {
  {
    sk::Engine engine;
    sk::GameObject::Create("First")->AddComponent<CountingSingleton>();
    EXPECT_TRUE(CountingSingleton::Instance);
  }
  EXPECT_FALSE(CountingSingleton::Instance);
}

// The flag sits on the child, yet the root is expected in the persistent scene too: the move takes
// the tree from its top, not just the flagged object.
TEST(SingletonTest, DontDestroyOnLoadMovesTheWholeTreeToTheSurvivingScene) {
  sk::Engine engine;
  sk::GameObject* root = sk::SceneLoader::Instantiate(sk::Json::parse(R"({
      "name": "Rig", "children": [
        {"name": "Controller", "components": [{"type": "CountingSingleton", "dontDestroyOnLoad": true}]}]})"),
                                                      "test");
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(CountingSingleton::Instance);
  EXPECT_EQ(root->GetScene(), &engine.PersistentScene());
  EXPECT_EQ(CountingSingleton::Instance->GetGameObject().GetScene(), &engine.PersistentScene());

  // Moving the rig must not change where new objects go; they still land in the active scene.
  auto* plain = sk::GameObject::Create("Plain");
  EXPECT_EQ(plain->GetScene(), &engine.ActiveScene());
}

// The flag is off unless authored, so becoming Instance does not by itself move the object.
TEST(SingletonTest, WithoutTheFlagTheObjectStaysInItsScene) {
  sk::Engine engine;
  sk::GameObject* object = sk::GameObject::Create("First");
  object->AddComponent<CountingSingleton>();
  EXPECT_EQ(object->GetScene(), &engine.ActiveScene());
}

}  // namespace
