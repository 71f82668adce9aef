// The car's lights: groups, turn signals and hazard lights along a chained trailer, soft and
// hard switching, and broken glass and lights.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "damage/CarLighting.h"
#include "damage/GlassDO.h"
#include "damage/LightObject.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/device/Shader.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// Fixed step handed to every engine frame, so tests measure time in whole frames: 0.5 s is 30 of
// them, and the fades and blinks below come out the same on each run.
constexpr double Frame = 1.0 / 60.0;

// Each call makes a separate material whose only distinguishing mark is its name. The tests
// compare names because a renderer may hold its own copy of a material, and a pointer comparison
// would then fail even though the right glass is shown.
std::shared_ptr<sk::Material> MakeMaterial(const std::string& name) {
  auto material = std::make_shared<sk::Material>();
  material->Name = name;
  return material;
}

// A vehicle body with a CarLighting and lights made in code. Each light has a renderer whose
// slot 0 is painted body and slot 1 its glass, and a light source on a child object.
class LightRig {
 public:
  // Builds the body with its CarLighting but no lights. Lights are sorted into groups when the
  // lighting starts, in the first frame, so a test adds them with Add before its first Frames(1).
  explicit LightRig(sk::Engine& engine, const std::string& name = "Car") : engine_(engine) {
    Root = sk::GameObject::Create(name);
    Lighting = Root->AddComponent<CarLighting>();
  }

  // The switches by which a test departs from an ordinary hard-switched light. Callers use
  // designated initialisers, which C++ accepts only in declaration order, so reordering these
  // fields breaks calls such as {.Soft = true, .Renderer = false}.
  struct Options {
    bool Soft = false;
    bool Renderer = true;
    bool Source = true;
    bool EnableOnStart = false;
    bool BrokenMaterial = true;
    bool Animator = false;
  };

  // Returns a raw pointer to a light already past its creation step. The light is a direct child
  // of Root, so the order of the Add calls becomes the hierarchy order that the group tests check.
  LightObject* Add(const std::string& name, CarLightType type, Options options) {
    sk::GameObject* object = sk::GameObject::Create(name, &Root->GetTransform());
    object->SetActive(false);  // fields first, then the creation step, as a file would
    if (options.Renderer) {
      auto* renderer = object->AddComponent<sk::MeshRenderer>();
      // All lights of one rig are given the same two material objects. That lets a test tell, by
      // comparing with Glass, whether the renderer has since taken copies of its own.
      renderer->SetSharedMaterials({Paint, Glass});
    }
    // Added ahead of the LightObject so that it is there when the light goes through its creation
    // step; BrokenLightTest expects LightsAnimator to point at it before any frame has run. The
    // two parameters are the ones that test reads back.
    if (options.Animator)
      object->AddComponent<sk::Animator>()->Parameters = {{"LightIsOn", false}, {"IsBroken", false}};
    auto* light = object->AddComponent<LightObject>();
    light->CarLightType = type;
    light->GlassMaterialIndex = 1;
    light->OnLightMaterial = sk::AssetRef<sk::Material>(Lit);
    if (options.BrokenMaterial) light->BrokenGlassMaterial = sk::AssetRef<sk::Material>(Broken);
    light->IsSoftSwitch = options.Soft;
    light->EnableOnStart = options.EnableOnStart;
    if (options.Source) {
      // The source sits on its own child object, so switching it off by deactivating that object
      // leaves the light's renderer and LightObject running.
      sk::GameObject* source = sk::GameObject::Create(name + "Source", &object->GetTransform());
      light->LightGO = source->AddComponent<sk::Light>();
    }
    object->SetActive(true);
    return light;
  }
  // A separate overload, because the default member values of the nested Options cannot be used in
  // a default argument while LightRig is still incomplete. Inside a member function body the class
  // counts as complete, so Options{} works here.
  LightObject* Add(const std::string& name, CarLightType type) { return Add(name, type, Options{}); }

  // The usual set: two main lights, a brake light, one turn light a side, a reverse light.
  void AddStandardLights() {
    Add("HeadL", CarLightType::Main);
    Add("HeadR", CarLightType::Main);
    Add("Brake", CarLightType::Brake);
    Add("TurnL", CarLightType::TurnLeft);
    Add("TurnR", CarLightType::TurnRight);
    Add("Reverse", CarLightType::Reverse);
  }

  // Every name differs, so the string from GlassOf identifies exactly one of these four roles. The
  // materials belong to the rig and are shared with the lights through shared_ptr.
  std::shared_ptr<sk::Material> Paint = MakeMaterial("Paint");
  std::shared_ptr<sk::Material> Glass = MakeMaterial("Glass");
  std::shared_ptr<sk::Material> Lit = MakeMaterial("Lit");
  std::shared_ptr<sk::Material> Broken = MakeMaterial("Broken");
  sk::GameObject* Root = nullptr;
  CarLighting* Lighting = nullptr;

