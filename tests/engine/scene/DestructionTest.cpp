// Destroying objects and components: handles, hierarchies, immediate removal, self-destruction.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace sktest {

// Destroys itself in its first Update, deferred or at once.
class SelfDestroyerComponent : public RecorderComponent {
 public:
  bool Immediately = false;
  void Update() override {
    RecorderComponent::Update();
    if (Immediately)
      sk::GameObject::DestroyImmediate(this);  // nothing of this object may be touched after
    else
      sk::GameObject::Destroy(this);
  }
};

// Destroys another object while being destroyed.
class ChainDestroyerComponent : public RecorderComponent {
 public:
  sk::Ref<sk::GameObject> Next;
  void OnDestroy() override {
    RecorderComponent::OnDestroy();
    sk::GameObject::Destroy(Next.Get());
  }
};

}  // namespace sktest

using namespace sktest;
SK_REGISTER_TYPE(SelfDestroyerComponent);
SK_REGISTER_TYPE(ChainDestroyerComponent);

class Destruction : public ::testing::Test {
 protected:
  void SetUp() override { Journal::Clear(); }
  sk::Engine engine;
};

TEST_F(Destruction, RefTestsTrueForTheRestOfTheFrameAndFalseAfterIt) {
  RecorderComponent* recorder = MakeRecorder("Target");
  sk::Ref<RecorderComponent> component = recorder;
  sk::Ref<sk::GameObject> object = &recorder->GetGameObject();
  sk::Ref<sk::Transform> transform = &recorder->GetTransform();
  sk::Ref<sk::Component> asBase = component;  // converted handles follow the same target
  engine.Frame(Step);

  sk::GameObject::Destroy(object.Get());
  EXPECT_TRUE(object);
  EXPECT_TRUE(component);
  EXPECT_EQ(component.Get(), recorder);
  EXPECT_EQ(engine.ActiveScene().Find("Target"), object.Get());  // still there until the end of the frame
  engine.Frame(Step);
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_FALSE(transform);
  EXPECT_FALSE(asBase);
  EXPECT_EQ(component.Get(), nullptr);
  EXPECT_TRUE(component == nullptr);
  EXPECT_EQ(engine.ActiveScene().Find("Target"), nullptr);

  // A new object reusing the freed slot is not reached through the old handle.
  sk::GameObject* reused = sk::GameObject::Create("Reused");
  EXPECT_FALSE(object);
  EXPECT_NE(object.Get(), reused);
}

TEST_F(Destruction, DestroyingAParentDestroysItsChildren) {
  RecorderComponent* parent = MakeRecorder("P");
  RecorderComponent* child = MakeRecorder("C", &parent->GetTransform());
  RecorderComponent* grandchild = MakeRecorder("G", &child->GetTransform());
  RecorderComponent* other = MakeRecorder("Other");
  sk::Ref<RecorderComponent> refs[] = {parent, child, grandchild};
  engine.Frame(Step);
  Journal::Clear();

  sk::GameObject::Destroy(&parent->GetGameObject());
  engine.Frame(Step);
  // The frame still ran for all; then every OnDisable of the tree before any OnDestroy.
  std::vector<std::string> expected = {
      "P.FixedUpdate", "C.FixedUpdate", "G.FixedUpdate", "Other.FixedUpdate", "P.Update",     "C.Update",
      "G.Update",      "Other.Update",  "P.LateUpdate",  "C.LateUpdate",      "G.LateUpdate", "Other.LateUpdate",
      "P.OnDisable",   "C.OnDisable",   "G.OnDisable",   "P.OnDestroy",       "C.OnDestroy",  "G.OnDestroy"};
  EXPECT_EQ(Journal::Lines(), expected);
  for (auto& ref : refs) EXPECT_FALSE(ref);
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 1u);
  EXPECT_EQ(engine.ActiveScene().AllObjects().front(), &other->GetGameObject());

  // A destroyed child leaves its live parent's list of children.
  RecorderComponent* leaf = MakeRecorder("Leaf", &other->GetTransform());
  sk::GameObject::Destroy(&leaf->GetGameObject());
  engine.Frame(Step);
  EXPECT_EQ(other->GetTransform().ChildCount(), 0u);
}

