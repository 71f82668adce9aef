// Who gets called when: creation order within a phase, components added mid-frame, enabling
// and disabling, active flags through the hierarchy.
#include <gtest/gtest.h>

#include "engine/scene/Reflect.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace sktest {

// Adds a recorder to its own object during its first Update.
class SpawnerComponent : public RecorderComponent {
 public:
  int Updates = 0;
  void Update() override {
    RecorderComponent::Update();
    if (++Updates == 1) GetGameObject().AddComponent<RecorderComponent>()->Label = "Late";
  }
};

// Counts the calls of a routine that resumes every frame.
class TickerComponent : public sk::Component {
 public:
  int Ticks = 0;
  int Updates = 0;
  int FixedUpdates = 0;
  void Start() override { StartRoutine(Tick()); }
  void Update() override { ++Updates; }
  void FixedUpdate() override { ++FixedUpdates; }
  sk::Routine Tick() {
    while (true) {
      ++Ticks;
      co_await sk::NextFrame{};
    }
  }
};

}  // namespace sktest

using namespace sktest;
SK_REGISTER_TYPE(SpawnerComponent);
SK_REGISTER_TYPE(TickerComponent);

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { Journal::Clear(); }
  sk::Engine engine;
};

TEST_F(Lifecycle, ComponentsRunInCreationOrderInEveryPhase) {
  // Created out of hierarchy order: a child made before its parent's second component.
  RecorderComponent* first = MakeRecorder("First");
  MakeRecorder("Second", &first->GetTransform());
  first->GetGameObject().AddComponent<RecorderComponent>()->Label = "Third";
  Journal::Clear();
  engine.Frame(Step);
  EXPECT_EQ(Journal::With("First."),
            (std::vector<std::string>{"First.Start", "First.FixedUpdate", "First.Update", "First.LateUpdate"}));
  for (const char* moment : {".Start", ".FixedUpdate", ".Update", ".LateUpdate"}) {
    std::vector<std::string> order;
    for (const auto& line : Journal::Lines())
      if (line.ends_with(moment)) order.push_back(line.substr(0, line.find('.')));
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "Third"})) << moment;
  }
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateWaitsForTheNextFrame) {
  MakeRecorder<SpawnerComponent>("Spawner");
  engine.Frame(Step);
  // Awake and OnEnable at once (the label is set after them), nothing else this frame.
  EXPECT_EQ(Journal::With("R."), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
  EXPECT_TRUE(Journal::With("Late.").empty());
  Journal::Clear();
  engine.Frame(Step);
  EXPECT_EQ(Journal::With("Late."),
            (std::vector<std::string>{"Late.Start", "Late.FixedUpdate", "Late.Update", "Late.LateUpdate"}));
  // The newcomer was created last, so it runs after the spawner in each phase.
  EXPECT_EQ(Journal::Lines(),
            (std::vector<std::string>{"Late.Start", "Spawner.FixedUpdate", "Late.FixedUpdate", "Spawner.Update",
                                      "Late.Update", "Spawner.LateUpdate", "Late.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentGetsNoCallsAndReenablingResumesThem) {
  RecorderComponent* recorder = MakeRecorder("R1");
  recorder->SetEnabled(false);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"R1.Awake", "R1.OnEnable", "R1.OnDisable"}));
  Journal::Clear();
  engine.RunFor(0.1, Step);
  EXPECT_TRUE(Journal::Lines().empty());
  EXPECT_FALSE(recorder->HasStarted());
  EXPECT_FALSE(recorder->IsActiveAndEnabled());

  recorder->SetEnabled(true);
  engine.Frame(Step);
  EXPECT_EQ(Journal::Lines(),
            (std::vector<std::string>{"R1.OnEnable", "R1.Start", "R1.FixedUpdate", "R1.Update", "R1.LateUpdate"}));
  // Off and on again within one frame: one OnDisable/OnEnable pair, no second Start, and no
  // double entry in the phase lists.
  Journal::Clear();
  recorder->SetEnabled(false);
  recorder->SetEnabled(true);
  engine.Frame(Step);
  EXPECT_EQ(Journal::Lines(),
            (std::vector<std::string>{"R1.OnDisable", "R1.OnEnable", "R1.FixedUpdate", "R1.Update", "R1.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectGetsNoFrameCallsAndItsRoutinesStop) {
  sk::GameObject* object = sk::GameObject::Create("Ticker");
  auto* ticker = object->AddComponent<TickerComponent>();
  engine.RunFor(3 * Step, Step);
  EXPECT_EQ(ticker->Updates, 3);
  EXPECT_EQ(ticker->FixedUpdates, 3);
  EXPECT_EQ(ticker->Ticks, 3);  // once at Start, then after the Updates of frames 2 and 3
  EXPECT_EQ(engine.Routines().Count(), 1u);

  object->SetActive(false);
  EXPECT_EQ(engine.Routines().Count(), 0u);
  EXPECT_FALSE(ticker->StartRoutine(ticker->Tick()));  // refused while inactive
  engine.RunFor(3 * Step, Step);
  EXPECT_EQ(ticker->Updates, 3);
  EXPECT_EQ(ticker->FixedUpdates, 3);
  EXPECT_EQ(ticker->Ticks, 3);

  // Reactivated: calls resume, Start does not run again, the stopped routine stays stopped.
  object->SetActive(true);
  engine.RunFor(2 * Step, Step);
  EXPECT_EQ(ticker->Updates, 5);
  EXPECT_EQ(ticker->FixedUpdates, 5);
  EXPECT_EQ(ticker->Ticks, 3);
}

TEST_F(Lifecycle, SetActiveOnAParentReachesChildrenThatAreActiveThemselves) {
  RecorderComponent* parent = MakeRecorder("P");
  RecorderComponent* child = MakeRecorder("C", &parent->GetTransform());
  RecorderComponent* grandchild = MakeRecorder("G", &child->GetTransform());
  RecorderComponent* off = MakeRecorder("Off", &parent->GetTransform(), false);
  engine.Frame(Step);
  Journal::Clear();

  parent->GetGameObject().SetActive(false);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"P.OnDisable", "C.OnDisable", "G.OnDisable"}));
  EXPECT_FALSE(grandchild->GetGameObject().ActiveInHierarchy());
  EXPECT_TRUE(grandchild->GetGameObject().ActiveSelf());
  engine.Frame(Step);
  EXPECT_EQ(Journal::Lines().size(), 3u);

  Journal::Clear();
  parent->GetGameObject().SetActive(true);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"P.OnEnable", "C.OnEnable", "G.OnEnable"}));
  EXPECT_FALSE(off->GetGameObject().ActiveInHierarchy());

  // Re-parenting under an inactive object deactivates; out again activates.
  Journal::Clear();
  grandchild->GetTransform().SetParent(&off->GetTransform());
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"G.OnDisable"}));
  grandchild->GetTransform().SetParent(nullptr);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"G.OnDisable", "G.OnEnable"}));
}