 private:
  sk::Engine& engine_;
};

// What a light shows: the glass slot's material, whether its light source shines, and its
// emission override (black when it has none).
std::string GlassOf(LightObject* light) {
  // The light must have a renderer with at least two slots. A disabled renderer is reported as
  // "hidden" before the slot is looked at, which is how a light broken without a
  // BrokenGlassMaterial shows up in the tests.
  auto* renderer = light->GetComponent<sk::Renderer>();
  if (!renderer->Enabled()) return "hidden";
  return renderer->SharedMaterials().at(1)->Name;
}
// Asks for activity in the hierarchy, so a source under an inactive parent counts as dark too.
// LightGO must be set.
bool Shines(LightObject* light) { return light->LightGO->GetGameObject().ActiveInHierarchy(); }
sk::Color Emission(LightObject* light) {
  sk::MaterialPropertyBlock block;
  light->GetComponent<sk::Renderer>()->GetPropertyBlock(block);
  // The fallback equals the value of a fully faded-out light, (0, 0, 0, 1), so this function
  // cannot tell "no override" from "faded to black". Tests that need the difference ask
  // HasPropertyBlock instead.
  return block.GetColor(sk::Shader::EmissionColorId(), sk::Color(0, 0, 0, 1));
}

// Reads the logical on/off state of a group in group order. It says nothing about the glass or the
// source, which GlassOf and Shines cover.
std::vector<bool> States(const std::vector<sk::Ref<LightObject>>& group) {
  std::vector<bool> states;
  for (const auto& light : group) states.push_back(light->LightIsOn());
  return states;
}

// Each test gets a fresh engine. It is a member of the fixture, so it is built before the rigs,
// which are locals of the test bodies, and outlives them.
class LightingTest : public ::testing::Test {
 protected:
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Frame(Frame);
  }
  // Runs frames until `seconds` of game time have passed since the call.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / Frame + 0.5)); }

  sk::Engine engine;
};

TEST_F(LightingTest, StartSortsTheLightsIntoTheirGroupsInHierarchyOrder) {
  LightRig car(engine);
  car.AddStandardLights();
  // Added after the brake, turn and reverse lights, yet it must land at index 2 of the main
  // lights: a group keeps the order of the hierarchy and skips lights of other types.
  car.Add("Fog", CarLightType::Main);
  Frames(1);
  ASSERT_EQ(car.Lighting->MainLights.size(), 3u);
  EXPECT_EQ(car.Lighting->MainLights[0]->Name(), "HeadL");
  EXPECT_EQ(car.Lighting->MainLights[2]->Name(), "Fog");
  EXPECT_EQ(car.Lighting->BrakeLights.size(), 1u);
  EXPECT_EQ(car.Lighting->LeftTurnLights.size(), 1u);
  EXPECT_EQ(car.Lighting->RightTurnLights.size(), 1u);
  EXPECT_EQ(car.Lighting->ReverseLights.size(), 1u);
  EXPECT_EQ(car.Lighting->Car(), nullptr);  // no car on this object
}

TEST_F(LightingTest, HardSwitchSwapsTheGlassSlotAndTheLightSourceFollows) {
  LightRig car(engine);
  LightObject* head = car.Add("Head", CarLightType::Main);
  Frames(1);
  EXPECT_FALSE(head->LightIsOn());
  EXPECT_EQ(GlassOf(head), "Glass");
  EXPECT_FALSE(Shines(head));
  // The renderer's own copies are changed, not the shared materials.
  EXPECT_NE(head->GetComponent<sk::Renderer>()->SharedMaterials()[1], car.Glass);

  car.Lighting->SwitchMainLights();
  EXPECT_TRUE(car.Lighting->MainLightsIsOn);
  EXPECT_TRUE(head->LightIsOn());
  EXPECT_EQ(GlassOf(head), "Lit");
  EXPECT_TRUE(Shines(head));
  // Slot 0 is the painted body, so a switch that replaced the wrong slot or the whole list would
  // be caught here.
  EXPECT_EQ(head->GetComponent<sk::Renderer>()->SharedMaterials()[0]->Name, "Paint");

  car.Lighting->SwitchMainLights();
  EXPECT_FALSE(head->LightIsOn());
  EXPECT_EQ(GlassOf(head), "Glass");
  EXPECT_FALSE(Shines(head));
}

TEST_F(LightingTest, ALightAuthoredOnStartsOnAndTheFirstSwitchAlwaysTakesEffect) {
  LightRig car(engine);
  LightObject* on = car.Add("On", CarLightType::Main, {.EnableOnStart = true});
  LightObject* off = car.Add("Off", CarLightType::Main);
  // The light's state already says off while its source is on. A switch that returned early on "no
  // change" would leave the source shining, so the first switch has to be applied even when the
  // state stays the same.
  off->LightGO->GetGameObject().SetActive(true);  // authored shining: the first switch puts it right
  Frames(1);
  EXPECT_TRUE(on->LightIsOn());
  EXPECT_EQ(GlassOf(on), "Lit");
  EXPECT_TRUE(Shines(on));
  EXPECT_FALSE(off->LightIsOn());
  EXPECT_FALSE(Shines(off));
}

