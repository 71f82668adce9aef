// The player camera on a real car of the game's templates, driven by the real player input
// (keys and mouse through the input module), in a real physics world: choosing and cycling the
// views, fitting them to the vehicle's size, the mouse drag and its hold, the field of view
// under boost, the speed shake and the wind, the obstacle pull-in, the pause and the target
// point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "game/PlayerData.h"
#include "input/MobileUI.h"
#include "tests/game/camera/CameraTestSupport.h"
#include "vehicle/ICarControl.h"
#include "vehicle/TrailerController.h"

namespace cameratest {
namespace {

using sk::Quat;
using sk::Vec3;
using sk::VecMath;

class CameraControllerTest : public ::testing::Test {
 protected:
  CameraScene scene;
};

// --- views -------------------------------------------------------------------------------------

struct CycleCase {
  const char* Label;
  int Views;
  int PlayerIndex;
  std::optional<int> Stored;  // under "CameraIndex" + PlayerIndex before the level starts
  int AtStart;
  int AfterNext;
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.Label; }

class CameraViewCycleTest : public CameraControllerTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(CameraViewCycleTest, RestoresTheSavedViewAndTheNextViewCommandSoftMovesToTheNext) {
  const CycleCase& c = GetParam();
  const std::string key = "CameraIndex" + std::to_string(c.PlayerIndex);
  if (c.Stored) sk::Store::Default().SetInt(key, *c.Stored);
  scene.MakeCar();
  scene.MakeRig(RigJson(
      c.Views, [](int, sk::Json&) {}, [&](sk::Json& rig) { rig["PlayerIndex"] = c.PlayerIndex; }));
  scene.Seconds(0.5);

  // The sports car is smaller than the views' smallest size: their min poses.
  ASSERT_EQ(scene.Camera->ActivePresetIndex, c.AtStart);
  EXPECT_TRUE(VecMath::Approximately(scene.Arm().LocalPosition(), TestView(c.AtStart).MinPosition));