TEST_F(Lifecycle, AwakeOfAnObjectCreatedInactiveRunsWhenItIsFirstActivated) {
  RecorderComponent* parent = MakeRecorder("P", nullptr, false);
  RecorderComponent* child = MakeRecorder("C", &parent->GetTransform());
  // The child is active itself but not in the hierarchy: neither has been awoken.
  EXPECT_TRUE(Journal::Lines().empty());
  engine.RunFor(2 * Step, Step);
  EXPECT_TRUE(Journal::Lines().empty());
  EXPECT_FALSE(child->GetGameObject().ActiveInHierarchy());

  parent->GetGameObject().SetActive(true);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}));
  Journal::Clear();
  engine.Frame(Step);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"P.Start", "C.Start", "P.FixedUpdate", "C.FixedUpdate",
                                                        "P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate"}));
  // A second activation does not awaken again.
  Journal::Clear();
  parent->GetGameObject().SetActive(false);
  parent->GetGameObject().SetActive(true);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"P.OnDisable", "C.OnDisable", "P.OnEnable", "C.OnEnable"}));
}

TEST_F(Lifecycle, ObjectNeverActivatedGetsNoOnDestroy) {
  RecorderComponent* never = MakeRecorder("Never", nullptr, false);
  RecorderComponent* live = MakeRecorder("Live");
  engine.Frame(Step);
  sk::GameObject::Destroy(&live->GetGameObject());
  sk::GameObject::Destroy(&never->GetGameObject());
  Journal::Clear();
  engine.Frame(Step);
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"Live.FixedUpdate", "Live.Update", "Live.LateUpdate",
                                                        "Live.OnDisable", "Live.OnDestroy"}));
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0u);
}
