// Routines and delayed calls beyond the frame order: handles, nesting, failures, and routines
// that end their own owner's life while they run.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace sktest {

class RoutineOwnerComponent : public sk::Component {
 public:
  std::vector<std::string> Calls;
  sk::Ref<sk::Component> Victim;

  sk::Routine Forever(std::string name) {
    while (true) {
      Calls.push_back(name);
      co_await sk::NextFrame{};
    }
  }
  sk::Routine Leaf() {
    Calls.push_back("leaf begins");
    co_await sk::NextFrame{};
    co_await sk::NextFrame{};
    Calls.push_back("leaf ends");
  }
  sk::Routine Parent() {
    Calls.push_back("parent begins");
    co_await Leaf();
    Calls.push_back("parent ends");
  }
  sk::Routine Instant() {
    Calls.push_back("instant");
    co_return;
  }
  sk::Routine ParentOfInstant() {
    co_await Instant();
    Calls.push_back("after instant");
  }
  sk::Routine Failing() {
    co_await sk::NextFrame{};
    throw std::runtime_error("the gearbox jammed");
  }
  // Ends its own object's activity while running: the running frame must not be freed under it.
  sk::Routine DeactivateSelf() {
    co_await sk::NextFrame{};
    Calls.push_back("deactivating");
    GetGameObject().SetActive(false);
    Calls.push_back("still running after SetActive(false)");
    co_await sk::NextFrame{};
    Calls.push_back("resumed although stopped");
  }
  sk::Routine StopAllFromInside() {
    co_await sk::NextFrame{};
    StopAllRoutines();
    Calls.push_back("after StopAllRoutines");
    co_await sk::NextFrame{};
    Calls.push_back("resumed although stopped");
  }
  // A child that stops everything of its owner, the parent waiting on it included.
  sk::Routine StoppingChild() {
    StopAllRoutines();
    Calls.push_back("child after stop");
    co_await sk::NextFrame{};
  }
  sk::Routine ParentOfStoppingChild() {
    co_await StoppingChild();
    Calls.push_back("parent resumed although stopped");
  }
  sk::Routine RemoveOther() {
    co_await sk::NextFrame{};
    sk::GameObject::DestroyImmediate(Victim.Get());
    Calls.push_back("removed");
  }
};

}  // namespace sktest

using namespace sktest;
SK_REGISTER_TYPE(RoutineOwnerComponent);

class Routines : public ::testing::Test {
 protected:
  void SetUp() override { owner = sk::GameObject::Create("Owner")->AddComponent<RoutineOwnerComponent>(); }
  sk::Engine engine;
  RoutineOwnerComponent* owner = nullptr;
};

TEST_F(Routines, HandleStopsOneRoutine) {
  sk::RoutineHandle a = owner->StartRoutine(owner->Forever("a"));
  sk::RoutineHandle b = owner->StartRoutine(owner->Forever("b"));
  EXPECT_TRUE(a);
  EXPECT_FALSE(a == b);
  engine.Frame(Step);
  owner->StopRoutine(a);
  EXPECT_FALSE(engine.Routines().IsRunning(a));
  EXPECT_TRUE(engine.Routines().IsRunning(b));
  engine.Frame(Step);
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"a", "b", "a", "b", "b"}));
  owner->StopRoutine(a);  // stopping a finished routine is harmless
  owner->StopRoutine({});
}

TEST_F(Routines, NestedRoutineResumesItsParentWhenItEnds) {
  sk::RoutineHandle parent = owner->StartRoutine(owner->Parent());
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"parent begins", "leaf begins"}));
  engine.Frame(Step);
  engine.Frame(Step);
  EXPECT_EQ(owner->Calls.back(), "parent ends");
  EXPECT_FALSE(engine.Routines().IsRunning(parent));
  EXPECT_EQ(engine.Routines().Count(), 0u);

  // A child that ends at once: the parent goes on without waiting for a frame.
  owner->Calls.clear();
  owner->StartRoutine(owner->ParentOfInstant());
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"instant", "after instant"}));

  // Stopping the parent stops its child.
  owner->Calls.clear();
  parent = owner->StartRoutine(owner->Parent());
  owner->StopRoutine(parent);
  EXPECT_EQ(engine.Routines().Count(), 0u);
  engine.RunFor(3 * Step, Step);
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"parent begins", "leaf begins"}));
}