  // The arm end stands somewhere else when the command comes (the "ChangeView" button).
  const Vec3 away(3.0f, 3.0f, 3.0f);
  scene.Arm().SetLocalPosition(away);
  scene.Arm().SetLocalRotation(VecMath::Euler(0.0f, 45.0f, 0.0f));
  scene.input.PressButton("ChangeView");
  scene.Frames(1);
  EXPECT_EQ(scene.Camera->ActivePresetIndex, c.AfterNext);
  EXPECT_EQ(sk::Store::Default().GetInt(key, -1), c.AfterNext);
  const Vec3 target = TestView(c.AfterNext).MinPosition;
  // Softly: part of the way after a frame ...
  const float left = VecMath::Distance(scene.Arm().LocalPosition(), target);
  EXPECT_GT(left, 0.5f * VecMath::Distance(away, target));
  EXPECT_LT(left, 0.95f * VecMath::Distance(away, target));
  // ... there after a while, and it stays.
  scene.Seconds(4.0);
  EXPECT_LT(VecMath::Distance(scene.Arm().LocalPosition(), target), 1e-3f);
  EXPECT_NEAR(PitchOf(scene.Arm().LocalRotation()), TestView(c.AfterNext).MinPitch, 0.2f);
  EXPECT_NEAR(YawOf(scene.Arm().LocalRotation()), 0.0f, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Views, CameraViewCycleTest,
                         ::testing::Values(CycleCase{"OneViewStaysOnIt", 1, 0, std::nullopt, 0, 0},
                                           CycleCase{"ThreeViewsFromTheLastToTheFirst", 3, 0, 2, 2, 0},
                                           CycleCase{"ASavedViewBeyondTheListFallsBackToTheFirst", 3, 0, 7, 0, 1},
                                           CycleCase{"TheKeyEndsInThePlayerIndex", 3, 2, 1, 1, 2}),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.Label); });

TEST_F(CameraControllerTest, HitchingATrailerAddsItsSizeAndSoftMovesToTheLargerPose) {
  // The pickup with the trailer's hitch trigger at its tow ball.
  CarController* car = scene.MakeCar("templates/cars/Pickup.json");
  sk::GameObject* trailerObject = sk::SceneLoader::Instantiate(
      sk::Json{{"template", "templates/Trailer.json"}, {"name", "Trailer"}, {"position", {0.0, 0.04, -4.95}}},
      "trailer");
  ASSERT_NE(trailerObject, nullptr);
  auto* trailer = trailerObject->GetComponent<TrailerController>();
  scene.MakeRig(RigJson(
      1,
      [](int, sk::Json& view) {
        view["MinTargetVehicleSize"] = 5;
        view["MaxTargetVehicleSize"] = 15;
      },
      [](sk::Json&) {}));
  scene.Seconds(0.5);
  ASSERT_TRUE(car->CanConnectTrailer());

  const CameraPreset& view = *scene.Camera->ActivePreset();
  const float carSize = car->Size();
  EXPECT_FLOAT_EQ(scene.Camera->VehicleSize(), carSize);
  EXPECT_TRUE(VecMath::Approximately(scene.Arm().LocalPosition(), view.GetLocalPosition(carSize)));

  car->TryConnectDisconnectTrailer();
  ASSERT_EQ(car->ConnectedTrailer(), trailer);
  const float towSize = carSize + trailer->Size();
  EXPECT_FLOAT_EQ(scene.Camera->VehicleSize(), towSize);
  const Vec3 from = view.GetLocalPosition(carSize), to = view.GetLocalPosition(towSize);
  ASSERT_GT(VecMath::Distance(from, to), 1.0f);
  scene.Frames(1);
  const float left = VecMath::Distance(scene.Arm().LocalPosition(), to);
  EXPECT_GT(left, 0.5f * VecMath::Distance(from, to));
  EXPECT_LT(left, 0.95f * VecMath::Distance(from, to));
  scene.Seconds(4.0);
  EXPECT_LT(VecMath::Distance(scene.Arm().LocalPosition(), to), 1e-3f);
  EXPECT_NEAR(PitchOf(scene.Arm().LocalRotation()), PitchOf(view.GetLocalRotation(towSize)), 0.2f);

  // Unhitched, back to the car's own pose.
  car->TryConnectDisconnectTrailer();
  ASSERT_EQ(car->ConnectedTrailer(), nullptr);
  scene.Seconds(4.0);
  EXPECT_LT(VecMath::Distance(scene.Arm().LocalPosition(), from), 1e-3f);
}

// A driver that is not the player input (as an AI driver is): it holds the pedals still.
class StillDriver : public sk::Component, public ICarControl {
 public:
  float Acceleration() const override { return 0.0f; }
  float BrakeReverse() const override { return 0.0f; }
  float Horizontal() const override { return 0.0f; }
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }
};

TEST_F(CameraControllerTest, ACarNotDrivenByThePlayerInputChangesViewOnlyByTheTouchButton) {
  sk::GameObject* panelObject = sk::GameObject::Create("TouchPanel");
  auto* panel = panelObject->AddComponent<MobileUI>();
  sk::GameObject* buttonObject = sk::GameObject::Create("ChangeViewButton", &panelObject->GetTransform());
  panel->ChangeViewButton = buttonObject->AddComponent<sk::Button>();
  sk::Button& button = *panel->ChangeViewButton;
  CarController* car = scene.MakeCar();
  scene.MakeRig(RigJson(3));
  car->SetCarControl(car->GetGameObject().AddComponent<StillDriver>());
  scene.Seconds(0.5);
  EXPECT_FALSE(scene.Camera->UserControl);

  scene.input.PressButton("ChangeView");  // the input hears it, the camera does not
  scene.Frames(1);
  EXPECT_EQ(scene.Camera->ActivePresetIndex, 0);
  button.OnClick.Invoke();
  EXPECT_EQ(scene.Camera->ActivePresetIndex, 1);
  EXPECT_EQ(sk::Store::Default().GetInt("CameraIndex0"), 1);

  sk::GameObject::Destroy(&scene.Camera->GetGameObject());
  scene.Frames(1);
  EXPECT_EQ(button.OnClick.Count(), 0u);
}

