// The dashboard of the player rig, built from its template and bound to the game's car
// templates: the speed number with its rounding, unit and pacing and the value it hands to the
// level logic; the gear text; the tachometer's bands, colours, needle and fill; the turbo and
// boost gauges by car; and the damage map's layout and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/B.h"
#include "core/C.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "fx/CarStateUI.h"
#include "game/On_trigger_collision.h"
#include "vehicle/CarController.h"
#include "vehicle/DamageableObject.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace {

// Game seconds handed to the engine per frame, so 50 frames make one second. The tests set values
// on a vehicle, run Frames(n) and read the widgets. Expected values rest on this step: a colour
// ease at 8 per second covers 0.02 × 8 = 0.16 of its way in one frame, and 150 frames are the 3 s
// over which speed updates are counted.
constexpr double Step = 0.02;

// Sets the game's unit of speed while it lives.
class MeasurementScope {
 public:
  // The settings pointer may be null. The scope then changes nothing and Valid() returns false, so
  // a test has to assert Valid() before it trusts the unit.
  explicit MeasurementScope(MeasurementSystem system) : settings_(B::GameSettings()) {
    if (!settings_) return;
    previous_ = settings_->EnumMeasurementSystem;
    settings_->EnumMeasurementSystem = system;
  }
  // The destructor also runs when a failed ASSERT leaves the test early, so a unit chosen for one
  // case cannot leak into the next case or test.
  ~MeasurementScope() {
    if (settings_) settings_->EnumMeasurementSystem = previous_;
  }
  bool Valid() const { return settings_ != nullptr; }

 private:
  GameSettings* settings_;
  MeasurementSystem previous_ = MeasurementSystem::KM;
};

// The speed in m/s that the game shows exactly as `shown` with the unit's factor (the float
// nearest shown / factor may miss it by a rounding step); NaN when no float does.
float MetresPerSecondShownAs(float shown, float factor) {
  // The division rounds, so multiplying back can land one float beside the wanted value. That
  // matters for ties: 59.5 must become 60 and 58.5 must become 58, but a hair below 59.5 gives 59
  // and a hair above 58.5 gives 59 too. The loop therefore tries the quotient and then its
  // neighbours, one float further up and down per pass, until the product is exactly the shown
  // value.
  float up = shown / factor, down = up;
  for (int i = 0; i < 16; ++i) {
    if (up * factor == shown) return up;
    if (down * factor == shown) return down;
    up = std::nextafter(up, std::numeric_limits<float>::infinity());
    down = std::nextafter(down, -std::numeric_limits<float>::infinity());
  }
  // NaN compares unequal even to itself, so callers have to test the result with std::isnan before
  // they use it as a speed.
  return std::numeric_limits<float>::quiet_NaN();
}

