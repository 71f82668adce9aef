// The scene manager: the build list, loading now, at the end of a frame and over frames, and
// failures that keep the running scene.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/RoutineScheduler.h"
#include "tests/engine/data/DataTestSupport.h"
#include "tests/engine/data/DataTestTypes.h"

using namespace sktest;

namespace {

// Survives scene changes and waits for a load to finish.
class LoadWaiterComponent : public sk::Component {
 public:
  std::shared_ptr<sk::AsyncLoad> Load;
  // Stays -1 until Wait resumes, so a routine that never ran to its end can't be mistaken for a
  // frame number.
  int64_t DoneFrame = -1;
  sk::Routine Wait() {
    // The predicate dereferences Load, so Load must be set before the routine starts. IsDone also
    // becomes true for a failed load, so this wait ends either way.
    co_await sk::WaitUntil{[this] { return Load->IsDone; }};
    DoneFrame = sk::Engine::Clock().FrameCount();
  }
};

}  // namespace

class Scenes : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    manager = &engine.AddModule<sk::SceneManager>();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on the list
    // being there.
    ASSERT_TRUE(manager->LoadBuildList());
  }
  sk::SceneManager* manager = nullptr;
};

TEST_F(Scenes, BuildListNamesScenesByIndexAndName) {
  EXPECT_EQ(sk::SceneManager::Current(), manager);
  EXPECT_EQ(manager->SceneCount(), 4);
  EXPECT_EQ(manager->BuildList()[1].Path, "scenes/templates.json");
  EXPECT_EQ(manager->IndexOf("templates"), 1);
  // A name made of digits is taken as a build index: "2" gives 2, while "4" is one past the last
  // of the four scenes and gives -1.
  EXPECT_EQ(manager->IndexOf("2"), 2);
  EXPECT_EQ(manager->IndexOf("4"), -1);
  EXPECT_EQ(manager->IndexOf("garage"), -1);
  EXPECT_EQ(manager->IndexOf(""), -1);

  sk::LogCapture capture;
  EXPECT_FALSE(manager->LoadBuildList("nope.json"));
  EXPECT_TRUE(capture.Contains("nope.json: cannot open file"));
  EXPECT_EQ(manager->SceneCount(), 4);  // the list read before stays
}

TEST_F(Scenes, LoadNowReplacesTheSceneAndKeepsSurvivors) {
  sk::GameObject* keeper = sk::GameObject::Create("Keeper");
  sk::GameObject::DontDestroyOnLoad(keeper);
  // Held by Ref because the load destroys this object: the Ref then tests false, where a raw
  // pointer would dangle.
  sk::Ref<sk::GameObject> old = sk::GameObject::Create("OldLevelObject");
  ASSERT_TRUE(manager->LoadSceneNow(0));
  EXPECT_EQ(engine.ActiveScene().Name(), "fields");
  EXPECT_EQ(manager->ActiveIndex(), 0);
  EXPECT_NE(sk::GameObject::Find("Root"), nullptr);
  EXPECT_FALSE(old);
  EXPECT_EQ(sk::GameObject::Find("Keeper"), keeper);

  // At the end of the frame that asks, by name.
  manager->LoadScene("templates");
  // LoadScene only records the request, so scene 0 stays active until the frame below has run.
  EXPECT_EQ(manager->ActiveIndex(), 0);
  engine.Frame(0.02);
  EXPECT_EQ(manager->ActiveIndex(), 1);
  EXPECT_EQ(sk::GameObject::Find("Root"), nullptr);
  EXPECT_NE(sk::GameObject::Find("Car_1/Body/Wheel_FL"), nullptr);
  EXPECT_EQ(sk::GameObject::Find("Keeper"), keeper);
}