TEST_F(CameraControllerTest, TheGForceOffsetPullsBackUnderThrottlePushesForwardUnderBrakesAndNeverAddsUp) {
  scene.MakeCar();
  scene.MakeRig(RigJson(
      1, [](int, sk::Json& view) { view["EnableGForceOffset"] = true; }, [](sk::Json&) {}));
  scene.Seconds(2.0);
  const float viewZ = TestView(0).MinPosition.z;
  // The offset of every frame is the filtered speed change of that frame times its factor
  // (20 speeding up, 10 slowing down), on top of the view's own position, not of the last frame's.
  auto drive = [&](float vertical, double seconds) {
    scene.input.SetAxisOverride("Vertical", vertical);
    float furthest = 0.0f;
    for (int i = 0; i < static_cast<int>(seconds / Frame); ++i) {
      scene.Frames(1);
      const float delta = scene.Camera->CarSpeedDelta;
      EXPECT_NEAR(scene.Arm().LocalPosition().z, viewZ - delta * (delta > 0.0f ? 20.0f : 10.0f), 1e-4f);
      furthest = vertical > 0.0f ? std::min(furthest, scene.Arm().LocalPosition().z - viewZ)
                                 : std::max(furthest, scene.Arm().LocalPosition().z - viewZ);
    }
    return furthest;
  };
  EXPECT_LT(drive(1.0f, 3.0f), -0.05f);  // back
  EXPECT_GT(drive(-1.0f, 1.5f), 0.05f);  // forward
}

// --- the mouse drag ----------------------------------------------------------------------------

// The car at rest facing 30 degrees; the mouse at the middle of the screen.
class CameraDragTest : public CameraControllerTest {
 protected:
  static constexpr float Heading = 30.0f;
  CameraDragTest() {
    scene.input.SetMousePosition(Centre);
    scene.MakeCar("templates/cars/SportsCar.json", Vec3(0.0f, 0.05f, 0.0f), Heading);
    scene.MakeRig(RigJson(1));
    scene.Seconds(1.0);
  }
  // Holds the left button, moves the mouse by `pixels` (y down) in the next frame, lets go.
  void Drag(sk::Vec2 pixels) {
    scene.input.SetMouseButton(0, true);
    scene.Frames(1);
    scene.input.SetMousePosition(Centre + pixels);
    scene.Frames(1);
    scene.input.SetMouseButton(0, false);
    scene.input.SetMousePosition(Centre);
  }
  static constexpr sk::Vec2 Centre{640.0f, 360.0f};
};

struct DragCase {
  const char* Label;
  sk::Vec2 Pixels;  // screen pixels, y down
  float YawChange;
  float Pitch;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.Label; }

class CameraDragCaseTest : public CameraDragTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(CameraDragCaseTest, MovesTheTargetsByThePixelsDraggedWithinThePitchLimits) {
  const DragCase& c = GetParam();
  ASSERT_FALSE(scene.Camera->CameraRotatedManually());
  EXPECT_NEAR(YawOf(scene.Yaw().Rotation()), Heading, 0.1f);  // behind the car
  Drag(c.Pixels);
  EXPECT_TRUE(scene.Camera->CameraRotatedManually());
  EXPECT_NEAR(scene.Camera->TargetManualRotationAngle, Heading + c.YawChange, 1e-3f);
  EXPECT_NEAR(scene.Camera->TargetVerticalRotation, c.Pitch, 1e-3f);
  // The car stands still: the view turns there and stays.
  scene.Seconds(3.0);
  EXPECT_TRUE(scene.Camera->CameraRotatedManually());
  EXPECT_NEAR(YawOf(scene.Yaw().Rotation()), YawOf(VecMath::Euler(0.0f, Heading + c.YawChange, 0.0f)), 0.1f);
  EXPECT_NEAR(PitchOf(scene.Pitch().LocalRotation()), c.Pitch, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Drags, CameraDragCaseTest,
                         ::testing::Values(DragCase{"NinetyPixelsRightTurnNinetyDegrees", {90.0f, 0.0f}, 90.0f, 0.0f},
                                           DragCase{"TenPixelsUpTiltTheViewUp", {0.0f, -10.0f}, 0.0f, -10.0f},
                                           DragCase{"FarUpStopsAtTheLowestPitch", {0.0f, -40.0f}, 0.0f, -15.0f},
                                           DragCase{"FarDownStopsAtTheHighestPitch", {-20.0f, 60.0f}, -20.0f, 40.0f}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.Label); });