TEST_F(LightingTest, TurnSignalsSwitchBetweenSidesAndTheSameButtonAgainTurnsThemOff) {
  LightRig car(engine);
  car.AddStandardLights();
  std::vector<std::pair<CarLightType, bool>> events;
  // Subscribed before the first frame, so the list would also catch events raised while the
  // lighting starts; the comparison at the end allows for none.
  car.Lighting->OnSetActiveLight.Add([&](CarLightType type, bool on) { events.emplace_back(type, on); });
  Frames(1);
  LightObject* left = car.Lighting->LeftTurnLights[0].Get();
  LightObject* right = car.Lighting->RightTurnLights[0].Get();

  car.Lighting->TurnsEnable(TurnsStates::Left);
  EXPECT_EQ(car.Lighting->CurrentTurnsState, TurnsStates::Left);
  EXPECT_TRUE(left->LightIsOn());

  car.Lighting->TurnsEnable(TurnsStates::Right);
  EXPECT_EQ(car.Lighting->CurrentTurnsState, TurnsStates::Right);
  EXPECT_FALSE(left->LightIsOn());  // the left ones are switched off, not left mid-blink
  EXPECT_TRUE(right->LightIsOn());
  // Two seconds cover two whole blink periods, time enough for a left sequence that had not been
  // stopped to light its lamps again.
  Seconds(2.0);
  EXPECT_FALSE(left->LightIsOn());

  car.Lighting->TurnsEnable(TurnsStates::Right);
  EXPECT_EQ(car.Lighting->CurrentTurnsState, TurnsStates::Off);
  EXPECT_FALSE(right->LightIsOn());
  Seconds(2.0);
  EXPECT_FALSE(left->LightIsOn());
  EXPECT_FALSE(right->LightIsOn());

  using E = std::pair<CarLightType, bool>;
  // Going from left to right raises only the event for the right side; no (TurnLeft, false) is
  // sent. A listener has to treat a new side as ending the old one. Only the repeated request
  // raises an event with false.
  EXPECT_EQ(events,
            (std::vector<E>{
                {CarLightType::TurnLeft, true}, {CarLightType::TurnRight, true}, {CarLightType::TurnRight, false}}));
}

TEST_F(LightingTest, ASignalBlinksOncePerSecondHalfOnHalfOff) {
  LightRig car(engine);
  car.AddStandardLights();
  Frames(1);
  LightObject* left = car.Lighting->LeftTurnLights[0].Get();
  car.Lighting->TurnsEnable(TurnsStates::Left);
  // Sampled in the middle of each half period: on, off, on, off...
  std::vector<bool> seen;
  // The first quarter second moves the samples to 0.25, 0.75, 1.25 s and so on, 15 frames away
  // from each change of phase. A blink that is a frame early or late does not upset the result.
  Seconds(0.25);
  for (int i = 0; i < 6; ++i) {
    seen.push_back(left->LightIsOn());
    Seconds(0.5);
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, true, false}));
}

// Hazard and turn requests reach a chained trailer's lighting, which blinks with its own
// sequence started by the same request.
TEST_F(LightingTest, HazardLightsBlinkEveryTurnLightOfTheCarAndOfAChainedTrailer) {
  LightRig car(engine, "Car");
  car.AddStandardLights();
  LightRig trailer(engine, "Trailer");
  trailer.Add("TrailerTurnL", CarLightType::TurnLeft);
  trailer.Add("TrailerTurnR", CarLightType::TurnRight);
  Frames(1);
  // Chained while no signal is running, so both sequences start from the one request below and
  // stay in phase.
  car.Lighting->SetAdditionalLighting(trailer.Lighting);

  car.Lighting->TurnsEnable(TurnsStates::Alarm);
  EXPECT_EQ(car.Lighting->CurrentTurnsState, TurnsStates::Alarm);
  EXPECT_EQ(trailer.Lighting->CurrentTurnsState, TurnsStates::Alarm);
  EXPECT_TRUE(car.Lighting->TurnsCotoutine);
  EXPECT_TRUE(trailer.Lighting->TurnsCotoutine);
  // Two different handles show that the trailer runs its own sequence; stopping the car's alone
  // would leave the trailer blinking, so the stop request must travel down the chain as well.
  EXPECT_NE(car.Lighting->TurnsCotoutine, trailer.Lighting->TurnsCotoutine);
  auto all = [&] {
    return std::vector<bool>{
        car.Lighting->LeftTurnLights[0]->LightIsOn(), car.Lighting->RightTurnLights[0]->LightIsOn(),
        trailer.Lighting->LeftTurnLights[0]->LightIsOn(), trailer.Lighting->RightTurnLights[0]->LightIsOn()};
  };
  Seconds(0.25);
  EXPECT_EQ(all(), std::vector<bool>(4, true));
  Seconds(0.5);
  EXPECT_EQ(all(), std::vector<bool>(4, false));
  Seconds(0.5);
  EXPECT_EQ(all(), std::vector<bool>(4, true));

  // Sent 1.25 s in, during a lit phase, so the lights going dark at once is the work of this
  // request and not of the blink. The further second then shows that neither sequence goes on.
  car.Lighting->TurnsEnable(TurnsStates::Alarm);
  EXPECT_EQ(all(), std::vector<bool>(4, false));
  EXPECT_EQ(trailer.Lighting->CurrentTurnsState, TurnsStates::Off);
  Seconds(1.0);
  EXPECT_EQ(all(), std::vector<bool>(4, false));
}