// The angle (degrees, counter-clockwise) of a rotation about the screen's z axis.
float AngleAboutZ(const sk::Transform& transform) {
  // A turn by a about z is stored as z = sin(a/2), w = cos(a/2), so atan2 gives half the angle.
  // For z = w = 0.7071 it returns 45 degrees, doubled to 90. The x and y parts are ignored, so the
  // result holds just for rotations purely about z. It is not wrapped either: q and −q, the same
  // rotation, give angles 360 degrees apart.
  const sk::Quat q = transform.LocalRotation();
  return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

// A tolerance of 0 turns this into an exact comparison, which the tests use where a colour must be
// assigned outright and not merely approached.
void ExpectColor(const sk::Color& actual, const sk::Color& expected, const std::string& what, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " channel " << i;
}

// Shared scene for the dashboard tests. Car, HeldCar and Body make the vehicle, Dashboard loads
// the panel and binds it to that vehicle, and Frames lets both run. The helpers record a failure
// and return null when something does not load, so a test asserts the pointer before going on.
class CarStateUITest : public ::testing::Test {
 protected:
  CarStateUITest() {
    sk::GameObject* floor = sk::GameObject::Create("Floor");
    // The box is 1 m thick and centred half a metre down, which puts its top at y = 0, just below
    // the 0.05 m height at which cars are placed.
    floor->GetTransform().SetPosition(sk::Vec3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(200.0f, 1.0f, 200.0f));
    sk::SceneLoader::Instantiate(sk::Json{{"template", "templates/GroundDetection.json"}}, "ground detection");
    // This is a static that outlives the engine of a single test, so it is cleared here to keep a
    // number written by an earlier test from being read as this one's.
    On_trigger_collision::car_speed_var = 0;
  }

  // A car from the game's templates, standing on the floor; `extra` adds keys to the instance
  // (name, overrides).
  CarController* Car(const std::string& path, sk::Json extra = sk::Json::object()) {
    sk::Json description = {{"template", path}, {"position", {0.0, 0.05, 0.0}}};
    // Keys in `extra` replace those of the same name, which is how a test moves a second car away
    // from the default position.
    description.update(extra);
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, path);
    // EXPECT is used because gtest's ASSERT macros return from the function without a value and so
    // do not compile in one that returns a pointer. The null passed on below lets the caller
    // assert.
    EXPECT_NE(object, nullptr) << path;
    return object ? object->GetComponent<CarController>() : nullptr;
  }

  // A car whose own steps are switched off, so the test sets engine speed, gear, turbo and
  // boost and the dashboard reads exactly those.
  CarController* HeldCar(const std::string& path) {
    CarController* car = Car(path);
    if (car) car->SetEnabled(false);
    return car;
  }

  // A vehicle that is not a car: a floating box body, free of gravity and drag, whose velocity
  // the test sets.
  VehicleController* Body() {
    // At 50 m up the sled is clear of the floor, and with neither gravity nor drag a velocity set
    // by a test is still there when the dashboard reads it. The COM reference is a path that
    // starts with the object's name, so renaming the sled means changing the reference as well.
    const sk::Json description = {
        {"name", "Sled"},
        {"position", {0.0, 50.0, 0.0}},
        {"components",
         {{{"type", "BoxCollider"}, {"Size", {1.0, 1.0, 1.0}}},
          {{"type", "Rigidbody"}, {"Mass", 100.0}, {"Drag", 0.0}, {"AngularDrag", 0.0}, {"UseGravity", false}},
          {{"type", "MeshFilter"}, {"Mesh", {{"Primitive", "Box"}, {"Size", {1.0, 1.0, 1.0}}}}},
          {{"type", "MeshRenderer"}},
          {{"type", "VehicleController"}, {"VehicleName", "Sled"}, {"COM", {{"ref", "Sled/COM"}}}}}},
        {"children", {{{"name", "COM"}}}}};
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, "sled");
    EXPECT_NE(object, nullptr);
    return object ? object->GetComponent<VehicleController>() : nullptr;
  }

  // The player's dashboard from its template; `edit` may change its fields before it binds.
  template <typename Edit>
  CarStateUI* Dashboard(VehicleController* vehicle, Edit edit) {
    sk::GameObject* root =
        sk::SceneLoader::Instantiate(sk::Json{{"template", "templates/player/Dashboard.json"}}, "dashboard");
    EXPECT_NE(root, nullptr);
    if (!root) return nullptr;
    auto* dashboard = root->GetComponent<CarStateUI>();
    EXPECT_NE(dashboard, nullptr);
    if (!dashboard) return nullptr;
    // The edit has to come before Initialize, because binding already uses the fields: the wheel
    // map test reads icon positions with no frame in between, and they depend on
    // MaxLocalDistanceBetweenWheels.
    edit(*dashboard);
    // A null vehicle leaves the panel loaded but unbound, for tests that look at the bare template
    // or call Initialize themselves.
    if (vehicle) {
      EXPECT_TRUE(dashboard->Initialize(vehicle));
    }
    return dashboard;
  }
  CarStateUI* Dashboard(VehicleController* vehicle) {
    return Dashboard(vehicle, [](CarStateUI&) {});
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Step);
  }

  // Members are built in the order they are declared and before the constructor's body. The engine
  // must come first because the physics module is added to it, and both must exist before the body
  // creates the floor.
  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
};

TEST_F(CarStateUITest, TheTemplateIsTheRigsCanvasWithEveryWidgetWired) {
  // The capture starts before the template is loaded, so errors logged during loading are caught.
  sk::LogCapture capture;
  CarStateUI* dashboard = Dashboard(nullptr);
  ASSERT_NE(dashboard, nullptr);
  // gtest evaluates the streamed message just when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  sk::GameObject& root = dashboard->GetGameObject();
  EXPECT_EQ(root.Name, "GamePanelUI");
  ASSERT_NE(root.GetComponent<sk::Canvas>(), nullptr);
  EXPECT_EQ(root.GetComponent<sk::Canvas>()->ReferenceResolution, sk::Vec2(1280.0f, 720.0f));
  EXPECT_TRUE(dashboard->CurrentSpeedText && dashboard->MeasurementUnits && dashboard->CurrentGearText);
  EXPECT_TRUE(dashboard->GearCircleImage && dashboard->ArrowImage && dashboard->ArrowRotateTransform);
  EXPECT_TRUE(dashboard->FillTachometrImage && dashboard->TurboStateGO && dashboard->TurboArrowTransform);
  EXPECT_TRUE(dashboard->BoostStateGO && dashboard->BoostFillImage);
  EXPECT_TRUE(dashboard->WheelImageRef && dashboard->EngineImage);
  // The needle turns clockwise from the lower left as the engine speeds up; the fill follows.
  EXPECT_GT(dashboard->ZeroRpmArrowAngle, dashboard->MaxRpmArrowAnle);
  EXPECT_LT(dashboard->ZeroRpmFill, dashboard->MaxRpmFill);
  // Nothing of the dashboard catches a finger meant for the touch panel.
  for (sk::Graphic* graphic : root.GetComponentsInChildren<sk::Graphic>(true))
    EXPECT_FALSE(graphic->RaycastTarget) << graphic->GetGameObject().Path();
}