TEST_F(CameraDragTest, ADragFromTheAutomaticViewStartsLevelAndOneOfAHeldViewKeepsItsPitch) {
  scene.Camera->TargetVerticalRotation = 12.0f;  // the automatic view looks down a slope
  Drag({0.0f, 5.0f});
  EXPECT_NEAR(scene.Camera->TargetVerticalRotation, 5.0f, 1e-3f);
  scene.Seconds(1.0);  // held: the car stands still
  ASSERT_TRUE(scene.Camera->CameraRotatedManually());
  Drag({0.0f, 5.0f});
  EXPECT_NEAR(scene.Camera->TargetVerticalRotation, 10.0f, 1e-3f);
}

TEST_F(CameraControllerTest, AViewWithoutRotationKeepsTheWorldYawEvenAfterADragHeldInTheViewBefore) {
  scene.input.SetMousePosition({640.0f, 360.0f});
  scene.MakeCar("templates/cars/SportsCar.json", Vec3(0.0f, 0.05f, 0.0f), 30.0f);
  scene.MakeRig(RigJson(
      2, [](int i, sk::Json& view) { view["EnableRotation"] = i == 0; }, [](sk::Json&) {}));
  scene.Seconds(1.0);
  scene.input.SetMouseButton(0, true);
  scene.Frames(1);
  scene.input.SetMousePosition({700.0f, 340.0f});
  scene.Frames(1);
  scene.input.SetMouseButton(0, false);
  scene.Seconds(1.0);
  ASSERT_TRUE(scene.Camera->CameraRotatedManually());  // held: the car stands still

  scene.input.PressButton("ChangeView");
  scene.Seconds(3.0);
  ASSERT_EQ(scene.Camera->ActivePresetIndex, 1);
  EXPECT_FALSE(scene.Camera->CameraRotatedManually());
  EXPECT_NEAR(YawOf(scene.Yaw().Rotation()), 0.0f, 0.1f);
  EXPECT_NEAR(PitchOf(scene.Pitch().LocalRotation()), 0.0f, 0.1f);
}

TEST_F(CameraDragTest, TheDraggedViewHoldsUntilTheCarHasDrivenFiveMetresThenSwingsBehindIt) {
  Drag({90.0f, 0.0f});
  scene.Seconds(3.0);
  ASSERT_TRUE(scene.Camera->CameraRotatedManually());

  // Full throttle straight ahead.
  const Vec3 start = scene.Car->GetTransform().Position();
  scene.input.SetAxisOverride("Vertical", 1.0f);
  float travelled = -1.0f, heldYaw = 0.0f;
  for (int i = 0; i < 500 && travelled < 0.0f; ++i) {
    heldYaw = YawOf(scene.Yaw().Rotation());
    scene.Frames(1);
    if (!scene.Camera->CameraRotatedManually())
      travelled = VecMath::Distance(scene.Car->GetTransform().Position(), start);
  }
  EXPECT_NEAR(travelled, 5.0f, 0.5f);
  EXPECT_NEAR(heldYaw, Heading + 90.0f, 0.5f);  // the dragged view up to then
  // From then on it eases back toward the travel direction (the heading) at SetRotationSpeed 5:
  // a tenth of the way in the first frame of 0.02 s.
  EXPECT_NEAR(YawOf(scene.Yaw().Rotation()), Heading + 90.0f - 0.1f * 90.0f, 1.5f);

  scene.Seconds(2.0);
  const Vec3 velocity = scene.Car->RB()->Velocity();
  ASSERT_GT(scene.Car->CurrentSpeed(), 5.0f);
  const float travel = VecMath::SignedAngle(VecMath::Forward, Vec3(velocity.x, 0.0f, velocity.z), VecMath::Up);
  EXPECT_NEAR(YawOf(scene.Yaw().Rotation()), travel, 3.0f);
}

// --- field of view -----------------------------------------------------------------------------

struct FovCase {
  const char* Label;
  bool Boost;
  float Throttle;
  float Fov;
};

void PrintTo(const FovCase& c, std::ostream* out) { *out << c.Label; }

class CameraFovTest : public CameraControllerTest, public ::testing::WithParamInterface<FovCase> {};

