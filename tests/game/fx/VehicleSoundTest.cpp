// The car as heard: measured on the sound the loopback device mixed, not on the sources'
// fields. The engine's note follows the engine speed, tyres squeal only while they slip,
// impacts are as loud as they are hard, and a car on the left is heard on the left.
#include <gtest/gtest.h>

#include <vector>

#include "FxTestSupport.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace fxtest {
namespace {

// The sports car's engine clip fires at 180 Hz at playback rate 1.
constexpr float SportsCarFiring = 180.0f;

float EnginePitch(const CarController& car) {
  const float r = std::clamp((car.EngineRPM - car.Engine.MinRPM) / (car.Engine.MaxRPM - car.Engine.MinRPM), 0.0f, 1.0f);
  return 0.5f + r;
}

TEST(VehicleSoundTest, TheEngineNoteClimbsWithTheRevsAndDropsAtAnUpShift) {
  FxWorld world;
  world.PaveRoad("data/grounds/asphalt.json");
  CarController* car = world.Template("templates/cars/SportsCar.json", sk::Vec3(0.0f, 0.1f, -150.0f));
  ASSERT_NE(car, nullptr);
  world.RideAlong(*car);
  world.Steps(25);  // settled on its wheels, engine at idle
  world.Heard.Samples.clear();

  struct Moment {
    double At;
    float Pitch;
    int Gear;
  };
  std::vector<Moment> moments;
  world.Driver->Throttle = 1.0f;
  world.Listen(8.0, [&](double at) { moments.push_back({at, EnginePitch(*car), car->CurrentGear()}); });

  // The first change from first to second gear.
  double shift = -1.0;
  for (size_t i = 1; i < moments.size(); ++i)
    if (moments[i - 1].Gear == 1 && moments[i].Gear == 2) shift = moments[i].At;
  ASSERT_GT(shift, 0.8) << "the car changes up within the run";
  auto pitchAt = [&](double t) {
    for (const Moment& m : moments)
      if (m.At >= t) return m.Pitch;
    return moments.back().Pitch;
  };
  // The note heard is the clip's firing frequency times the pitch the engine speed gives.
  auto heard = [&](double from) {
    return DominantFrequency(world.Heard, float(from), float(from + 0.1), 60.0f, 400.0f);
  };
  for (double t : {0.3, shift - 0.2, shift + 0.4}) {
    const float expected = SportsCarFiring * pitchAt(t + 0.05);
    EXPECT_NEAR(heard(t), expected, 0.06f * expected) << "at " << t << " s";
  }
  // Climbs in first gear, and drops when second comes in and the revs fall.
  EXPECT_GT(heard(shift - 0.2), heard(0.3) * 1.15f);
  EXPECT_LT(heard(shift + 0.4), heard(shift - 0.2) * 0.92f);
}

// A car coasting at a set speed whose tyres are told how much they slip: the wheels' own
// physics step is switched off so the slips stay as set, and the engine is muted so only
// the tyres are heard.
struct SlidingCar {
  FxWorld World;
  CarController* Car = nullptr;
  CarSFX* Sound = nullptr;
  std::shared_ptr<GroundConfig> Asphalt;
  std::shared_ptr<GroundConfig> Grass;