// Each lighting judging "the same request again" by its own state would let a trailer that was
// chained while the car blinked start blinking just as the car's signal goes off, and from then
// on always blink the other way round. The car's lighting decides for the whole chain, and a
// trailer chained while the car blinks takes up the car's signal.
TEST_F(LightingTest, AChainedTrailerNeverBlinksOutOfStepWithTheCar) {
  LightRig car(engine, "Car");
  car.AddStandardLights();
  LightRig trailer(engine, "Trailer");
  trailer.Add("TrailerTurnL", CarLightType::TurnLeft);
  Frames(1);
  car.Lighting->TurnsEnable(TurnsStates::Left);
  // Puts the car one frame into its blink before the trailer is chained, so the two did not start
  // from the same request.
  Frames(1);
  car.Lighting->SetAdditionalLighting(trailer.Lighting);
  EXPECT_EQ(trailer.Lighting->CurrentTurnsState, TurnsStates::Left);
  EXPECT_TRUE(trailer.Lighting->LeftTurnLights[0]->LightIsOn());

  // The car is on Left, so the repeat means off, and the trailer must obey that decision. Had the
  // trailer still been at Off when this arrived and judged for itself, it would have read the same
  // request as a start.
  car.Lighting->TurnsEnable(TurnsStates::Left);
  EXPECT_EQ(car.Lighting->CurrentTurnsState, TurnsStates::Off);
  EXPECT_EQ(trailer.Lighting->CurrentTurnsState, TurnsStates::Off);
  Seconds(1.5);
  EXPECT_FALSE(trailer.Lighting->LeftTurnLights[0]->LightIsOn());
}

TEST_F(LightingTest, AChainedTrailerTakesOnTheLightsTheCarShowsAndThenFollowsEveryCommand) {
  LightRig car(engine, "Car");
  car.AddStandardLights();
  LightRig trailer(engine, "Trailer");
  trailer.Add("TrailerMain", CarLightType::Main);
  trailer.Add("TrailerBrake", CarLightType::Brake);
  trailer.Add("TrailerReverse", CarLightType::Reverse);
  Frames(1);
  car.Lighting->SwitchMainLights();
  car.Lighting->SetActiveReverse(true);
  // Chaining copies the state of the moment: main and reverse are lit on the car and come on at
  // the trailer, while the brake, which is not applied, stays dark.
  car.Lighting->SetAdditionalLighting(trailer.Lighting);
  EXPECT_EQ(States(trailer.Lighting->MainLights), std::vector<bool>{true});
  EXPECT_EQ(States(trailer.Lighting->ReverseLights), std::vector<bool>{true});
  EXPECT_EQ(States(trailer.Lighting->BrakeLights), std::vector<bool>{false});

  car.Lighting->SetActiveBrake(true);
  EXPECT_EQ(States(trailer.Lighting->BrakeLights), std::vector<bool>{true});
  car.Lighting->SwitchMainLights();
  EXPECT_EQ(States(trailer.Lighting->MainLights), std::vector<bool>{false});

  // Unchained, the trailer hears nothing more.
  car.Lighting->SetAdditionalLighting(nullptr);
  // This third press turns the car's main lights on again. The trailer's remaining off is
  // therefore proof that the link is cut, and also that unchaining leaves its lights as they were.
  car.Lighting->SwitchMainLights();
  EXPECT_EQ(States(trailer.Lighting->MainLights), std::vector<bool>{false});
}

