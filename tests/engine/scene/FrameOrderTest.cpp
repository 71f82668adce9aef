// The order of one frame, call by call: two frames of 0.04 s with the 0.02 s physics step,
// so each frame runs two physics steps.
#include <gtest/gtest.h>

#include "engine/scene/Reflect.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace sktest {

// Starts one routine per kind of wait in its Start, plus a delayed call.
class RoutineRecorderComponent : public RecorderComponent {
 public:
  // Points at a bool owned by the test, which must be set before the object is activated because
  // Until() dereferences it without a null check.
  bool* Flag = nullptr;  // WaitUntil waits for it

  // The order of these calls is part of the expectation: routines that come due in the same phase
  // of a frame resume in the order they were started here.
  void Start() override {
    RecorderComponent::Start();
    StartRoutine(Seconds());
    StartRoutine(Realtime());
    StartRoutine(Frame());
    StartRoutine(Fixed());
    StartRoutine(EndOfFrame());
    StartRoutine(Until());
    StartRoutine(Nested());
    // Requested last, so it is journaled after the routines due in frame 2, although its delay is
    // the shortest.
    Invoke([this] { Journal::Add(Label + ".Invoke"); }, 0.02f);
  }

  sk::Routine Seconds() {
    // As long as one test frame: started in frame 1's Start, it comes due in frame 2.
    co_await sk::WaitForSeconds{0.04f};
    Journal::Add(Label + ".WaitForSeconds");
  }
  sk::Routine Realtime() {
    co_await sk::WaitForSecondsRealtime{0.04f};
    Journal::Add(Label + ".WaitForSecondsRealtime");
  }
  sk::Routine Frame() {
    co_await sk::NextFrame{};
    Journal::Add(Label + ".NextFrame");
  }
  sk::Routine Fixed() {
    // Each wait lasts one physics step, and a frame here has two, so both lines land in frame 1,
    // each after its Module.OnFixedStep.
    co_await sk::WaitForFixedUpdate{};
    Journal::Add(Label + ".WaitForFixedUpdate#1");
    co_await sk::WaitForFixedUpdate{};
    Journal::Add(Label + ".WaitForFixedUpdate#2");
  }
  sk::Routine EndOfFrame() {
    // Passes once per frame after rendering, so #1 belongs to frame 1 and #2 to frame 2.
    co_await sk::WaitForEndOfFrame{};
    Journal::Add(Label + ".WaitForEndOfFrame#1");
    co_await sk::WaitForEndOfFrame{};
    Journal::Add(Label + ".WaitForEndOfFrame#2");
  }
  sk::Routine Until() {
    // The flag is read anew at each check. B raises it in its second Update, before that frame's
    // routines resume, so the wait ends in the same frame.
    co_await sk::WaitUntil{[this] { return *Flag; }};
    Journal::Add(Label + ".WaitUntil");
  }
  sk::Routine Child() {
    Journal::Add(Label + ".Child begins");
    co_await sk::NextFrame{};
    Journal::Add(Label + ".Child ends");
  }
  sk::Routine Nested() {
    // Child() runs up to its first wait inside A.Start; this routine continues directly after the
    // child ends, ahead of the delayed call.
    co_await Child();
    Journal::Add(Label + ".Nested resumes");
  }
};

// Raises the flag in its second Update and destroys its target then.
class TriggerRecorderComponent : public RecorderComponent {
 public:
  bool* Flag = nullptr;
  sk::Ref<sk::GameObject> Target;
  int Updates = 0;
  void Update() override {
    RecorderComponent::Update();
    if (++Updates == 2) {
      *Flag = true;
      // Deferred: C still gets its Update and LateUpdate in this frame, and its OnDisable and
      // OnDestroy come after the end-of-frame routines.
      sk::GameObject::Destroy(Target.Get());
      Journal::Add(Label + ".Destroy(C)");
    }
  }
};

}  // namespace sktest