TEST_P(CameraFovTest, EasesTowardTheBoostFieldOfViewByTheThrottle) {
  const FovCase& c = GetParam();
  scene.MakeCar();  // the sports car has a boost reserve of 3 s
  scene.MakeRig(RigJson(1));
  scene.Seconds(0.5);
  ASSERT_FLOAT_EQ(scene.Camera->MainCamera->FieldOfView, 60.0f);
  scene.input.SetAxisOverride("Vertical", c.Throttle);
  scene.input.SetButtonHeld("Boost", c.Boost);
  scene.Seconds(1.5);
  ASSERT_EQ(scene.Car->InBoost, c.Boost);
  EXPECT_NEAR(scene.Camera->MainCamera->FieldOfView, c.Fov, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Throttles, CameraFovTest,
                         ::testing::Values(FovCase{"FullBoostThrottle", true, 1.0f, 75.0f},
                                           FovCase{"HalfBoostThrottle", true, 0.5f, 67.5f},
                                           FovCase{"FullThrottleWithoutBoost", false, 1.0f, 60.0f}),
                         [](const ::testing::TestParamInfo<FovCase>& info) { return std::string(info.param.Label); });

// --- speed shake and wind ----------------------------------------------------------------------

struct SpeedCase {
  float Speed;
  float K;           // shake share, 0 … 1
  float WindVolume;  // (v − 20) / 80
};

class CameraSpeedTest : public CameraControllerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(CameraSpeedTest, ShakesByTheSpeedShareAndTheWindRises) {
  const SpeedCase& c = GetParam();
  scene.engine.AddModule<sk::AudioSystem>(sk::AudioSystem::Options::Headless());
  // A car flying straight at a held speed: no gravity, its velocity set before every frame.
  scene.world.SetGravity(Vec3(0.0f));
  scene.MakeCar("templates/cars/SportsCar.json", Vec3(0.0f, 20.0f, 0.0f));
  sk::Json rig = RigJson(1);
  rig["children"].push_back({{"name", "Wind"},
                             {"components",
                              {{{"type", "AudioSource"},
                                {"Clip", {{"asset", "tone:noise:500:2"}}},
                                {"Loop", true},
                                {"PlayOnAwake", false}}}}});
  rig["components"][0]["SpeedWindSource"] = {{"ref", "CameraRig/Wind"}, {"component", "AudioSource"}};
  scene.MakeRig(rig);
  sk::Rigidbody* body = scene.Car->RB();
  auto fly = [&](int frames, auto each) {
    for (int i = 0; i < frames; ++i) {
      body->SetVelocity(Vec3(0.0f, 0.0f, c.Speed));
      body->SetAngularVelocity(Vec3(0.0f));
      scene.Frames(1);
      each();
    }
  };
  fly(10, [] {});
  // Start from an offset, as if it had been shaking.
  scene.Shake().SetLocalPosition(Vec3(0.05f, -0.05f, 0.0f));
  Vec3 previous = scene.Shake().LocalPosition();
  float largestStep = 0.0f, reach = 0.0f;
  fly(150, [&] {
    const Vec3 offset = scene.Shake().LocalPosition();
    largestStep = std::max(largestStep, VecMath::Distance(offset, previous));
    previous = offset;
    EXPECT_EQ(offset.z, 0.0f);
    reach = std::max({reach, std::abs(offset.x), std::abs(offset.y)});
  });
  ASSERT_NEAR(scene.Car->CurrentSpeed(), c.Speed, 0.05f);
  const float dt = static_cast<float>(Frame);
  if (c.K == 0.0f) {
    // Below the start speed the offset goes back to rest at full speed and stays there.
    EXPECT_EQ(scene.Shake().LocalPosition(), Vec3(0.0f));
    EXPECT_LE(largestStep, 1.0f * dt + 1e-5f);
  } else {
    // Inside k × radius (0.08), at most k × ShakeSpeed (1 m/s) a frame, and moving.
    EXPECT_LE(std::abs(scene.Camera->TargetShakeCameraPos.x), c.K * 0.08f + 1e-5f);
    EXPECT_LE(largestStep, c.K * 1.0f * dt + 1e-5f);
    EXPECT_GT(reach, 0.3f * c.K * 0.08f);
  }

  sk::AudioSource* wind = scene.Camera->SpeedWindSource.Get();
  ASSERT_NE(wind, nullptr);
  EXPECT_NEAR(wind->Volume, c.WindVolume, 1e-3f);
  EXPECT_NEAR(wind->Pitch, 0.6f + 0.9f * c.WindVolume, 1e-3f);
  EXPECT_EQ(wind->IsPlaying(), c.WindVolume > 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CameraSpeedTest,
                         ::testing::Values(SpeedCase{10.0f, 0.0f, 0.0f},      // below 15 m/s
                                           SpeedCase{37.5f, 0.5f, 0.21875f},  // half way to 60
                                           SpeedCase{70.0f, 1.0f, 0.625f}));  // beyond 60

// --- obstacles ---------------------------------------------------------------------------------

struct WallCase {
  const char* Label;
  int Layer;
  float GapToPivot;  // from the pivot to the wall's face toward it, along the ray (m)
  bool Blocks;
};

void PrintTo(const WallCase& c, std::ostream* out) { *out << c.Label; }

class CameraObstacleTest : public CameraControllerTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(CameraObstacleTest, AWallOnTheMaskPullsTheCameraInFrontOfItUntilItIsGone) {
  const WallCase& c = GetParam();
  scene.MakeCar();
  scene.MakeRig(RigJson(1));
  scene.Seconds(3.0);
  ASSERT_TRUE(VecMath::Approximately(scene.Arm().LocalPosition(), TestView(0).MinPosition));
  const Vec3 pivot = scene.Pivot().Position();
  const Vec3 along = VecMath::Normalize(scene.Arm().Position() - pivot);

  // A wall across the ray, square to it, its near face GapToPivot from the pivot.
  sk::GameObject* wall = sk::GameObject::Create("Wall");
  wall->SetLayer(c.Layer);
  const float thickness = 0.4f;
  wall->GetTransform().SetPositionAndRotation(pivot + along * (c.GapToPivot + 0.5f * thickness),
                                              VecMath::LookRotation(along));
  wall->AddComponent<sk::BoxCollider>()->SetSize(Vec3(6.0f, 6.0f, thickness));
  scene.Frames(1);

  // Where the ray of this frame, from the pivot toward the view's position, meets the face.
  const Vec3 origin = scene.Pivot().Position();
  const Vec3 view = scene.Arm().Parent()->TransformPoint(TestView(0).MinPosition);
  const Vec3 ray = VecMath::Normalize(view - origin);
  const float hit = VecMath::Dot(pivot + along * c.GapToPivot - origin, along) / VecMath::Dot(ray, along);
  if (c.Blocks) {
    // DistanceToObstacle (0.1) short of the face, toward the pivot, never past it.
    const Vec3 expected = origin + ray * std::max(0.0f, hit - 0.1f);
    EXPECT_LT(VecMath::Distance(scene.Arm().Position(), expected), 1e-3f);
    EXPECT_EQ(scene.Camera->RayHit.HitCollider.Get(), wall->GetComponent<sk::BoxCollider>());
  } else {
    EXPECT_LT(VecMath::Distance(scene.Arm().Position(), view), 1e-4f);
  }

  // Gone: back at the view's own position in the next frame.
  wall->SetActive(false);
  scene.Frames(1);
  EXPECT_TRUE(VecMath::Approximately(scene.Arm().LocalPosition(), TestView(0).MinPosition));
}

INSTANTIATE_TEST_SUITE_P(Walls, CameraObstacleTest,
                         ::testing::Values(WallCase{"StaticWallHalfWay", 0, 3.0f, true},
                                           WallCase{"StaticWallCloseToThePivot", 0, 0.05f, true},
                                           WallCase{"WallOnTheCarsLayer", 8, 3.0f, false}),
                         [](const ::testing::TestParamInfo<WallCase>& info) { return std::string(info.param.Label); });

// --- pause, target point, reset, lifetime ------------------------------------------------------

TEST_F(CameraControllerTest, WhilePausedThePivotStaysAndFollowsOnceTimeRuns) {
  scene.MakeCar();
  scene.MakeRig(RigJson(1));
  scene.Seconds(1.0);
  const Vec3 pivot = scene.Pivot().Position();
  scene.engine.Clock().SetTimeScale(0.0f);
  scene.Car->GetTransform().SetPosition(scene.Car->GetTransform().Position() + Vec3(5.0f, 0.0f, 0.0f));
  scene.Frames(10);
  EXPECT_EQ(scene.Pivot().Position(), pivot);
  scene.engine.Clock().SetTimeScale(1.0f);
  scene.Seconds(2.0);
  EXPECT_LT(VecMath::Distance(scene.Pivot().Position(), scene.Camera->TargetPoint()), 0.05f);
}

TEST_F(CameraControllerTest, TheTargetPointLeadsByTheVelocityAndIsWorkedOutOncePerFrame) {
  scene.world.SetGravity(Vec3(0.0f));
  scene.MakeCar("templates/cars/SportsCar.json", Vec3(0.0f, 20.0f, 0.0f));
  scene.MakeRig(RigJson(
      1, [](int, sk::Json& view) { view["VelocityMultiplier"] = 0.5; }, [](sk::Json&) {}));
  scene.Car->RB()->SetVelocity(Vec3(0.0f, 0.0f, 10.0f));
  scene.Frames(3);
  auto expected = [&] {
    return scene.Car->GetTransform().TransformPoint(scene.Car->Bounds().Center) + scene.Car->RB()->Velocity() * 0.5f;
  };
  const Vec3 first = scene.Camera->TargetPoint();
  EXPECT_LT(VecMath::Distance(first, expected()), 1e-4f);
  // The car moves within the frame: the frame keeps the point it worked out.
  scene.Car->GetTransform().SetPosition(scene.Car->GetTransform().Position() + Vec3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(scene.Camera->TargetPoint(), first);
  scene.Frames(1);
  EXPECT_LT(VecMath::Distance(scene.Camera->TargetPoint(), expected()), 1e-4f);
  EXPECT_GT(scene.Camera->TargetPoint().x, first.x + 2.9f);
}

TEST_F(CameraControllerTest, TheRigStartsOnTheCarAndJumpsBehindItWhenTheCarIsReset) {
  scene.MakeCar("templates/cars/SportsCar.json", Vec3(10.0f, 0.05f, -20.0f), 135.0f);
  scene.MakeRig(RigJson(1));
  scene.Frames(1);
  EXPECT_LT(VecMath::Distance(scene.Pivot().Position(), scene.Camera->TargetPoint()), 1e-3f);
  EXPECT_TRUE(VecMath::Approximately(scene.Pivot().Rotation(), VecMath::Identity));
  EXPECT_NEAR(YawOf(scene.Yaw().Rotation()), 135.0f, 0.1f);

  // Dragged aside, then the car is put back on its wheels facing elsewhere.
  scene.input.SetMouseButton(0, true);
  scene.Frames(1);
  scene.input.SetMousePosition(scene.input.Mouse() + sk::Vec2(120.0f, 0.0f));
  scene.Frames(1);
  scene.input.SetMouseButton(0, false);
  scene.Seconds(1.0);
  scene.Car->GetTransform().SetPositionAndRotation(Vec3(-30.0f, 0.05f, 40.0f), VecMath::Euler(0.0f, -60.0f, 0.0f));
  scene.Car->ResetVehicle();
  EXPECT_LT(VecMath::Distance(scene.Pivot().Position(), scene.Camera->TargetPoint()), 1e-3f);
  EXPECT_NEAR(YawOf(scene.Yaw().Rotation()), -60.0f, 0.1f);
  scene.Seconds(1.0);  // and it stays behind the car, not back where it was dragged
  EXPECT_NEAR(YawOf(scene.Yaw().Rotation()), -60.0f, 0.5f);
}

TEST_F(CameraControllerTest, ARemovedRigLeavesNoListenersBehind) {
  CarController* car = scene.MakeCar();
  const size_t trailerListeners = car->OnConnectTrailer.Count();
  const size_t resetListeners = car->ResetVehicleAction.Count();
  scene.MakeRig(RigJson(3));
  scene.Seconds(0.5);
  EXPECT_EQ(car->OnConnectTrailer.Count(), trailerListeners + 1);
  EXPECT_EQ(car->ResetVehicleAction.Count(), resetListeners + 1);
  EXPECT_EQ(scene.Driver->OnChangeViewAction.Count(), 1u);

  sk::GameObject::Destroy(&scene.Camera->GetGameObject());
  scene.Frames(1);
  EXPECT_EQ(car->OnConnectTrailer.Count(), trailerListeners);
  EXPECT_EQ(car->ResetVehicleAction.Count(), resetListeners);
  EXPECT_EQ(scene.Driver->OnChangeViewAction.Count(), 0u);
  // The car and the input go on without it.
  car->ResetVehicle();
  scene.input.PressButton("ChangeView");
  scene.Frames(2);
  EXPECT_FALSE(sk::Store::Default().HasKey(PlayerData::CameraIndexKey(0)));
}

}  // namespace
}  // namespace cameratest