TEST_F(CarStateUITest, SpeedIsRoundedHalvesToEvenInThePlayersUnitAndHandedToTheLevel) {
  struct Case {
    MeasurementSystem Unit;
    float Shown;  // SpeedInHour
    int Number;
  };
  // The ties tell the rounding rules apart: truncation would turn 59.5 into 59, and rounding
  // halves up would turn 58.5 into 59 and 0.5 into 1. The values 36 and 22.25 are ordinary ones
  // that no tie rule touches.
  const Case cases[] = {
      {MeasurementSystem::KM, 59.5f, 60}, {MeasurementSystem::KM, 58.5f, 58},    {MeasurementSystem::KM, 0.5f, 0},
      {MeasurementSystem::KM, 1.5f, 2},   {MeasurementSystem::KM, 36.0f, 36},    {MeasurementSystem::Mile, 59.5f, 60},
      {MeasurementSystem::Mile, 2.5f, 2}, {MeasurementSystem::Mile, 22.25f, 22},
  };
  VehicleController* sled = Body();
  for (const Case& c : cases) {
    const bool miles = c.Unit == MeasurementSystem::Mile;
    const std::string label = std::string(miles ? "mph " : "kmh ") + std::to_string(c.Shown);
    // The unit is set before the dashboard is bound, since the unit label is checked straight
    // after binding, before a frame has run.
    MeasurementScope scope(c.Unit);
    ASSERT_TRUE(scope.Valid());
    CarStateUI* dashboard = Dashboard(sled);
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->MeasurementUnits->GetText(), miles ? "mph" : "kmh") << label;

    const float speed = MetresPerSecondShownAs(c.Shown, miles ? C::MPHMult : C::KPHMult);
    ASSERT_FALSE(std::isnan(speed)) << label;
    sled->RB()->SetVelocity(sk::Vec3(0.0f, 0.0f, speed));
    // No speed rounds to −1, so a match below proves that this dashboard wrote the number. A
    // leftover 0 would otherwise satisfy the case of 0.5.
    On_trigger_collision::car_speed_var = -1;
    Frames(2);
    // Exact on purpose: if the sled's own speed is not precisely the tie, the case stops here
    // before the rounding is judged on a wrong input.
    ASSERT_EQ(sled->SpeedInHour(), c.Shown) << label;
    EXPECT_EQ(dashboard->CurrentSpeedText->GetText(), std::to_string(c.Number)) << label;
    EXPECT_EQ(On_trigger_collision::car_speed_var, c.Number) << label;
    // The sled is reused for the next case. A dashboard left alive would stay bound to it and go
    // on writing car_speed_var, so a later match could come from the wrong one.
    sk::GameObject::Destroy(&dashboard->GetGameObject());
    Frames(1);
  }
}

TEST_F(CarStateUITest, TheSpeedTextUpdatesAtMostOncePerUpdateSpeedTime) {
  struct Case {
    float UpdateSpeedTime;
    int MinUpdates, MaxUpdates;  // over 3 s of 50 frames a second
  };
  // The bounds follow from whole frames. At 0.2 s an update takes 10 frames, or 11 if the timer
  // runs a frame over: 150 / 10 = 15 and 150 / 11 gives 13. At 0.5 s it takes 25 or 26 frames,
  // giving 6 or 5. With no wait, all 150 frames update.
  for (const Case& c : {Case{0.0f, 150, 150}, Case{0.2f, 13, 15}, Case{0.5f, 5, 6}}) {
    VehicleController* sled = Body();
    CarStateUI* dashboard = Dashboard(sled, [&](CarStateUI& d) { d.UpdateSpeedTime = c.UpdateSpeedTime; });
    ASSERT_NE(dashboard, nullptr);
    // The speed changes every frame (by 1 m/s = 3.6 km/h), so every update shows a new number.
    std::vector<double> updates;
    std::string last = dashboard->CurrentSpeedText->GetText();
    for (int frame = 1; frame <= 150; ++frame) {
      sled->RB()->SetVelocity(sk::Vec3(0.0f, 0.0f, static_cast<float>(frame)));
      Frames(1);
      const std::string shown = dashboard->CurrentSpeedText->GetText();
      // This is also checked on frames without a text update, so a speed handed to the level every
      // frame while the text waits would fail.
      EXPECT_EQ(shown, std::to_string(On_trigger_collision::car_speed_var)) << "the level sees what is shown";
      if (shown != last) updates.push_back(frame * Step);
      last = shown;
    }
    EXPECT_GE(static_cast<int>(updates.size()), c.MinUpdates) << c.UpdateSpeedTime;
    EXPECT_LE(static_cast<int>(updates.size()), c.MaxUpdates) << c.UpdateSpeedTime;
    for (size_t i = 1; i < updates.size(); ++i)
      EXPECT_GE(updates[i] - updates[i - 1], c.UpdateSpeedTime - 1e-6) << c.UpdateSpeedTime << " update " << i;
    sk::GameObject::Destroy(&dashboard->GetGameObject());
    sk::GameObject::Destroy(&sled->GetGameObject());
    Frames(1);
  }
}