using namespace sktest;
SK_REGISTER_TYPE(RoutineRecorderComponent);
SK_REGISTER_TYPE(TriggerRecorderComponent);

TEST(FrameOrder, TwoFramesOfTwoPhysicsStepsRunEveryMomentInItsPlace) {
  Journal::Clear();
  sk::Engine engine;
  // The expected list relies on 0.04 / 0.02 = 2 steps per frame, so a different step stops the
  // test here.
  ASSERT_EQ(engine.Clock().FixedStepNanos, sk::Time::ToNanos(Step));
  auto& module = engine.AddModule<RecorderModule>();
  module.Frames = true;
  bool flag = false;

  // Components added to an inactive object are not awoken yet, which leaves time to set Label and
  // Flag before Awake and Start use them.
  auto makeInactive = [](const char* name) {
    sk::GameObject* object = sk::GameObject::Create(name);
    object->SetActive(false);
    return object;
  };
  sk::GameObject* a = makeInactive("A");
  auto* ra = a->AddComponent<RoutineRecorderComponent>();
  ra->Label = "A";
  ra->Flag = &flag;
  sk::GameObject* b = makeInactive("B");
  auto* rb = b->AddComponent<TriggerRecorderComponent>();
  rb->Label = "B";
  rb->Flag = &flag;
  sk::GameObject* c = makeInactive("C");
  c->AddComponent<RecorderComponent>()->Label = "C";
  rb->Target = c;
  // Activated one by one, so each object's Awake and OnEnable are journaled together before the
  // next object's.
  a->SetActive(true);
  b->SetActive(true);
  c->SetActive(true);
  sk::Ref<sk::GameObject> cRef = c;

  engine.Frame(0.04);
  engine.Frame(0.04);

  const std::vector<std::string> expected = {
      // creation
      "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable",
      // frame 1: Starts, then two physics steps
      "Module.OnFrameBegin", "A.Start", "B.Start", "C.Start", "A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate",
      "Module.OnFixedStep", "A.WaitForFixedUpdate#1", "A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate",
      "Module.OnFixedStep", "A.WaitForFixedUpdate#2", "A.Update", "B.Update", "C.Update", "A.LateUpdate",
      "B.LateUpdate", "C.LateUpdate", "Module.OnRender", "A.WaitForEndOfFrame#1", "Module.OnFrameEnd",
      // frame 2
      "Module.OnFrameBegin", "A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate", "Module.OnFixedStep", "A.FixedUpdate",
      "B.FixedUpdate", "C.FixedUpdate", "Module.OnFixedStep", "A.Update", "B.Update", "B.Destroy(C)", "C.Update",
      // due routines in the order they were started, the nested parent right after its child
      "A.WaitForSeconds", "A.WaitForSecondsRealtime", "A.NextFrame", "A.WaitUntil", "A.Child ends", "A.Nested resumes",
      "A.Invoke", "A.LateUpdate", "B.LateUpdate", "C.LateUpdate", "Module.OnRender", "A.WaitForEndOfFrame#2",
      "C.OnDisable", "C.OnDestroy", "Module.OnFrameEnd"};
  // The nested routine's child runs at once when started, inside A.Start.
  std::vector<std::string> expectedWithChild = expected;
  // Finds the only "A.Start"; the position after it is valid only while that entry stays in the
  // list.
  auto start = std::find(expectedWithChild.begin(), expectedWithChild.end(), "A.Start");
  expectedWithChild.insert(start + 1, "A.Child begins");

  EXPECT_EQ(Journal::Lines(), expectedWithChild);
  EXPECT_FALSE(cRef);
  // Two frames of two steps give 4, and 2 * 0.04 s gives 0.08 s, compared exactly as whole
  // nanoseconds.
  EXPECT_EQ(engine.Clock().FixedSteps, 4);
  EXPECT_EQ(engine.Clock().FrameTimeNanos, sk::Time::ToNanos(0.08));
}