TEST_F(LightingTest, AChainThatLoopsBackReachesEachLightingOnce) {
  LightRig a(engine, "A");
  a.Add("MainA", CarLightType::Main);
  LightRig b(engine, "B");
  b.Add("MainB", CarLightType::Main);
  Frames(1);
  int raisedA = 0, raisedB = 0;
  a.Lighting->OnSetActiveLight.Add([&](CarLightType, bool) { ++raisedA; });
  b.Lighting->OnSetActiveLight.Add([&](CarLightType, bool) { ++raisedB; });
  a.Lighting->SetAdditionalLighting(b.Lighting);
  b.Lighting->SetAdditionalLighting(a.Lighting);
  // Cleared after both links are made, so that events raised by the chaining itself do not count
  // towards the single press that is measured.
  raisedA = raisedB = 0;
  // The request goes from A to B and would come back to A. Without a stop it would never end, and
  // a second visit would raise A's count to 2 and could toggle its lights back.
  a.Lighting->SwitchMainLights();
  EXPECT_EQ(raisedA, 1);
  EXPECT_EQ(raisedB, 1);
  EXPECT_TRUE(b.Lighting->MainLights[0]->LightIsOn());
}

TEST_F(LightingTest, SwitchingEverythingOffKeepsWhatTheLightButtonSaid) {
  LightRig car(engine);
  car.AddStandardLights();
  Frames(1);
  car.Lighting->SwitchMainLights();
  car.Lighting->TurnsEnable(TurnsStates::Left);
  car.Lighting->SetActiveBrake(true);
  car.Lighting->SetActiveReverse(true);

  // Darkens the lamps of all five groups and ends the turn signal, but leaves MainLightsIsOn as it
  // was. The button's memory and the lamps disagree from here until the next press.
  car.Lighting->SwithOffAllLights();
  for (auto* group : {&car.Lighting->MainLights, &car.Lighting->BrakeLights, &car.Lighting->ReverseLights,
                      &car.Lighting->LeftTurnLights, &car.Lighting->RightTurnLights})
    for (bool on : States(*group)) EXPECT_FALSE(on);
  EXPECT_EQ(car.Lighting->CurrentTurnsState, TurnsStates::Off);
  EXPECT_TRUE(car.Lighting->MainLightsIsOn);

  // MainLightsIsOn is still true, so this press flips it to false and the lamps, already dark, do
  // not change. It takes the second press to bring them back.
  car.Lighting->SwitchMainLights();  // the button now says off: the lights stay off
  EXPECT_EQ(States(car.Lighting->MainLights), (std::vector<bool>{false, false}));
  car.Lighting->SwitchMainLights();
  EXPECT_EQ(States(car.Lighting->MainLights), (std::vector<bool>{true, true}));
}

TEST_F(LightingTest, TheLightButtonDoesNothingWithoutMainLights) {
  LightRig trailer(engine, "Trailer");
  trailer.Add("TurnL", CarLightType::TurnLeft);
  int raised = 0;
  trailer.Lighting->OnSetActiveLight.Add([&](CarLightType, bool) { ++raised; });
  Frames(1);
  // With an empty main group the press must not flip MainLightsIsOn, or the flag would claim
  // lights that do not exist, and listeners must not hear of a change.
  trailer.Lighting->SwitchMainLights();
  EXPECT_FALSE(trailer.Lighting->MainLightsIsOn);
  EXPECT_EQ(raised, 0);
}

TEST_F(LightingTest, ALightWithoutRendererStillSwitchesItsLightSource) {
  LightRig car(engine);
  // Soft is set on purpose along with the missing renderer: there is no emission to fade, so the
  // soft path has to get by without one and still switch the source.
  LightObject* bare = car.Add("Bare", CarLightType::Main, {.Soft = true, .Renderer = false});
  Frames(1);
  EXPECT_EQ(bare->Renderer, nullptr);
  car.Lighting->SwitchMainLights();
  EXPECT_TRUE(bare->LightIsOn());
  EXPECT_TRUE(Shines(bare));
  car.Lighting->SwitchMainLights();
  EXPECT_FALSE(Shines(bare));
}

// --- soft switching --------------------------------------------------------------------------