TEST_F(CarStateUITest, GearShowsReverseNeutralOrItsNumberAndNeutralDuringAChange) {
  CarController* car = HeldCar("templates/cars/SportsCar.json");
  ASSERT_NE(car, nullptr);
  CarStateUI* dashboard = Dashboard(car);
  ASSERT_NE(dashboard, nullptr);
  sk::Text& text = *dashboard->CurrentGearText;
  // The authored text stays until the gear first differs from neutral.
  text.SetText("authored");
  Frames(1);
  EXPECT_EQ(text.GetText(), "authored");

  // This local type hides the file's Step constant within the test. Frames is a member of the
  // fixture, so it still advances by 0.02 s.
  struct Step {
    const char* Shift;  // "up", "down" or "" (finish the change under way)
    const char* Shown;
  };
  // The rows build on each other, taking the gear through 0, −1, 0, 1, 2, 3 and back to 2. A row
  // that shifts is read while the change is under way, and the empty row after it is read once the
  // change is done.
  const Step steps[] = {
      {"down", "authored"},  // reverse engaging: a change under way counts as neutral
      {"", "R"},
      {"up", "N"},
      {"", "N"},
      {"up", "N"},
      {"", "1"},
      {"up", "N"},
      {"", "2"},
      {"up", "N"},
      {"", "3"},
      {"down", "N"},
      {"", "2"},
  };
  for (const Step& step : steps) {
    const std::string shift = step.Shift;
    if (shift == "up") car->NextGear();
    if (shift == "down") car->PrevGear();
    // The car's own steps are switched off, so nothing counts this timer down. The test ends the
    // change by clearing it.
    if (shift.empty()) car->ChangeGearTimer = 0.0f;
    if (!shift.empty()) {
      // Without a running timer, an N on the display would not show that a change under way counts
      // as neutral.
      ASSERT_GT(car->ChangeGearTimer, 0.0f);
    }
    Frames(1);
    EXPECT_EQ(text.GetText(), step.Shown) << "after '" << step.Shift << "', gear " << car->CurrentGear();
  }
  EXPECT_EQ(dashboard->CurrentGear, 2);
}

TEST_F(CarStateUITest, RpmBandsChangeAtTheirEdgesAndTheColoursEaseToTheBand) {
  CarController* car = HeldCar("templates/cars/SportsCar.json");
  ASSERT_NE(car, nullptr);
  // The table of edges below is written for this cut-off: 6800 − 300 = 6500 and 6800 − 1500 =
  // 5300. With another value in the template those numbers have to be worked out again.
  ASSERT_EQ(car->Engine.CutOffRPM, 6800.0f);
  CarStateUI* dashboard = Dashboard(car);
  ASSERT_NE(dashboard, nullptr);
  sk::Text& gear = *dashboard->CurrentGearText;

  using Band = CarStateUI::RpmState;
  struct Case {
    float Rpm;
    Band Expected;
  };
  // High above 6500 (cut-off − 300), Medium above 5300 (cut-off − 1500).
  const Case edges[] = {{5300.0f, Band::Low},  {5301.0f, Band::Medium}, {6500.0f, Band::Medium}, {6501.0f, Band::High},
                        {9000.0f, Band::High}, {5300.0f, Band::Low},    {0.0f, Band::Low},       {6500.5f, Band::High}};
  // An edge itself belongs to the band below it: 5300 is still Low and 6500 still Medium. The rows
  // share one dashboard, so 9000 to 5300 and 0 to 6500.5 also check that a jump over Medium within
  // one frame lands in the right band.
  for (const Case& c : edges) {
    car->EngineRPM = c.Rpm;
    Frames(1);
    EXPECT_EQ(dashboard->CurrentRpmState, c.Expected) << c.Rpm;
  }
  // From Low to Medium and back to Low left the colour changing; set a known start.
  car->EngineRPM = 0.0f;
  // The first of these frames switches the band to Low. A full ease at 8 per second needs 1 / 0.16
  // = 6.25, so 7 frames, and 30 leave ample room for it to finish.
  Frames(30);
  ExpectColor(gear.Color, dashboard->LowRpmColor, "settled on Low");

  // Into High: the gear text, the ring and the needle ease together, 8 per second of the way
  // (ChangeColorSpeed), starting at once, and land exactly on the band's colour.
  const float speed = dashboard->ChangeColorSpeed;
  // The rate is a divisor further down, and a rate of zero means an immediate change, which would
  // leave no ease to measure.
  ASSERT_GT(speed, 0.0f);
  const sk::Color start = gear.Color;
  car->EngineRPM = 6600.0f;
  Frames(1);
  const float t = static_cast<float>(Step) * speed;
  ExpectColor(gear.Color, glm::mix(start, dashboard->HighRpmColor, t), "first frame of the change", 1e-4f);
  ExpectColor(dashboard->GearCircleImage->Color, gear.Color, "ring");
  ExpectColor(dashboard->ArrowImage->Color, gear.Color, "needle");
  EXPECT_TRUE(dashboard->SetColorRoutine);

  // A band change half-way starts again from the colour shown at that moment.
  Frames(2);
  // Three frames in, the ease has covered 3 × 0.16 = 0.48 of the way to High. Stopping there
  // matters, because a finished ease could not show whether the next one starts from the colour on
  // screen.
  const sk::Color halfway = gear.Color;
  car->EngineRPM = 6000.0f;
  Frames(1);
  ExpectColor(gear.Color, glm::mix(halfway, dashboard->MediumRpmColor, t), "restarted from the colour shown", 1e-4f);
  // That is ceil(6.25) + 1 = 8 frames, one more than the ease needs. The checks after it allow no
  // tolerance, so the last step has to assign the band's colour exactly.
  Frames(static_cast<int>(std::ceil(1.0 / (Step * speed))) + 1);
  ExpectColor(gear.Color, dashboard->MediumRpmColor, "gear text at the end", 0.0f);
  ExpectColor(dashboard->GearCircleImage->Color, dashboard->MediumRpmColor, "ring at the end", 0.0f);
  ExpectColor(dashboard->ArrowImage->Color, dashboard->MediumRpmColor, "needle at the end", 0.0f);
  EXPECT_FALSE(dashboard->SetColorRoutine) << "the finished change forgets itself";
}