TEST_F(Destruction, DestroyImmediateRemovesOneComponentAtOnce) {
  RecorderComponent* recorder = MakeRecorder("Obj");
  sk::GameObject& object = recorder->GetGameObject();
  sk::Ref<RecorderComponent> ref = recorder;
  engine.Frame(Step);
  Journal::Clear();

  sk::GameObject::DestroyImmediate(recorder);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"Obj.OnDisable", "Obj.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(object.GetComponent<RecorderComponent>(), nullptr);
  EXPECT_EQ(object.Components().size(), 1u);  // the Transform stays
  engine.Frame(Step);
  EXPECT_EQ(Journal::Lines().size(), 2u);

  // The Transform cannot be removed.
  sk::LogCapture capture;
  sk::GameObject::DestroyImmediate(&object.GetTransform());
  EXPECT_TRUE(capture.Contains("a Transform cannot be removed"));
  EXPECT_EQ(object.Components().size(), 1u);
}

TEST_F(Destruction, ComponentDestroyingItselfInUpdate) {
  auto* deferred = MakeRecorder<SelfDestroyerComponent>("Deferred");
  auto* immediate = MakeRecorder<SelfDestroyerComponent>("Immediate", nullptr, false);
  immediate->Immediately = true;
  immediate->GetGameObject().SetActive(true);
  MakeRecorder("After");
  sk::Ref<SelfDestroyerComponent> deferredRef = deferred, immediateRef = immediate;
  Journal::Clear();
  engine.Frame(Step);
  EXPECT_EQ(Journal::With("Deferred."),
            (std::vector<std::string>{"Deferred.Start", "Deferred.FixedUpdate", "Deferred.Update",
                                      "Deferred.LateUpdate", "Deferred.OnDisable", "Deferred.OnDestroy"}));
  EXPECT_EQ(Journal::With("Immediate."),
            (std::vector<std::string>{"Immediate.Start", "Immediate.FixedUpdate", "Immediate.Update",
                                      "Immediate.OnDisable", "Immediate.OnDestroy"}));
  // The component after the one that vanished mid-phase still ran.
  EXPECT_EQ(Journal::With("After."),
            (std::vector<std::string>{"After.Start", "After.FixedUpdate", "After.Update", "After.LateUpdate"}));
  EXPECT_FALSE(deferredRef);
  EXPECT_FALSE(immediateRef);
  Journal::Clear();
  engine.Frame(Step);
  EXPECT_TRUE(Journal::With("Deferred.").empty());
  EXPECT_TRUE(Journal::With("Immediate.").empty());
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 3u);  // the objects stay
}

TEST_F(Destruction, DestroyFromOnDestroyIsProcessedTheSameFrame) {
  auto* first = MakeRecorder<ChainDestroyerComponent>("First");
  RecorderComponent* second = MakeRecorder("Second");
  first->Next = &second->GetGameObject();
  sk::GameObject::Destroy(&first->GetGameObject());
  engine.Frame(Step);
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0u);
  EXPECT_EQ(Journal::Lines().back(), "Second.OnDestroy");
}

TEST_F(Destruction, DestroyQueuedBeforeASceneReplacementIsDropped) {
  RecorderComponent* doomed = MakeRecorder("Doomed");
  sk::GameObject::Destroy(&doomed->GetGameObject());
  sk::GameObject::Destroy(MakeRecorder("DoomedComponent"));
  engine.ReplaceActiveScene(std::make_unique<sk::Scene>("Next", 1));  // deletes both at once
  Journal::Clear();
  engine.Frame(Step);
  EXPECT_TRUE(Journal::Lines().empty());
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0u);
}

TEST_F(Destruction, ObjectsMadeWhileTheEngineTearsDownAreTornDownToo) {
  // A component that leaves something behind when destroyed (an explosion, a sound).
  struct Leaver : sk::Component {
    void OnDestroy() override { sk::GameObject::Create("Debris")->AddComponent<RecorderComponent>()->Label = "D"; }
  };
  {
    sk::Engine inner;
    sk::GameObject::Create("Leaver")->AddComponent<Leaver>();
    inner.Frame(Step);
  }
  // The debris was awoken (before its label was set) and torn down with the rest.
  EXPECT_EQ(Journal::With("R."), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
  EXPECT_EQ(Journal::With("D."), (std::vector<std::string>{"D.OnDisable", "D.OnDestroy"}));
}