TEST_F(LightingTest, ASoftLightKeepsTheLitMaterialAndFadesInInATenthAndOutInHalfASecond) {
  LightRig car(engine);
  LightObject* head = car.Add("Head", CarLightType::Main, {.Soft = true});
  Frames(1);
  // A soft light can use the shared lit material itself, because its glow is set as an override on
  // the renderer and the material is not altered.
  EXPECT_EQ(head->MaterialForSoftSwitch, car.Lit);
  EXPECT_EQ(GlassOf(head), "Lit");  // for good: only the emission tells lit from unlit
  EXPECT_EQ(Emission(head), sk::Color(0, 0, 0, 1));

  // Seconds until the emission reaches its end value, counted in frames.
  auto fadeSeconds = [&](const sk::Color& end) {
    int frames = 0;
    // The comparison is exact, so the fade has to finish on its end value and not merely near it.
    // The limit of 600 frames, 10 s, ends the loop if it never does, and the time returned then
    // fails the check.
    while (Emission(head) != end && frames < 600) {
      Frames(1);
      ++frames;
    }
    return frames * Frame;
  };
  const sk::Color lit(2, 2, 2, 2);  // white × Intensity 2
  car.Lighting->SwitchMainLights();
  EXPECT_TRUE(head->LightIsOn());
  EXPECT_TRUE(Shines(head));  // the light source does not fade
  // The allowance of 1.5 frames is 0.025 s. For 0.1 s, which is 6 frames, it accepts 5 to 7; for
  // the 0.5 s fade-out below, 29 to 31.
  EXPECT_NEAR(fadeSeconds(lit), 0.1, 1.5 * Frame);
  // The handle is empty once the fade has run its course, so a set handle means a fade is still
  // under way.
  EXPECT_FALSE(head->SoftSwitchRoutine);

  car.Lighting->SwitchMainLights();
  EXPECT_FALSE(Shines(head));
  EXPECT_NEAR(fadeSeconds(sk::Color(0, 0, 0, 1)), 0.5, 1.5 * Frame);
  EXPECT_EQ(GlassOf(head), "Lit");
}

// The fade-out of a fully lit light starts from its full glow and only ever gets darker; a fade
// that interrupts another carries on from where that one was, without a jump.
TEST_F(LightingTest, AFadeStartsFromWhatTheLightShowsNow) {
  LightRig car(engine);
  LightObject* head = car.Add("Head", CarLightType::Main, {.Soft = true});
  Frames(1);
  car.Lighting->SwitchMainLights();
  // Twice the 0.1 s fade-in, so the light is at full glow before the fade-out is tested.
  Seconds(0.2);
  ASSERT_EQ(Emission(head), sk::Color(2, 2, 2, 2));

  car.Lighting->SwitchMainLights();
  float previous = Emission(head).x;
  EXPECT_FLOAT_EQ(previous, 2.0f);
  for (int i = 0; i < 12; ++i) {  // 0.2 s into the 0.5 s fade
    Frames(1);
    // Less or equal, so a frame without change is accepted but any brightening is not. This
    // catches a fade that first jumps to some other starting value.
    EXPECT_LE(Emission(head).x, previous);
    previous = Emission(head).x;
  }
  // Makes sure the interruption happens well inside the fade; an even fade from 2 would stand at
  // 1.2 after 0.2 s of 0.5 s. Near either end, the checks on the reversal would prove little.
  ASSERT_GT(previous, 0.5f);
  ASSERT_LT(previous, 1.5f);

  car.Lighting->SwitchMainLights();  // back on half way: no dip to black first
  // Read before another frame runs: the switch itself must leave the emission where it was, and
  // only the following frame may raise it.
  EXPECT_NEAR(Emission(head).x, previous, 1e-4f);
  Frames(1);
  EXPECT_GT(Emission(head).x, previous);
}

TEST_F(LightingTest, AnUnpreparedSoftLightChangesItsStateAndSourceButNotItsEmission) {
  // A soft light outside any car lighting is never prepared.
  sk::GameObject* object = sk::GameObject::Create("Loose");
  object->SetActive(false);
  object->AddComponent<sk::MeshRenderer>()->SetSharedMaterials({MakeMaterial("Paint"), MakeMaterial("Glass")});
  auto* light = object->AddComponent<LightObject>();
  light->GlassMaterialIndex = 1;
  light->IsSoftSwitch = true;
  light->OnLightMaterial = sk::AssetRef<sk::Material>(MakeMaterial("Lit"));
  light->LightGO = sk::GameObject::Create("Source", &object->GetTransform())->AddComponent<sk::Light>();
  object->SetActive(true);
  Frames(1);
  light->Switch(true, false);
  // Ten frames are about 0.17 s, longer than the 0.1 s fade-in, so a fade would have left its mark
  // on the emission by now.
  Frames(10);
  EXPECT_TRUE(light->LightIsOn());
  EXPECT_TRUE(Shines(light));
  EXPECT_EQ(GlassOf(light), "Glass");
  // HasPropertyBlock is needed here because Emission would report black both for a light never
  // touched and for one faded out.
  EXPECT_FALSE(light->GetComponent<sk::Renderer>()->HasPropertyBlock());
}