TEST_F(CarStateUITest, TheAuthoredGearColoursStayUntilTheFirstBandChange) {
  CarController* car = HeldCar("templates/cars/SportsCar.json");
  ASSERT_NE(car, nullptr);
  CarStateUI* dashboard = Dashboard(car);
  ASSERT_NE(dashboard, nullptr);
  const sk::Color authored(0.1f, 0.2f, 0.3f, 1.0f);
  dashboard->GearCircleImage->Color = authored;
  car->EngineRPM = 800.0f;  // idle: Low, as the dashboard starts
  // These 0.4 s are longer than a whole ease at the template's rate, so a colour change started by
  // mistake would be visible by now.
  Frames(20);
  ExpectColor(dashboard->GearCircleImage->Color, authored, "ring before any change", 0.0f);
}

TEST_F(CarStateUITest, WithoutAColourRateTheBandColourIsSetAtOnce) {
  CarController* car = HeldCar("templates/cars/SportsCar.json");
  ASSERT_NE(car, nullptr);
  // At a rate of zero an ease would advance by 0.02 × 0 per frame and stay at its start, so zero
  // is treated as a change without an ease, leaving no routine behind.
  CarStateUI* dashboard = Dashboard(car, [](CarStateUI& d) { d.ChangeColorSpeed = 0.0f; });
  ASSERT_NE(dashboard, nullptr);
  car->EngineRPM = 6700.0f;
  Frames(1);
  ExpectColor(dashboard->CurrentGearText->Color, dashboard->HighRpmColor, "gear text", 0.0f);
  ExpectColor(dashboard->ArrowImage->Color, dashboard->HighRpmColor, "needle", 0.0f);
  EXPECT_FALSE(dashboard->SetColorRoutine);
}

TEST_F(CarStateUITest, NeedleAndFillFollowTheEngineSpeedBetweenTheirAuthoredEnds) {
  CarController* car = HeldCar("templates/cars/SportsCar.json");
  ASSERT_NE(car, nullptr);
  CarStateUI* dashboard = Dashboard(car);
  ASSERT_NE(dashboard, nullptr);
  const float maxRpm = car->Engine.MaxRPM;
  const float zeroAngle = dashboard->ZeroRpmArrowAngle, maxAngle = dashboard->MaxRpmArrowAnle;
  const float zeroFill = dashboard->ZeroRpmFill, maxFill = dashboard->MaxRpmFill;
  struct Case {
    float Rpm;
    float Share;
  };
  // The share is engine speed over MaxRPM, held between 0 and 1: 1.3 times the maximum leaves the
  // needle at its end stop, and −200 rpm leaves it at zero.
  const Case cases[] = {{0.0f, 0.0f},   {maxRpm * 0.25f, 0.25f}, {maxRpm * 0.5f, 0.5f},
                        {maxRpm, 1.0f}, {maxRpm * 1.3f, 1.0f},   {-200.0f, 0.0f}};
  for (const Case& c : cases) {
    car->EngineRPM = c.Rpm;
    Frames(1);
    EXPECT_NEAR(AngleAboutZ(*dashboard->ArrowRotateTransform), zeroAngle + (maxAngle - zeroAngle) * c.Share, 1e-3f)
        << c.Rpm;
    EXPECT_NEAR(dashboard->FillTachometrImage->FillAmount, zeroFill + (maxFill - zeroFill) * c.Share, 1e-6f) << c.Rpm;
  }

  // On the screen: at 0 rpm the needle points to the lower left of the dial, at the maximum
  // to the lower right.
  auto needleDirection = [&] {
    // The needle's image lies away from the point it turns about, so the line from the pivot's
    // centre to the image's centre gives the direction in which it points.
    const sk::Vec2 pivot =
        dashboard->ArrowRotateTransform->GetGameObject().GetComponent<sk::RectTransform>()->ScreenCenter();
    const sk::Vec2 tip = dashboard->ArrowImage->GetGameObject().GetComponent<sk::RectTransform>()->ScreenCenter();
    return glm::normalize(tip - pivot);  // screen pixels, y down
  };
  car->EngineRPM = 0.0f;
  Frames(1);
  sk::Vec2 direction = needleDirection();
  // For a unit vector, x below −0.5 together with y above 0.5 means 30 to 60 degrees below the
  // horizontal, on the left. The second pair of checks is the same on the right.
  EXPECT_LT(direction.x, -0.5f);
  EXPECT_GT(direction.y, 0.5f);
  car->EngineRPM = maxRpm;
  Frames(1);
  direction = needleDirection();
  EXPECT_GT(direction.x, 0.5f);
  EXPECT_GT(direction.y, 0.5f);
}

