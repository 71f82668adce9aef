// The car as seen: dust and smoke by surface and slip, skid trails from a pool that does not
// grow, engine smoke in three stages, exhaust only under load.
#include <gtest/gtest.h>

#include "FxTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/TrailRenderer.h"
#include "vehicle/DamageableObject.h"

namespace fxtest {
namespace {

// The sports car coasting on the test road, its wheels' own step switched off so the test
// decides their surface, slip and temperature.
struct ShownCar {
  FxWorld World;
  CarController* Car = nullptr;
  CarVFX* Effects = nullptr;

  ShownCar() {
    Car = World.Template("templates/cars/SportsCar.json", sk::Vec3(0.0f, 0.1f, -150.0f));
    World.RideAlong(*Car);
    Effects = FxOf<CarVFX>(*Car);
    World.Steps(40);  // settled, and seen by the camera
    for (const sk::Ref<Wheel>& wheel : Car->Wheels) wheel->SetEnabled(false);
  }
  Wheel& At(int i) { return *Car->Wheels[size_t(i)]; }
  // Every wheel on `ground`, slipping sideways (beyond the friction curve's asymptote) or not.
  void Set(GroundConfig* ground, bool slipping, float temperature = 1.0f) {
    for (const sk::Ref<Wheel>& wheel : Car->Wheels) {
      wheel->SetCurrentGroundConfig(ground);
      wheel->CurrentSidewaysSlip = slipping ? 10.0f : 0.0f;
      wheel->CurrentForwardSlip = 0.0f;
      wheel->WheelTemperature = temperature;
    }
  }
  void Roll(float speed, double seconds) {
    World.Listen(seconds, [&](double) { Car->RB()->SetVelocity(Car->GetTransform().Forward() * speed); });
  }
  // The particle system this car made for a surface's template (null when none was made).
  sk::ParticleSystem* SystemFor(const sk::TemplateRef<>& particles) {
    sk::GameObject* holder = Effects->ParentForEffects.Get();
    if (!holder || !particles) return nullptr;
    const std::string name = sk::SceneLoader::LoadTemplate(particles.Path)->value("name", "");
    for (sk::Transform* child : holder->GetTransform().Children())
      if (child->GetGameObject().Name == name) return child->GetGameObject().GetComponent<sk::ParticleSystem>();
    return nullptr;
  }
};

TEST(VehicleParticlesTest, WheelsThrowTheirSurfacesDustWhileRollingAndItsSprayWhileSlipping) {
  ShownCar shown;
  auto dirt = shown.World.Surface("data/grounds/dirt.json");
  auto asphalt = shown.World.Surface("data/grounds/asphalt.json");
  ASSERT_TRUE(shown.At(0).HasSideSlip() == false);

  shown.Set(dirt.get(), false);
  shown.Roll(30.0f, 0.5);
  sk::ParticleSystem* dust = shown.SystemFor(dirt->IdleParticles);
  ASSERT_NE(dust, nullptr);
  EXPECT_GT(dust->ParticleCount(), 10);
  EXPECT_EQ(shown.SystemFor(dirt->SlipParticles), nullptr) << "no spray made before a slip";

  shown.Set(dirt.get(), true);
  shown.Roll(30.0f, 0.5);
  sk::ParticleSystem* spray = shown.SystemFor(dirt->SlipParticles);
  ASSERT_NE(spray, nullptr);
  EXPECT_GT(spray->ParticleCount(), 10);
  // Each particle starts where its wheel meets the ground.
  const sk::ParticleSystem::Particle& newest = spray->Particles().back();
  EXPECT_LT(newest.Position.y, 0.6f);

  // Asphalt throws nothing while rolling, and smokes while sliding only with warm tyres.
  shown.Set(asphalt.get(), false);
  shown.Roll(30.0f, 0.3);
  EXPECT_EQ(shown.SystemFor(asphalt->IdleParticles), nullptr);
  shown.Set(asphalt.get(), true, 0.0f);
  shown.Roll(30.0f, 0.3);
  sk::ParticleSystem* smoke = shown.SystemFor(asphalt->SlipParticles);
  ASSERT_NE(smoke, nullptr);
  for (const sk::ParticleSystem::Particle& p : smoke->Particles()) EXPECT_EQ(p.Lifetime, 0.0f);
  shown.Set(asphalt.get(), true, 1.0f);
  shown.Roll(30.0f, 0.3);
  float longest = 0.0f;
  for (const sk::ParticleSystem::Particle& p : smoke->Particles()) longest = std::max(longest, p.Lifetime);
  EXPECT_GT(longest, 0.5f);
}

TEST(VehicleParticlesTest, RollingDustOfASpeedDependentSurfaceGrowsWithSpeed) {
  ShownCar shown;
  auto dirt = shown.World.Surface("data/grounds/dirt.json");
  shown.Set(dirt.get(), false);
  auto longestAt = [&](float speed) {
    shown.Roll(speed, 0.4);
    float longest = 0.0f;
    for (const sk::ParticleSystem::Particle& p : shown.SystemFor(dirt->IdleParticles)->Particles())
      if (p.Age < 0.1f) longest = std::max(longest, p.Lifetime);
    return longest;
  };
  const float slow = longestAt(6.0f);
  const float fast = longestAt(30.0f);
  EXPECT_GT(fast, slow * 2.5f);
  EXPECT_NEAR(longestAt(45.0f), fast, 0.25f * fast) << "full from 30 m/s on";
}

TEST(VehicleParticlesTest, ASlippingWheelDrawsATrailThatStaysOnTheGroundAndIsReused) {
  ShownCar shown;
  auto asphalt = shown.World.Surface("data/grounds/asphalt.json");
  shown.Set(asphalt.get(), false);
  shown.Roll(15.0f, 0.2);
  Wheel& rear = shown.At(2);
  ASSERT_TRUE(rear.IsGrounded());

  rear.CurrentSidewaysSlip = 10.0f;
  shown.Roll(15.0f, 0.5);
  sk::TrailRenderer* trail = shown.Effects->ActiveTrails().at(&rear).Get();
  ASSERT_NE(trail, nullptr);
  EXPECT_GT(trail->PositionCount(), 5);
  // Drawn just above the tyre's lowest point, under the wheel's visual.
  const sk::Vec3 view = rear.WheelView->Position();
  EXPECT_NEAR(trail->GetTransform().Position().y, view.y - rear.Radius() + VehicleVFX::OffsetHitHeightForTrail, 1e-3f);
  EXPECT_NEAR(trail->GetTransform().Position().x, view.x, 1e-3f);

  rear.CurrentSidewaysSlip = 0.0f;
  shown.Roll(15.0f, 0.2);
  EXPECT_FALSE(shown.Effects->ActiveTrails().at(&rear));
  EXPECT_EQ(&trail->GetTransform().Parent()->GetGameObject(), shown.Effects->ParentForEffects.Get())
      << "left on the ground";
  EXPECT_TRUE(trail->GetGameObject().ActiveSelf()) << "still fading";
  shown.Roll(15.0f, trail->Time + 0.1);
  EXPECT_FALSE(trail->GetGameObject().ActiveSelf());
  ASSERT_EQ(shown.Effects->FreeTrails.size(), 1u);

  // The next slip, on another wheel, takes the same trail from the pool.
  Wheel& front = shown.At(0);
  front.CurrentSidewaysSlip = 10.0f;
  shown.Roll(15.0f, 0.2);
  EXPECT_EQ(shown.Effects->ActiveTrails().at(&front).Get(), trail);
  EXPECT_EQ(shown.Effects->TrailsMade(), 1);
  // Cleared before reuse: nothing left of the rear wheel's old mark, metres behind.
  for (int i = 0; i < trail->PositionCount(); ++i)
    EXPECT_LT(glm::distance(trail->GetPosition(i), front.GetTransform().Position()), 4.0f) << i;
}

TEST(VehicleParticlesTest, AResetReleasesEveryTrailAndADeadWheelDrawsNothing) {
  ShownCar shown;
  auto asphalt = shown.World.Surface("data/grounds/asphalt.json");
  shown.Set(asphalt.get(), false);
  shown.At(2).CurrentSidewaysSlip = 10.0f;
  shown.At(3).CurrentSidewaysSlip = 10.0f;
  shown.Roll(15.0f, 0.3);
  ASSERT_TRUE(shown.Effects->ActiveTrails().at(&shown.At(2)));
  ASSERT_TRUE(shown.Effects->ActiveTrails().at(&shown.At(3)));
  shown.Car->ResetVehicleAction.Invoke();
  EXPECT_FALSE(shown.Effects->ActiveTrails().at(&shown.At(2)));
  EXPECT_FALSE(shown.Effects->ActiveTrails().at(&shown.At(3)));
  EXPECT_EQ(shown.Effects->TrailsMade(), 2);

  // A dead wheel: no trail, no smoke, however it slips.
  auto dirt = shown.World.Surface("data/grounds/dirt.json");
  shown.Set(dirt.get(), true);
  shown.At(1).Kill();
  shown.At(1).CurrentSidewaysSlip = 10.0f;
  shown.Roll(15.0f, 0.3);
  EXPECT_FALSE(shown.Effects->ActiveTrails().at(&shown.At(1)));
  sk::ParticleSystem* spray = shown.SystemFor(dirt->SlipParticles);
  ASSERT_NE(spray, nullptr);
  // Each living wheel throws one particle a frame; the dead one none.
  const sk::Vec3 dead = shown.At(1).GetTransform().Position();
  int near = 0;
  for (const sk::ParticleSystem::Particle& p : spray->Particles())
    near += p.Age < 0.03f && glm::distance(sk::Vec2(p.Position.x, p.Position.z), sk::Vec2(dead.x, dead.z)) < 0.5f;
  EXPECT_EQ(near, 0) << "a particle under the dead wheel";
}

TEST(VehicleParticlesTest, EngineSmokeShowsInThreeStagesAsTheEngineIsHurt) {
  ShownCar shown;
  DamageableObject* engine = shown.Car->EngineDamageableObject.Get();
  ASSERT_NE(engine, nullptr);
  struct Case {
    float Health;
    bool Light, Thick, Black;
  };
  const Case cases[] = {{1.0f, false, false, false}, {0.75f, true, false, false}, {0.6f, true, false, false},
                        {0.5f, false, true, false},  {0.4f, false, true, false},  {0.2f, false, true, true}};
  for (const Case& c : cases) {
    // Health only falls: the damage that takes it from where it is to the case's share.
    const float target = c.Health * engine->InitHealth();
    if (engine->Health > target) engine->SetDamage(engine->Health - target);
    ASSERT_NEAR(engine->HealthPercent(), c.Health, 1e-4f);
    shown.World.Steps(1);
    EXPECT_EQ(shown.Effects->EngineHealth75Particles->GetGameObject().ActiveSelf(), c.Light) << c.Health;
    EXPECT_EQ(shown.Effects->EngineHealth50Particles->GetGameObject().ActiveSelf(), c.Thick) << c.Health;
    EXPECT_EQ(shown.Effects->EngineHealth25Particles->GetGameObject().ActiveSelf(), c.Black) << c.Health;
  }
  shown.World.Steps(30);
  EXPECT_GT(shown.Effects->EngineHealth25Particles->ParticleCount(), 3) << "the smoke plays once shown";
}

TEST(VehicleParticlesTest, TheExhaustPuffsOnlyUnderLoadAndBackFiresFlash) {
  ShownCar shown;
  sk::ParticleSystem* exhaust = shown.Effects->ExhaustParticles.front().Get();
  sk::ParticleSystem* flash = shown.Effects->BackFireParticles.front().Get();
  shown.Car->SetEnabled(false);  // the test sets the load
  shown.Car->EngineLoad = 0.05f;
  shown.World.Steps(60);
  EXPECT_EQ(exhaust->ParticleCount(), 0);
  shown.Car->EngineLoad = 0.1f;
  shown.World.Steps(10);
  EXPECT_GE(exhaust->ParticleCount(), 8);

  EXPECT_EQ(flash->ParticleCount(), 0);
  shown.Car->BackFireAction.Invoke();
  EXPECT_EQ(flash->ParticleCount(), 1);
}

TEST(VehicleParticlesTest, AnImpactPlaysItsEffectAtEveryContact) {
  ShownCar shown;
  sk::GameObject* wall = sk::GameObject::Create("Wall");
  sk::Collision collision;
  for (float x : {-0.5f, 0.5f}) {
    sk::ContactPoint contact;
    contact.Point = shown.Car->GetTransform().Position() + sk::Vec3(x, 0.5f, 2.2f);
    contact.Normal = sk::Vec3(0.0f, 0.0f, -1.0f);
    collision.Contacts.push_back(contact);
  }
  collision.OtherGameObject = wall;
  sk::ParticleSystem* sparks = shown.Effects->DefaultCollisionParticles.Get();
  sk::ParticleSystem* crash = shown.Effects->CollisionParticlesList.front().Particles.Get();

  // Grazing at 20 m/s: strength 20 × 0.2 = 4, below the heavy crash's 8: the default sparks.
  collision.RelativeVelocity = glm::normalize(sk::Vec3(0.98f, 0.0f, -0.2f)) * 20.0f;
  shown.Car->CollisionAction.Invoke(*shown.Car, collision);
  EXPECT_GE(sparks->ParticleCount(), 2 * 14) << "a burst at each of the two contacts";
  EXPECT_EQ(crash->ParticleCount(), 0);
  shown.World.Steps(10);
  collision.RelativeVelocity = sk::Vec3(0.0f, 0.0f, -12.0f);
  shown.Car->CollisionAction.Invoke(*shown.Car, collision);
  EXPECT_GE(crash->ParticleCount(), 2 * 30);
}

TEST(VehicleParticlesTest, ParticleComponentsOutsideAVehicleSayWhatIsMissing) {
  cartest::CarScene scene;
  sk::LogCapture capture;
  sk::GameObject* lone = sk::GameObject::Create("Lone");
  lone->AddComponent<CarVFX>();
  const std::vector<std::string> errors = capture.Errors();
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& e) {
                            return e.find("[Lone] VehicleVFX without VehicleController in parent") != std::string::npos;
                          }),
            2);
  EXPECT_FALSE(lone->GetComponent<CarVFX>()->Enabled());
}

}  // namespace
}  // namespace fxtest