TEST_F(LightingTest, ASoftLightSwitchedOnBeforeItWasPreparedShowsItsGlowOncePrepared) {
  // The light starts (and is switched on) before any lighting prepares it.
  sk::GameObject* car = sk::GameObject::Create("Car");
  sk::GameObject* object = sk::GameObject::Create("Head", &car->GetTransform());
  object->SetActive(false);
  object->AddComponent<sk::MeshRenderer>()->SetSharedMaterials({MakeMaterial("Paint"), MakeMaterial("Glass")});
  auto* head = object->AddComponent<LightObject>();
  head->GlassMaterialIndex = 1;
  head->IsSoftSwitch = true;
  head->OnLightMaterial = sk::AssetRef<sk::Material>(MakeMaterial("Lit"));
  object->SetActive(true);
  Frames(1);
  // Records the state with nothing visible to show for it; preparation later reads that state to
  // decide between full glow and black.
  head->Switch(true, false);
  EXPECT_FALSE(object->GetComponent<sk::Renderer>()->HasPropertyBlock());

  // Added only after the light has started, which reverses the usual order. The next frame starts
  // the lighting, which finds the light among the children and prepares it.
  car->AddComponent<CarLighting>();
  Frames(1);
  EXPECT_EQ(GlassOf(head), "Lit");
  // Full glow after a single frame: preparation sets the end value directly and does not run the
  // fade-in.
  EXPECT_EQ(Emission(head), sk::Color(2, 2, 2, 2));  // lit, as its state says
  head->Switch(false, false);                        // and from now on it fades
  Frames(1);
  EXPECT_LT(Emission(head).x, 2.0f);
  EXPECT_GT(Emission(head).x, 0.0f);
}

// --- breaking ----------------------------------------------------------------------------------

struct BrokenCase {
  const char* Name;
  bool Soft;
  bool LitWhenBroken;
  bool BrokenMaterial;
  const char* GlassAfter;
};

class BrokenLightTest : public LightingTest, public ::testing::WithParamInterface<BrokenCase> {};

// A broken light goes dark at once, whatever it was showing, and no later switch lights it.
TEST_P(BrokenLightTest, ABrokenLightGoesDarkAndStaysDark) {
  const BrokenCase& c = GetParam();
  LightRig car(engine);
  LightObject* head =
      car.Add("Head", CarLightType::Main, {.Soft = c.Soft, .BrokenMaterial = c.BrokenMaterial, .Animator = true});
  LightObject* other = car.Add("Other", CarLightType::Main);
  sk::Animator* animator = head->GetComponent<sk::Animator>();
  ASSERT_EQ(head->LightsAnimator.Get(), animator);
  Frames(1);
  if (c.LitWhenBroken) {
    car.Lighting->SwitchMainLights();
    // Longer than the 0.1 s fade-in, so a soft light is broken at full glow with no fade running.
    Seconds(0.2);
  }
  EXPECT_EQ(animator->GetBool("LightIsOn"), c.LitWhenBroken);
  EXPECT_FALSE(animator->GetBool("IsBroken"));
  head->SetDamage(1000.0f);
  EXPECT_TRUE(animator->GetBool("IsBroken"));
  // Every sign of light is checked together, as state, source, glass and emission are changed
  // separately and one could lag behind. Emission is checked only on lights prepared for soft
  // switching, since the others are shown by their material.
  auto dark = [&] {
    EXPECT_FALSE(head->LightIsOn());
    EXPECT_FALSE(Shines(head));
    EXPECT_EQ(GlassOf(head), c.GlassAfter);
    if (head->MaterialForSoftSwitch) {
      EXPECT_EQ(Emission(head), sk::Color(0, 0, 0, 1));
    }
  };
  dark();
  // Three presses include at least one "on" whichever state the button starts from: off, on, off
  // for the lit cases and on, off, on for the others. The 0.6 s after each outlasts the 0.5 s
  // fade-out, so a late fade would be seen.
  for (int press = 0; press < 3; ++press) {
    car.Lighting->SwitchMainLights();
    Seconds(0.6);
    dark();
  }
  // Toggles the light directly, past the car's lighting, so the refusal to light must sit in the
  // light itself.
  head->Switch();
  dark();
  EXPECT_TRUE(animator->GetBool("IsBroken"));
  EXPECT_EQ(other->LightIsOn(), car.Lighting->MainLightsIsOn);  // the rest of the group works on
}

// The last argument turns each case's Name into the test's suffix. GoogleTest requires these to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenLightTest,
                         ::testing::Values(BrokenCase{"HardOff", false, false, true, "Broken"},
                                           BrokenCase{"HardLit", false, true, true, "Broken"},
                                           BrokenCase{"HardLitNoBrokenMaterial", false, true, false, "hidden"},
                                           BrokenCase{"SoftOff", true, false, true, "Broken"},
                                           BrokenCase{"SoftLit", true, true, true, "Broken"},
                                           BrokenCase{"SoftLitNoBrokenMaterial", true, true, false, "hidden"}),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.Name); });