TEST_F(CarStateUITest, TurboAndBoostGaugesShowForTheCarsThatHaveThem) {
  struct Case {
    const char* Path;
    bool Turbo, Boost;
  };
  for (const Case& c :
       {Case{"templates/cars/SportsCar.json", true, true}, Case{"templates/cars/Pickup.json", false, false}}) {
    CarController* car = HeldCar(c.Path);
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->Engine.EnableTurbo, c.Turbo) << c.Path;
    ASSERT_EQ(car->Engine.EnableBoost, c.Boost) << c.Path;
    CarStateUI* dashboard = Dashboard(car);
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->TurboStateGO->ActiveSelf(), c.Turbo) << c.Path;
    EXPECT_EQ(dashboard->BoostStateGO->ActiveSelf(), c.Boost) << c.Path;

    const float zero = dashboard->ZeroTurboAngle, full = dashboard->MaxTurboAngle;
    // Taken before any reading is applied, these two values are what a car without turbo or boost
    // must still show after all five readings.
    const float authoredAngle = AngleAboutZ(*dashboard->TurboArrowTransform);
    const float authoredFill = dashboard->BoostFillImage->FillAmount;
    struct Reading {
      float Turbo;
      float BoostShare;  // of the engine's reserve
      float TurboShown, BoostShown;
    };
    // Readings outside 0 to 1 are held at the ends: a turbo of 1.7 shows as full, −0.3 as zero,
    // and a boost of 1.5 times the reserve as full.
    const Reading readings[] = {{0.0f, 1.0f, 0.0f, 1.0f},
                                {0.5f, 0.5f, 0.5f, 0.5f},
                                {1.0f, 0.0f, 1.0f, 0.0f},
                                {1.7f, 1.5f, 1.0f, 1.0f},
                                {-0.3f, 0.25f, 0.0f, 0.25f}};
    for (const Reading& r : readings) {
      car->CurrentTurbo = r.Turbo;
      // The gauge shows what is left as a part of the engine's own reserve, so the share is
      // multiplied by that reserve to get the amount to set.
      car->BoostAmount = r.BoostShare * car->Engine.BoostAmount;
      Frames(1);
      const float angle = AngleAboutZ(*dashboard->TurboArrowTransform);
      const float fill = dashboard->BoostFillImage->FillAmount;
      if (c.Turbo)
        EXPECT_NEAR(angle, zero + (full - zero) * r.TurboShown, 1e-3f) << c.Path << " turbo " << r.Turbo;
      else
        EXPECT_NEAR(angle, authoredAngle, 1e-4f) << c.Path << " turbo needle left alone";
      const float boostFill = dashboard->ZeroBoostFillAmount +
                              (dashboard->MaxBoostFillAmount - dashboard->ZeroBoostFillAmount) * r.BoostShown;
      if (c.Boost)
        EXPECT_NEAR(fill, boostFill, 1e-5f) << c.Path << " boost " << r.BoostShare;
      else
        EXPECT_EQ(fill, authoredFill) << c.Path << " boost fill left alone";
    }
    sk::GameObject::Destroy(&dashboard->GetGameObject());
    // The next car is placed at the same spot, so this one has to be gone first.
    sk::GameObject::Destroy(&car->GetGameObject());
    Frames(1);
  }
}