TEST_F(Scenes, FailedLoadKeepsTheCurrentScene) {
  ASSERT_TRUE(manager->LoadSceneNow(0));
  sk::Scene* current = &engine.ActiveScene();
  const size_t objects = current->ObjectCount();
  // Counted beside the scene's own objects, to catch any left alive outside it by a load that
  // failed halfway.
  const size_t live = sk::Object::LiveCount();
  struct Case {
    int Index;
    std::string Expected;
  };
  // The three cases fail at different stages: index 2 while building its objects, index 3 on
  // opening the file, and index 9 on looking up the list.
  for (const Case& c : {Case{2, "scenes/broken.json: Bad: components[0]: unknown component type \"NoSuchComponent\""},
                        Case{3, "scenes/missing.json: cannot open file"}, Case{9, "no scene with build index 9"}}) {
    SCOPED_TRACE(c.Index);
    sk::LogCapture capture;
    EXPECT_FALSE(manager->LoadSceneNow(c.Index));
    EXPECT_EQ(manager->LastError(), c.Expected);
    EXPECT_TRUE(capture.Contains(c.Expected));
    EXPECT_EQ(&engine.ActiveScene(), current);
    EXPECT_EQ(current->ObjectCount(), objects);
    EXPECT_EQ(sk::Object::LiveCount(), live);
    EXPECT_EQ(manager->ActiveIndex(), 0);
  }
  // Through the end of a frame, and over frames.
  manager->LoadScene(2);
  engine.Frame(0.02);
  EXPECT_EQ(&engine.ActiveScene(), current);
  auto async = manager->LoadSceneAsync(2);
  engine.RunFor(0.06, 0.02);
  EXPECT_TRUE(async->IsDone);
  // IsDone and a Progress of 1 don't mean success: a failed load reaches both, and only Failed and
  // Error tell it apart.
  EXPECT_TRUE(async->Failed);
  EXPECT_FLOAT_EQ(async->Progress, 1.0f);
  EXPECT_NE(async->Error.find("unknown component type"), std::string::npos);
  EXPECT_EQ(&engine.ActiveScene(), current);
  EXPECT_NE(sk::GameObject::Find("Root"), nullptr);
}

TEST_F(Scenes, AsynchronousLoadReportsProgressAndReplacesTheScene) {
  auto* waiter = sk::GameObject::Create("Waiter")->AddComponent<LoadWaiterComponent>();
  // Without this the switch would destroy the waiter with the old scene, and DoneFrame would stay
  // -1.
  sk::GameObject::DontDestroyOnLoad(&waiter->GetGameObject());
  sk::Ref<sk::GameObject> old = sk::GameObject::Create("OldLevelObject");
  waiter->Load = manager->LoadSceneAsync(1);
  waiter->StartRoutine(waiter->Wait());
  EXPECT_FLOAT_EQ(waiter->Load->Progress, 0.0f);
  EXPECT_FALSE(waiter->Load->IsDone);

  engine.Frame(0.02);  // read and built, not switched yet
  EXPECT_GT(waiter->Load->Progress, 0.0f);
  EXPECT_LT(waiter->Load->Progress, 1.0f);
  EXPECT_FALSE(waiter->Load->IsDone);
  EXPECT_TRUE(old);
  EXPECT_EQ(sk::GameObject::Find("Car_1"), nullptr);

  engine.Frame(0.02);  // switched
  EXPECT_FLOAT_EQ(waiter->Load->Progress, 1.0f);
  EXPECT_TRUE(waiter->Load->IsDone);
  EXPECT_FALSE(waiter->Load->Failed);
  EXPECT_EQ(manager->ActiveIndex(), 1);
  EXPECT_EQ(engine.ActiveScene().Name(), "templates");
  EXPECT_FALSE(old);
  EXPECT_NE(sk::GameObject::Find("Car_1"), nullptr);
  engine.Frame(0.02);
  // The load is done in frame 2, but the routine's check for that frame had already passed, so it
  // resumes in frame 3.
  EXPECT_EQ(waiter->DoneFrame, 3);  // the survivor's routine saw it the frame after
}

TEST_F(Scenes, LaterRequestSupersedesAnEarlierOneWhichStillFinishes) {
  auto first = manager->LoadSceneAsync(0);
  engine.Frame(0.02);  // the first is built and waits to switch
  manager->LoadScene(1);
  engine.Frame(0.02);
  // The dropped load is still marked done, as a failure, so a routine waiting on its IsDone is not
  // left hanging.
  EXPECT_TRUE(first->IsDone);
  EXPECT_TRUE(first->Failed);
  EXPECT_EQ(first->Error, "superseded by a later scene load");
  EXPECT_EQ(manager->ActiveIndex(), 1);
}

TEST_F(Scenes, LoadNowAskedDuringAFrameWaitsForItsEnd) {
  ASSERT_TRUE(manager->LoadSceneNow(0));
  // A component that switches the level from its own Update.
  struct Switcher : sk::Component {
    // Switching at once would destroy this component while its own Update is running. Inside a
    // frame LoadSceneNow therefore puts the switch off, though it acts immediately when called
    // between frames.
    void Update() override { sk::SceneManager::Current()->LoadSceneNow(1); }
  };
  sk::GameObject::Create("Switcher")->AddComponent<Switcher>();
  engine.Frame(0.02);
  EXPECT_EQ(manager->ActiveIndex(), 1);
  // The switcher was not marked to survive, so its absence shows that the old scene's objects went
  // with the switch.
  EXPECT_EQ(sk::GameObject::Find("Switcher"), nullptr);
}
