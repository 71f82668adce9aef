// Collision and trigger reports: which calls come, in what order, to which objects, and what
// they carry.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace sk {
namespace {

using test::ContactLog;
using test::PhysicsScene;

constexpr float G = 9.81f;

TEST(ContactTest, CollisionBeginsStaysAndEndsWithImpulseAndClosingSpeed) {
  // A 2 kg box dropped from 1.25 m lands at v = √(2·g·h) ≈ 4.95 m/s. Its first report carries
  // the closing velocity (floor minus box: upward) and an upward impulse of about m·v (the box
  // stops dead); resting reports carry about m·g·dt; lifting it off ends the collision.
  PhysicsScene s;
  GameObject* floor = s.Floor(0.0f);
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* box = s.Box("Crate", Vec3(0, 1.75f, 0), Vec3(1), 2.0f);
  auto* log = box->AddComponent<ContactLog>();
  Rigidbody* body = box->GetComponent<Rigidbody>();

  s.Seconds(1.5);
  ASSERT_GE(log->Entries.size(), 2u);
  const auto& enter = log->Entries.front();
  EXPECT_EQ(enter.What, "enter");
  EXPECT_EQ(enter.Other, "Floor");
  const float impact = std::sqrt(2.0f * G * 1.25f);
  EXPECT_NEAR(enter.Data.RelativeVelocity.y, impact, 0.25f);
  EXPECT_NEAR(enter.Data.RelativeVelocity.x, 0.0f, 1e-3f);
  EXPECT_NEAR(enter.Data.Impulse.y, 2.0f * impact, 0.25f * 2.0f * impact);
  ASSERT_GT(enter.Data.ContactCount(), 0);
  for (const ContactPoint& p : enter.Data.Contacts) {
    EXPECT_NEAR(p.Normal.y, 1.0f, 1e-3f);  // from the floor towards the box
    EXPECT_NEAR(p.Point.y, 0.0f, 0.05f);
    EXPECT_LE(p.Separation, 0.01f);
    EXPECT_EQ(p.ThisCollider.Get(), box->GetComponent<Collider>());
  }
  EXPECT_FALSE(enter.Data.OtherRigidbody);
  EXPECT_EQ(enter.Data.OtherGameObject.Get(), floor);

  // Then only stays, one per step, each carrying the weight's impulse once at rest.
  EXPECT_EQ(log->Kinds(), (std::vector<std::string>{"enter", "stay"}));
  const auto& rest = log->Entries.back();
  EXPECT_NEAR(rest.Data.Impulse.y, 2.0f * G * 0.02f, 0.1f * 2.0f * G * 0.02f);
  EXPECT_NEAR(glm::length(rest.Data.RelativeVelocity), 0.0f, 0.05f);

  // The floor hears the same, from its side.
  ASSERT_FALSE(floorLog->Entries.empty());
  EXPECT_EQ(floorLog->Entries.front().What, "enter");
  EXPECT_EQ(floorLog->Entries.front().Other, "Crate");
  EXPECT_EQ(floorLog->Entries.front().Data.OtherRigidbody.Get(), body);
  EXPECT_NEAR(floorLog->Entries.front().Data.RelativeVelocity.y, -impact, 0.25f);
  EXPECT_NEAR(floorLog->Entries.front().Data.Contacts.front().Normal.y, -1.0f, 1e-3f);

  body->SetVelocity(Vec3(0, 8, 0));
  s.Seconds(0.5);
  EXPECT_EQ(log->Kinds(), (std::vector<std::string>{"enter", "stay", "exit"}));
  EXPECT_EQ(log->Count("exit"), 1);
  EXPECT_EQ(floorLog->Count("exit"), 1);
  EXPECT_EQ(log->Count("enter"), 1);
}

TEST(ContactTest, TriggerReportsEntryAndExitOnceAndPushesNothing) {
  // A ball flying at 5 m/s (no gravity) through a 2 m trigger box: one enter and one exit on
  // both sides, and its velocity is untouched.
  PhysicsScene s;
  GameObject* gate = s.Box("Gate", Vec3(5, 0, 0), Vec3(2));
  gate->GetComponent<Collider>()->SetIsTrigger(true);
  auto* gateLog = gate->AddComponent<ContactLog>();
  GameObject* ball = s.Sphere("Ball", Vec3(0, 0, 0), 0.25f, 1.0f);
  auto* ballLog = ball->AddComponent<ContactLog>();
  Rigidbody* body = ball->GetComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetVelocity(Vec3(5, 0, 0));

  s.Seconds(1.0);  // ball at x = 5: inside
  EXPECT_EQ(gateLog->Kinds(), (std::vector<std::string>{"trigger-enter"}));
  EXPECT_EQ(ballLog->Kinds(), (std::vector<std::string>{"trigger-enter"}));
  EXPECT_EQ(gateLog->Entries.front().Other, "Ball");
  EXPECT_EQ(ballLog->Entries.front().Other, "Gate");
  s.Seconds(1.0);  // ball at x = 10: out again
  EXPECT_EQ(gateLog->Kinds(), (std::vector<std::string>{"trigger-enter", "trigger-exit"}));
  EXPECT_EQ(ballLog->Kinds(), (std::vector<std::string>{"trigger-enter", "trigger-exit"}));
  EXPECT_EQ(gateLog->Entries.size(), 2u);
  EXPECT_EQ(body->Velocity(), Vec3(5, 0, 0));
  EXPECT_NEAR(ball->GetTransform().Position().x, 10.0f, 1e-3f);
}

TEST(ContactTest, TriggerOnABodyRidesWithItAndReportsToTheBodysObject) {
  // A trigger on a child of a falling body moves with it; entering a static trigger reports to
  // the child (the trigger's object) and to the body's object, and the body is not slowed by it.
  // The body's own box passes the marker too, so the body's object hears two entries.
  PhysicsScene s;
  GameObject* car = s.Box("Car", Vec3(0, 10, 0), Vec3(1), 10.0f);
  GameObject* sensor = s.Box("Sensor", Vec3(0, 9, 0), Vec3(0.5f), 0.0f, &car->GetTransform());
  sensor->GetComponent<Collider>()->SetIsTrigger(true);
  auto* sensorLog = sensor->AddComponent<ContactLog>();
  auto* carLog = car->AddComponent<ContactLog>();
  GameObject* marker = s.Box("Marker", Vec3(0, 5, 0), Vec3(4, 0.2f, 4));
  marker->GetComponent<Collider>()->SetIsTrigger(true);
  s.Seconds(1.2);  // the sensor reaches y ≈ 2: it passed the marker
  EXPECT_EQ(sensorLog->Count("trigger-enter"), 1);
  EXPECT_EQ(carLog->Count("trigger-enter"), 2);
  EXPECT_EQ(carLog->Count("trigger-exit"), 2);
  EXPECT_EQ(sensorLog->Entries.front().Other, "Marker");
  // Triggers carry no mass: the body alone falls freely.
  EXPECT_NEAR(car->GetComponent<Rigidbody>()->Velocity().y, -G * 1.2f, 1e-3f);
  EXPECT_NEAR(sensor->GetTransform().Position().y, car->GetTransform().Position().y - 1.0f, 1e-4f);
}

TEST(ContactTest, DisablingAColliderEndsItsContacts) {
  PhysicsScene s;
  GameObject* floor = s.Floor(0.0f);
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* box = s.Box("Crate", Vec3(0, 0.5f, 0), Vec3(1), 1.0f);
  s.Seconds(0.5);
  EXPECT_EQ(floorLog->Count("enter"), 1);
  box->GetComponent<Collider>()->SetEnabled(false);
  s.Steps(2);
  EXPECT_EQ(floorLog->Count("exit"), 1);
}

TEST(ContactTest, CallbacksMayDestroyWhatTheyTouch) {
  // A collision handler that destroys the other object at once leaves the world consistent.
  class Smasher : public Component {
   public:
    int Hits = 0;
    void OnCollisionEnter(const Collision& c) override {
      ++Hits;
      if (GameObject* other = c.OtherGameObject.Get()) GameObject::Destroy(other);
    }
  };
  PhysicsScene s;
  GameObject* floor = s.Floor(0.0f);
  auto* smasher = floor->AddComponent<Smasher>();
  for (int i = 0; i < 3; ++i) s.Box("Crate" + std::to_string(i), Vec3(i * 2.0f, 1.0f + i, 0), Vec3(1), 1.0f);
  s.Seconds(2.0);
  EXPECT_EQ(smasher->Hits, 3);
  EXPECT_EQ(GameObject::Find("Crate0"), nullptr);
}

TEST(ContactTest, PairAsleepAtRestHearsNoStaysUntilABodyWakes) {
  // A crate settles on the floor and the physics puts it to sleep: the stays stop (no exit
  // either, it still touches) and come back, one per step, once it is woken.
  PhysicsScene s;
  GameObject* floor = s.Floor(0.0f);
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* box = s.Box("Crate", Vec3(0, 0.52f, 0), Vec3(1), 1.0f);
  auto* log = box->AddComponent<ContactLog>();
  Rigidbody* body = box->GetComponent<Rigidbody>();
  for (int step = 0; step < 500 && !body->IsSleeping(); ++step) s.Seconds(0.02);
  ASSERT_TRUE(body->IsSleeping()) << "the crate never went to sleep";

  const int stays = log->Count("stay");
  const int floorStays = floorLog->Count("stay");
  s.Seconds(1.0);
  EXPECT_EQ(log->Count("stay"), stays);
  EXPECT_EQ(floorLog->Count("stay"), floorStays);
  EXPECT_EQ(log->Count("exit"), 0);
  EXPECT_EQ(log->Count("enter"), 1);

  body->WakeUp();
  s.Seconds(0.2);
  EXPECT_GE(log->Count("stay"), stays + 9);
  EXPECT_GE(floorLog->Count("stay"), floorStays + 9);
  EXPECT_EQ(log->Count("enter"), 1) << "waking is not a new collision";
  EXPECT_NEAR(log->Entries.back().Data.Contacts.front().Normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(floorLog->Entries.back().Data.Contacts.front().Normal.y, -1.0f, 1e-3f);
}

// Hears only the start of a collision; its object's other components hear every moment.
class EnterOnly : public Component {
 public:
  int Enters = 0;
  void OnCollisionEnter(const Collision&) override { ++Enters; }
};

TEST(ContactTest, OnlyTypesThatHandleAMomentAreCalledAndEachSideGetsItsOwnView) {
  // Two crates stacked on the floor: the upper one's object has a component that handles only
  // the start and one that handles everything; the lower one's object has none at all and the
  // floor one that handles everything. Each hears from its own side, once per step.
  PhysicsScene s;
  GameObject* floor = s.Floor(0.0f);
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* lower = s.Box("Lower", Vec3(0, 0.5f, 0), Vec3(1), 1.0f);
  GameObject* upper = s.Box("Upper", Vec3(0, 1.6f, 0), Vec3(1), 1.0f);
  auto* enterOnly = upper->AddComponent<EnterOnly>();
  auto* upperLog = upper->AddComponent<ContactLog>();
  s.Seconds(1.0);
  EXPECT_EQ(enterOnly->Enters, 1);
  EXPECT_EQ(upperLog->Kinds(), (std::vector<std::string>{"enter", "stay"}));
  EXPECT_EQ(upperLog->Entries.front().Other, "Lower");
  EXPECT_EQ(upperLog->Entries.front().Data.OtherGameObject.Get(), lower);
  EXPECT_NEAR(upperLog->Entries.back().Data.Contacts.front().Normal.y, 1.0f, 1e-3f);
  EXPECT_EQ(upperLog->Entries.back().Data.Contacts.front().ThisCollider.Get(), upper->GetComponent<Collider>());
  ASSERT_FALSE(floorLog->Entries.empty());
  EXPECT_EQ(floorLog->Entries.front().Other, "Lower");
  EXPECT_NEAR(floorLog->Entries.back().Data.Contacts.front().Normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(floorLog->Entries.back().Data.Contacts.front().ThisCollider.Get(), floor->GetComponent<Collider>());
  // Lifted off, the upper crate's end reaches the log and not the start-only component.
  upper->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 8, 0));
  s.Seconds(0.3);
  EXPECT_EQ(upperLog->Count("exit"), 1);
  EXPECT_EQ(enterOnly->Enters, 1);
}

}  // namespace
}  // namespace sk