TEST_F(Routines, FailingRoutineIsLoggedAndRemoved) {
  sk::LogCapture capture;
  owner->StartRoutine(owner->Failing());
  owner->StartRoutine(owner->Forever("other"));
  engine.Frame(Step);
  EXPECT_TRUE(capture.Contains("[Owner] routine failed: the gearbox jammed"));
  EXPECT_EQ(engine.Routines().Count(), 1u);
  engine.Frame(Step);
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"other", "other", "other"}));
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  owner->StartRoutine(owner->DeactivateSelf());
  engine.RunFor(3 * Step, Step);
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"deactivating", "still running after SetActive(false)"}));
  EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, RoutineThatStopsAllRoutinesOfItsOwner) {
  owner->StartRoutine(owner->StopAllFromInside());
  owner->StartRoutine(owner->Forever("other"));
  engine.RunFor(3 * Step, Step);
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"other", "after StopAllRoutines"}));
  EXPECT_EQ(engine.Routines().Count(), 0u);

  owner->Calls.clear();
  owner->StartRoutine(owner->ParentOfStoppingChild());
  engine.RunFor(3 * Step, Step);
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"child after stop"}));
  EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, RoutinesOfARemovedComponentStop) {
  auto* victim = owner->GetGameObject().AddComponent<RoutineOwnerComponent>();
  victim->StartRoutine(victim->Forever("victim"));
  owner->Victim = victim;
  owner->StartRoutine(owner->RemoveOther());
  engine.RunFor(3 * Step, Step);
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"removed"}));
  EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, WaitUntilThatHoldsAlreadyDoesNotWait) {
  bool ready = true;
  int after = 0;
  auto routine = [&]() -> sk::Routine {
    co_await sk::WaitUntil{[&] { return ready; }};
    ++after;
  };
  owner->StartRoutine(routine());
  EXPECT_EQ(after, 1);
}

TEST_F(Routines, DelayedAndRepeatingCalls) {
  int once = 0, repeated = 0;
  owner->Invoke([&] { ++once; }, 0.1f);
  owner->InvokeRepeating([&] { ++repeated; }, 0.05f, 0.1f);
  // 0.1 s in steps of 0.02 s: due on the fifth frame exactly, although 0.1f is a little more
  // than 0.1 in binary.
  engine.RunFor(4 * Step, Step);
  EXPECT_EQ(once, 0);
  EXPECT_EQ(repeated, 1);  // at 0.06, the first frame at or after 0.05
  engine.Frame(Step);
  EXPECT_EQ(once, 1);
  engine.RunFor(10 * Step, Step);  // up to 0.30: calls at 0.06, 0.16, 0.26
  EXPECT_EQ(repeated, 3);
  EXPECT_EQ(once, 1);

  // A repeating call that cancels itself from inside its own call.
  int selfCancelled = 0;
  owner->InvokeRepeating(
      [&] {
        ++selfCancelled;
        owner->CancelInvoke();
      },
      0.0f, 0.02f);
  engine.RunFor(5 * Step, Step);
  EXPECT_EQ(selfCancelled, 1);
  EXPECT_EQ(repeated, 3);  // the other repeating call went with it

  // CancelInvoke stops the delayed calls, not the other routines.
  owner->InvokeRepeating([&] { ++repeated; }, 0.0f, 0.02f);
  owner->StartRoutine(owner->Forever("kept"));
  owner->CancelInvoke();
  engine.RunFor(10 * Step, Step);
  EXPECT_EQ(repeated, 3);
  EXPECT_EQ(engine.Routines().Count(), 1u);
}