TEST_F(LightingTest, BrokenGlassShowsItsShardsOnlyWhenItBreaks) {
  sk::GameObject* object = sk::GameObject::Create("Window");
  object->SetActive(false);
  object->AddComponent<sk::MeshRenderer>()->SetSharedMaterials({MakeMaterial("Glass")});
  auto* glass = object->AddComponent<GlassDO>();
  glass->Health = 30.0f;
  glass->BrokenGlassMaterial = sk::AssetRef<sk::Material>(MakeMaterial("Cracked"));
  sk::GameObject* shards = sk::GameObject::Create("Shards", &object->GetTransform());
  auto* particles = shards->AddComponent<sk::ParticleSystem>();
  // With this off, activating the shards object does not start the effect by itself, so IsPlaying
  // below shows that breaking the glass did.
  particles->PlayOnAwake = false;
  glass->ShardsParticles = particles;
  object->SetActive(true);

  // The shards object was created active; the glass hides it during its own creation step.
  EXPECT_FALSE(shards->ActiveSelf());
  EXPECT_EQ(glass->DefaultGlassMaterial->Name, "Glass");
  // 20 of 30 health is used up and the glass holds. The second blow brings the total to 40, past
  // the 30, and it breaks.
  glass->SetDamage(20.0f);
  EXPECT_FALSE(shards->ActiveSelf());
  glass->SetDamage(20.0f);
  EXPECT_TRUE(shards->ActiveSelf());
  EXPECT_TRUE(particles->IsPlaying());
  EXPECT_EQ(object->GetComponent<sk::Renderer>()->SharedMaterials()[0]->Name, "Cracked");
}

TEST_F(LightingTest, AGlassSlotOutsideTheMaterialListIsReportedAndLeftAlone) {
  // Must exist before the light goes through its creation step and first frame, or the message
  // could be logged before anything is listening.
  sk::LogCapture capture;
  sk::GameObject* object = sk::GameObject::Create("Lamp");
  object->SetActive(false);
  object->AddComponent<sk::MeshRenderer>()->SetSharedMaterials({MakeMaterial("Glass")});
  auto* light = object->AddComponent<LightObject>();
  light->GlassMaterialIndex = 3;
  light->OnLightMaterial = sk::AssetRef<sk::Material>(MakeMaterial("Lit"));
  object->SetActive(true);
  Frames(1);
  EXPECT_TRUE(capture.Contains("[Lamp] GlassMaterialIndex 3 is not one of the renderer's 1 materials"));
  light->Switch(true, false);
  // The state still follows the switch even though no slot can show it; only the material change
  // is dropped, so slot 0 keeps its glass.
  EXPECT_TRUE(light->LightIsOn());
  EXPECT_EQ(object->GetComponent<sk::Renderer>()->SharedMaterials()[0]->Name, "Glass");
  light->Kill();
  EXPECT_FALSE(object->GetComponent<sk::Renderer>()->Enabled());  // no slot to crack: hidden
}

TEST_F(LightingTest, LightsAreReadFromAFile) {
  // The lit material is red, but the emission expected at the end is 3 in every channel: white
  // times Intensity 3, not the material's own colour. LightGO is given as a path from the root
  // object's name plus the component type to take there.
  sk::GameObject* car = sk::SceneLoader::Instantiate(sk::Json::parse(R"({
    "name": "Car",
    "components": [{"type": "CarLighting", "TurnsSwitchHalfRepeatTime": 0.25}],
    "children": [
      {"name": "BrakeL",
       "components": [
         {"type": "MeshRenderer", "Materials": [{"Name": "Paint"}, {"Name": "RedGlass"}]},
         {"type": "LightObject", "CarLightType": "Brake", "GlassMaterialIndex": 1, "Health": 15,
          "OnLightMaterial": {"Name": "RedLit", "Emission": [1, 0, 0]}, "IsSoftSwitch": true,
          "OnSwitchSpeed": 20, "OffSwitchSpeed": 4, "Intensity": 3, "EnableOnStart": true,
          "LightGO": {"ref": "Car/BrakeL/Glow", "component": "Light"}}],
       "children": [{"name": "Glow", "components": [{"type": "Light"}]}]}
    ]})"),
                                                     "test");
  ASSERT_NE(car, nullptr);
  Frames(1);
  auto* lighting = car->GetComponent<CarLighting>();
  EXPECT_FLOAT_EQ(lighting->TurnsSwitchHalfRepeatTime, 0.25f);
  ASSERT_EQ(lighting->BrakeLights.size(), 1u);
  LightObject* brake = lighting->BrakeLights[0].Get();
  EXPECT_FLOAT_EQ(brake->InitHealth(), 15.0f);
  EXPECT_FLOAT_EQ(brake->OnSwitchSpeed, 20.0f);
  EXPECT_FLOAT_EQ(brake->OffSwitchSpeed, 4.0f);
  EXPECT_TRUE(brake->LightIsOn());
  EXPECT_TRUE(Shines(brake));
  EXPECT_EQ(GlassOf(brake), "RedLit");
  // Reached within the first frame, so a soft light enabled on start shows its full glow straight
  // away, without a fade-in.
  EXPECT_EQ(Emission(brake), sk::Color(3, 3, 3, 3));
}

}  // namespace