  SlidingCar() {
    Asphalt = World.Surface("data/grounds/asphalt.json");
    Grass = World.Surface("data/grounds/grass.json");
    Car = World.Template("templates/cars/SportsCar.json", sk::Vec3(0.0f, 0.1f, -150.0f));
    World.RideAlong(*Car);
    Sound = FxOf<CarSFX>(*Car);
    World.Steps(40);  // settled, and seen by the camera
    Sound->EngineSource->Mute = true;
    for (const sk::Ref<Wheel>& wheel : Car->Wheels) {
      wheel->SetEnabled(false);
      wheel->SetCurrentGroundConfig(Asphalt.get());
    }
  }
  void Slip(float slip) {
    for (const sk::Ref<Wheel>& wheel : Car->Wheels) wheel->SlipNormalized = slip;
  }
  // Keeps the car rolling at `speed` m/s for `seconds`.
  void Roll(float speed, double seconds) {
    World.Listen(seconds, [&](double) { Car->RB()->SetVelocity(Car->GetTransform().Forward() * speed); });
  }
};

TEST(VehicleSoundTest, TyresSquealOnlyWhileTheySlipAndLouderTheMoreTheySlip) {
  SlidingCar sliding;
  struct Case {
    float Slip;
    float Level = 0.0f;
  };
  std::vector<Case> cases = {{0.0f}, {0.3f}, {0.5f}, {1.0f}};
  for (Case& c : cases) {
    sliding.Slip(c.Slip);
    const float from = sliding.World.Heard.Seconds();
    sliding.Roll(15.0f, 1.0);
    // After the half second the volume needs to settle.
    c.Level = HighBandLevel(sliding.World.Heard, 600.0f, from + 0.5f, from + 1.0f);
  }
  // Rolling (no slip, and slip under 0.4) is a low rumble; from 0.4 the squeal comes in.
  EXPECT_LT(cases[1].Level, cases[0].Level * 1.5f);
  EXPECT_GT(cases[2].Level, cases[0].Level * 3.0f);
  EXPECT_GT(cases[3].Level, cases[2].Level * 1.5f);
  // Squealing stops when the slip does.
  sliding.Slip(0.0f);
  const float from = sliding.World.Heard.Seconds();
  sliding.Roll(15.0f, 1.0);
  EXPECT_LT(HighBandLevel(sliding.World.Heard, 600.0f, from + 0.5f, from + 1.0f), cases[0].Level * 1.5f);
}

TEST(VehicleSoundTest, EachSurfaceHasItsOwnTyreSoundAndTheLouderSlipOfItsWheelsDecides) {
  SlidingCar sliding;
  // Front wheels on asphalt, rear wheels on grass; one rear wheel slips hard.
  sliding.Car->Wheels[2]->SetCurrentGroundConfig(sliding.Grass.get());
  sliding.Car->Wheels[3]->SetCurrentGroundConfig(sliding.Grass.get());
  sliding.Car->Wheels[3]->SlipNormalized = 0.9f;
  sliding.Roll(12.0f, 0.6);
  ASSERT_EQ(sliding.Sound->WheelSounds.size(), 2u);
  const WheelSoundData& asphalt = sliding.Sound->WheelSounds.at(sliding.Asphalt.get());
  const WheelSoundData& grass = sliding.Sound->WheelSounds.at(sliding.Grass.get());
  EXPECT_EQ(asphalt.Source->Clip.Get(), sliding.Asphalt->IdleAudioClip.Get());
  EXPECT_EQ(grass.Source->Clip.Get(), sliding.Grass->SlipAudioClip.Get());
  EXPECT_TRUE(asphalt.Source->IsPlaying());
  EXPECT_TRUE(grass.Source->IsPlaying());
  EXPECT_NEAR(grass.Source->Volume, 0.9f, 0.05f);
  EXPECT_NEAR(asphalt.Source->Volume, 12.0f / 30.0f, 0.05f);

  // Standing still, every tyre sound fades out even though the slips stay.
  sliding.Car->RB()->SetIsKinematic(true);
  sliding.World.Listen(1.0);
  const float from = sliding.World.Heard.Seconds();
  sliding.World.Listen(0.5);
  EXPECT_LT(sliding.World.Heard.Level(from), Silent);
}

// A collision record as the physics reports it: the car hit at `point` with the given closing
// velocity, head on unless the velocity says otherwise.
sk::Collision Hit(const sk::Vec3& point, const sk::Vec3& velocity, const sk::Vec3& normal, sk::GameObject& other) {
  sk::Collision collision;
  sk::ContactPoint contact;
  contact.Point = point;
  contact.Normal = normal;
  collision.Contacts.push_back(contact);
  collision.RelativeVelocity = velocity;
  collision.OtherGameObject = &other;
  return collision;
}

TEST(VehicleSoundTest, AnImpactIsLouderTheHarderItIsAndImpactsCloseTogetherGiveOneSound) {
  SlidingCar sliding;
  sliding.Slip(0.0f);
  sk::GameObject* wall = sk::GameObject::Create("Wall");
  const sk::Vec3 front = sliding.Car->GetTransform().Position() + sliding.Car->GetTransform().Forward() * 2.5f;
  const sk::Vec3 normal = -sliding.Car->GetTransform().Forward();
  auto crash = [&](float speed) {
    sliding.Car->CollisionAction.Invoke(*sliding.Car, Hit(front, normal * speed, normal, *wall));
  };
  // Quiet the tyres so the impacts stand alone.
  for (const sk::Ref<Wheel>& wheel : sliding.Car->Wheels) wheel->SetCurrentGroundConfig(nullptr);
  sliding.World.Listen(0.5);

  float previous = 0.0f;
  for (float speed : {2.0f, 5.0f, 7.5f, 9.0f, 14.0f, 25.0f}) {
    const float from = sliding.World.Heard.Seconds();
    crash(speed);
    sliding.World.Listen(1.6);
    auto [first, last] = sliding.World.Heard.Window(from, from + 1.6f);
    float peak = 0.0f;
    for (int i = first * 2; i < last * 2; ++i) peak = std::max(peak, std::abs(sliding.World.Heard.Samples[size_t(i)]));
    EXPECT_GT(peak, previous * 1.02f) << speed << " m/s";
    previous = peak;
  }

  // A second impact 0.04 s after the first is not heard; 0.2 s after, it is.
  auto twice = [&](double gap) {
    const float from = sliding.World.Heard.Seconds();
    crash(6.0f);
    sliding.World.Listen(gap);
    crash(6.0f);
    sliding.World.Listen(1.5);
    return sliding.World.Heard.Level(from, from + 1.0f);
  };
  const float from = sliding.World.Heard.Seconds();
  crash(6.0f);
  sliding.World.Listen(1.5);
  const float once = sliding.World.Heard.Level(from, from + 1.0f);
  EXPECT_NEAR(twice(0.04), once, 0.05f * once);
  EXPECT_GT(twice(0.2), once * 1.15f);
}

TEST(VehicleSoundTest, AContactAlongTheSurfaceScrapesAndTheScrapeFadesAfterTheContact) {
  SlidingCar sliding;
  for (const sk::Ref<Wheel>& wheel : sliding.Car->Wheels) wheel->SetCurrentGroundConfig(nullptr);
  sk::GameObject* rail = sk::GameObject::Create("Rail");
  const sk::Vec3 side = sliding.Car->GetTransform().Right();
  const sk::Vec3 along = sliding.Car->GetTransform().Forward();
  // Grinding along a rail at 30 m/s for half a second: contacts every step, velocity along the
  // rail (perpendicular to its normal).
  sliding.World.Listen(0.5, [&](double) {
    sliding.Car->RB()->SetVelocity(along * 30.0f);
    const sk::Collision contact = Hit(sliding.Car->GetTransform().Position() + side, -along * 30.0f, -side, *rail);
    sliding.Car->CollisionStayAction.Invoke(*sliding.Car, contact);
  });
  const float grinding = sliding.World.Heard.Level(0.3f, 0.5f);
  EXPECT_GT(grinding, Audible);
  // An impact straight along the surface is a scrape too, not a bang.
  EXPECT_EQ(sliding.Sound->CurrentFrictionClip.Get(), sliding.Sound->DefaultFrictionClip.Get());

  const float end = sliding.World.Heard.Seconds();
  sliding.Roll(30.0f, 1.0);
  const float early = sliding.World.Heard.Level(end, end + 0.1f);
  const float late = sliding.World.Heard.Level(end + 0.35f, end + 0.45f);
  EXPECT_GT(early, late * 2.0f);
  EXPECT_LT(sliding.World.Heard.Level(end + 0.6f, end + 1.0f), Silent);
}

TEST(VehicleSoundTest, ACarOnTheLeftIsLouderInTheLeftEar) {
  for (float side : {-6.0f, 6.0f}) {
    FxWorld world;
    CarController* car = world.Template("templates/cars/SportsCar.json", sk::Vec3(side, 0.1f, 0.0f));
    ASSERT_NE(car, nullptr);
    // The listener at the origin looking along +z: x is to its right.
    world.Eye->GetTransform().SetPosition(sk::Vec3(0.0f, 0.5f, 0.0f));
    world.Listen(1.5);
    const float left = world.Heard.Rms(Left, 0.5f, 1.5f);
    const float right = world.Heard.Rms(Right, 0.5f, 1.5f);
    ASSERT_GT(left + right, Audible);
    if (side < 0.0f)
      EXPECT_GT(left, right * 1.5f);
    else
      EXPECT_GT(right, left * 1.5f);
  }
}

TEST(VehicleSoundTest, BackFiresPopAndALiftedThrottleBlowsTheTurboOffOnce) {
  SlidingCar sliding;
  for (const sk::Ref<Wheel>& wheel : sliding.Car->Wheels) wheel->SetCurrentGroundConfig(nullptr);
  sliding.World.Listen(0.5);
  const float quiet = sliding.World.Heard.Level(0.2f, 0.5f);
  sliding.Car->BackFireAction.Invoke();
  sliding.World.Listen(0.3);
  EXPECT_GT(sliding.World.Heard.Level(0.5f, 0.7f), quiet + Audible);

  // The blow-off is the hiss above 2 kHz; the turbo's whine is muted for this.
  sliding.Sound->TurboSource->Mute = true;
  sliding.World.Listen(1.0);
  auto hiss = [&](float from, float to) { return HighBandLevel(sliding.World.Heard, 2000.0f, from, to); };
  const float before = sliding.World.Heard.Seconds();
  const float calm = hiss(before - 0.5f, before);
  // Pressure held at 0.5 with the throttle off (the car's own step is paused for it).
  sliding.Car->SetEnabled(false);
  sliding.Car->CurrentTurbo = 0.5f;
  sliding.Car->CurrentAcceleration = 0.0f;
  sliding.World.Listen(1.5);
  EXPECT_GT(hiss(before, before + 0.3f), calm * 3.0f) << "a blow-off";
  EXPECT_LT(hiss(before + 0.75f, before + 0.95f), calm * 1.5f + 1e-4f) << "and not another within a second";
  EXPECT_GT(hiss(before + 1.0f, before + 1.3f), calm * 3.0f) << "then the next";
}

TEST(VehicleSoundTest, SoundComponentsOutsideAVehicleSayWhatIsMissing) {
  cartest::CarScene scene;
  sk::LogCapture capture;
  sk::GameObject* lone = sk::GameObject::Create("Lone");
  lone->AddComponent<CarSFX>();
  scene.Steps(1);
  EXPECT_TRUE(capture.Contains("[Lone] VehicleSFX without VehicleController in parent"));
  EXPECT_TRUE(capture.Contains("[Lone] CarSFX without CarController in parent"));
  EXPECT_FALSE(lone->GetComponent<CarSFX>()->Enabled());
}

}  // namespace
}  // namespace fxtest