TEST_F(CarStateUITest, TheWheelMapIsTheCarsWheelsSeenFromAboveScaledToItsFarthestWheel) {
  struct Case {
    const char* Name;
    sk::Json Overrides;  // wheel positions, when not the template's
    float MaxDistance;
    // The car's wheel positions in the order FL, FR, RL, RR are (∓x, y, ±z); the icons sit
    // at (∓X, ±Y).
    float X, Y;
  };
  const sk::Json flat = {{"Wheel_FL", {{"position", {-0.8, 0.0, 1.4}}}},
                         {"Wheel_FR", {{"position", {0.8, 0.0, 1.4}}}},
                         {"Wheel_RL", {{"position", {-0.8, 0.0, -1.4}}}},
                         {"Wheel_RR", {{"position", {0.8, 0.0, -1.4}}}}};
  const Case cases[] = {
      // m = |(0.8, 0, 1.4)| = 1.6124515: the farthest wheel at 20 units.
      {"wheels at axle height 0", flat, 20.0f, 9.9227788f, 17.3648628f},
      // The template's wheels sit 0.48 m up: m = |(0.8, 0.48, 1.3)| = 1.6001250 rather than
      // the 1.5264338 of the plan view alone, so the height shrinks the map.
      {"the sports car's own wheels", sk::Json::object(), 40.0f, 19.9984377f, 32.4974613f},
  };
  for (const Case& c : cases) {
    sk::Json extra = sk::Json::object();
    if (!c.Overrides.empty()) extra["overrides"] = c.Overrides;
    CarController* car = Car("templates/cars/SportsCar.json", extra);
    ASSERT_NE(car, nullptr);
    CarStateUI* dashboard = Dashboard(car, [&](CarStateUI& d) { d.MaxLocalDistanceBetweenWheels = c.MaxDistance; });
    ASSERT_NE(dashboard, nullptr);
    sk::GameObject& wheelTemplate = dashboard->WheelImageRef->GetGameObject();
    EXPECT_FALSE(wheelTemplate.ActiveSelf()) << c.Name << ": the template is hidden";
    ASSERT_EQ(dashboard->WheelImages.size(), car->Wheels.size()) << c.Name;
    // One row per wheel in the order FL, FR, RL, RR: left is −x on the map and front is +y. The
    // check therefore depends on the car listing its wheels in that order.
    const float signs[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (size_t i = 0; i < dashboard->WheelImages.size(); ++i) {
      ASSERT_TRUE(dashboard->WheelImages[i]) << c.Name << " icon " << i;
      sk::GameObject& icon = dashboard->WheelImages[i]->GetGameObject();
      EXPECT_EQ(icon.Name, wheelTemplate.Name + "_" + std::to_string(i)) << c.Name;
      EXPECT_EQ(icon.ParentObject(), wheelTemplate.ParentObject()) << c.Name;
      EXPECT_TRUE(icon.ActiveInHierarchy()) << c.Name;
      const sk::Vec2 position = icon.GetComponent<sk::RectTransform>()->LocalPosition();
      // The car's x becomes the map's x and its z the map's y, both multiplied by MaxDistance / m.
      // In the first case that is 0.8 × 20 / 1.6124515 = 9.92 and 1.4 × 20 / 1.6124515 = 17.36.
      EXPECT_NEAR(position.x, signs[i][0] * c.X, 1e-4f) << c.Name << " icon " << i;
      EXPECT_NEAR(position.y, signs[i][1] * c.Y, 1e-4f) << c.Name << " icon " << i;
    }
    sk::GameObject::Destroy(&dashboard->GetGameObject());
    sk::GameObject::Destroy(&car->GetGameObject());
    Frames(1);
  }
}

TEST_F(CarStateUITest, BindingAnotherCarReplacesTheWheelIconsAndTheirSubscriptions) {
  CarController* sports = Car("templates/cars/SportsCar.json");
  // Both cars exist at once in this test, so the second is placed 10 m to the side.
  CarController* pickup = Car("templates/cars/Pickup.json", {{"position", {10.0, 0.05, 0.0}}});
  ASSERT_TRUE(sports && pickup);
  // The wheel may have listeners of its own, so the count before binding serves as the baseline
  // and the dashboard must add exactly one to it.
  const size_t sportsListeners = sports->Wheels[0]->OnChangeHealthAction.Count();
  CarStateUI* dashboard = Dashboard(sports);
  ASSERT_NE(dashboard, nullptr);
  EXPECT_EQ(sports->Wheels[0]->OnChangeHealthAction.Count(), sportsListeners + 1);
  // This is a copy, because binding the second car refills the dashboard's list. The copied
  // references turn false once their icons are destroyed.
  std::vector<sk::Ref<sk::UIImage>> first = dashboard->WheelImages;

  ASSERT_TRUE(dashboard->Initialize(pickup));
  Frames(1);
  for (const auto& icon : first) EXPECT_FALSE(icon) << "the first car's icons are gone";
  EXPECT_EQ(sports->Wheels[0]->OnChangeHealthAction.Count(), sportsListeners);
  sk::GameObject* map = dashboard->WheelImageRef->GetGameObject().ParentObject();
  int icons = 0;
  // rfind with position 0 tests whether the name starts with the template's name and an
  // underscore. The template has no such suffix and is not counted, while icons left from the
  // first car would raise the count above 4.
  for (sk::Transform* child : map->GetTransform().Children())
    if (child->GetGameObject().Name.rfind(dashboard->WheelImageRef->GetGameObject().Name + "_", 0) == 0) {
      ++icons;
      EXPECT_TRUE(child->GetGameObject().ActiveSelf()) << "copied from the hidden template, shown";
    }
  EXPECT_EQ(icons, 4);
  EXPECT_FALSE(dashboard->TurboStateGO->ActiveSelf());
  // Pickup: m = |(0.85, 0.6, 1.6)|.
  const float m = glm::length(sk::Vec3(0.85f, 0.6f, 1.6f));
  // Icon 1 is the front right wheel, so both coordinates are positive. With m = 1.9085 it sits at
  // 0.445 of the maximum distance sideways and 0.838 of it forwards.
  const sk::Vec2 front = dashboard->WheelImages[1]->GetGameObject().GetComponent<sk::RectTransform>()->LocalPosition();
  EXPECT_NEAR(front.x, 0.85f * dashboard->MaxLocalDistanceBetweenWheels / m, 1e-4f);
  EXPECT_NEAR(front.y, 1.6f * dashboard->MaxLocalDistanceBetweenWheels / m, 1e-4f);
}

TEST_F(CarStateUITest, PartIconsTakeTheirColourFromTheirHealthAndLetGoOnDestruction) {
  CarController* car = Car("templates/cars/SportsCar.json");
  ASSERT_NE(car, nullptr);
  DamageableObject* engine = car->EngineDamageableObject.Get();
  ASSERT_NE(engine, nullptr);
  Wheel* wheel = car->Wheels[2].Get();
  const size_t wheelListeners = wheel->OnChangeHealthAction.Count();
  const size_t engineListeners = engine->OnChangeHealthAction.Count();
  CarStateUI* dashboard = Dashboard(car);
  ASSERT_NE(dashboard, nullptr);
  sk::UIImage& wheelIcon = *dashboard->WheelImages[2];
  sk::UIImage& engineIcon = *dashboard->EngineImage;
  EXPECT_TRUE(engineIcon.GetGameObject().ActiveSelf());
  for (const auto& icon : dashboard->WheelImages) ExpectColor(icon->Color, dashboard->FullHPPartColor, "a new wheel");
  ExpectColor(engineIcon.Color, dashboard->FullHPPartColor, "a new engine");

  // Damage brings a part down to a share of its starting health; its icon follows at once.
  auto damageTo = [](DamageableObject& part, float share) {
    const float target = part.InitHealth() * share;
    // If one call takes off less than asked, the loop asks again for the remainder. The limit of
    // 100 keeps a part that stops losing health from hanging the test, and the check on
    // HealthPercent then reports it.
    for (int i = 0; i < 100 && part.Health > target; ++i) part.SetDamage(part.Health - target);
  };
  struct Case {
    float Share;
    const char* Expected;  // "full", "blend", "dead"
  };
  // The shares fall from row to row because the same two parts are used throughout and damage just
  // lowers their health.
  for (const Case& c : {Case{0.9f, "blend"}, Case{0.4f, "blend"}, Case{0.0f, "dead"}}) {
    damageTo(*wheel, c.Share);
    damageTo(*engine, c.Share);
    ASSERT_NEAR(wheel->HealthPercent(), c.Share, 1e-5f);
    const std::string expected = c.Expected;
    // Full and dead have colours of their own, outside the blend. In between, the colour is mixed
    // by health: at 0.4 it is 60 % LowHPPartColor and 40 % HightHPPartColor.
    const sk::Color color = expected == "dead"
                                ? dashboard->DeadPartColor
                                : glm::mix(dashboard->LowHPPartColor, dashboard->HightHPPartColor, c.Share);
    // No frame runs between the damage and this check, so the colour has to arrive through the
    // OnChangeHealthAction subscription and not through a per-frame update.
    ExpectColor(wheelIcon.Color, color, "wheel at " + std::to_string(c.Share));
    ExpectColor(engineIcon.Color, color, "engine at " + std::to_string(c.Share));
  }
  ExpectColor(dashboard->WheelImages[0]->Color, dashboard->FullHPPartColor, "an untouched wheel");

  sk::GameObject::Destroy(&dashboard->GetGameObject());
  Frames(1);
  EXPECT_EQ(wheel->OnChangeHealthAction.Count(), wheelListeners);
  EXPECT_EQ(engine->OnChangeHealthAction.Count(), engineListeners);
  car->Wheels[0]->SetDamage(5.0f);  // nobody left to colour
}

TEST_F(CarStateUITest, AVehicleThatIsNoCarShowsItsSpeedAndNothingOfAnEngine) {
  VehicleController* sled = Body();
  CarStateUI* dashboard = Dashboard(sled);
  ASSERT_NE(dashboard, nullptr);
  EXPECT_FALSE(dashboard->Car);
  EXPECT_FALSE(dashboard->TurboStateGO->ActiveSelf());
  EXPECT_FALSE(dashboard->BoostStateGO->ActiveSelf());
  EXPECT_FALSE(dashboard->EngineImage->GetGameObject().ActiveSelf());
  EXPECT_TRUE(dashboard->WheelImages.empty());
  const std::string gear = dashboard->CurrentGearText->GetText();
  // The motion is along x, where the rounding test used z, and 10 m/s still reads 10 × 3.6 = 36.
  // No MeasurementScope is set here, so the number relies on the game's unit being km/h.
  sled->RB()->SetVelocity(sk::Vec3(10.0f, 0.0f, 0.0f));
  Frames(2);
  EXPECT_EQ(dashboard->CurrentSpeedText->GetText(), "36");
  EXPECT_EQ(On_trigger_collision::car_speed_var, 36);
  EXPECT_EQ(dashboard->CurrentGearText->GetText(), gear);
}

TEST_F(CarStateUITest, WithoutAVehicleTheDashboardReportsItAndStaysStill) {
  CarStateUI* dashboard = Dashboard(nullptr);
  ASSERT_NE(dashboard, nullptr);
  sk::LogCapture capture;
  EXPECT_FALSE(dashboard->Initialize(nullptr));
  EXPECT_TRUE(capture.Contains("Error initialize player: Car is null"));
  EXPECT_FALSE(dashboard->TurboStateGO->ActiveSelf());
  EXPECT_FALSE(dashboard->BoostStateGO->ActiveSelf());
  EXPECT_FALSE(dashboard->EngineImage->GetGameObject().ActiveSelf());
  // 77 is a marker: the dashboard has no vehicle, so a write of any speed to the level would
  // replace it.
  On_trigger_collision::car_speed_var = 77;
  const std::string speed = dashboard->CurrentSpeedText->GetText();
  Frames(3);
  EXPECT_EQ(dashboard->CurrentSpeedText->GetText(), speed);
  EXPECT_EQ(On_trigger_collision::car_speed_var, 77);

  // A car that goes away under a bound dashboard leaves it showing its last readings.
  CarController* car = Car("templates/cars/SportsCar.json");
  // The same dashboard that refused the null vehicle is bound here, so a failed Initialize must
  // leave it usable.
  ASSERT_TRUE(dashboard->Initialize(car));
  Frames(1);
  sk::GameObject::Destroy(&car->GetGameObject());
  Frames(1);
  // The marker is set after the car's removal has had its frame, so if 55 is still there three
  // frames later, the dashboard has stopped handing speeds to the level.
  On_trigger_collision::car_speed_var = 55;
  const std::string last = dashboard->CurrentSpeedText->GetText();
  Frames(3);
  EXPECT_EQ(On_trigger_collision::car_speed_var, 55);
  EXPECT_EQ(dashboard->CurrentSpeedText->GetText(), last);
}

}  // namespace
