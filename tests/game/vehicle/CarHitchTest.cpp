// The car's trailer hitch: hitch triggers coming into and going out of reach through the
// physics' trigger reports, and hitching and releasing with TryConnectDisconnectTrailer. The
// trailer here is a stand-in that records what the car asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CarTestSupport.h"
#include "engine/physics/BoxCollider.h"

using namespace cartest;

namespace {

// The layer of the pickup's hitch triggers (its TrailerConnectorMask is 1 << 10).
constexpr int ConnectorLayer = 10;

// A towable thing: a kinematic body whose only collider is a hitch trigger, and (when asked
// for) a trailer component that notes every ConnectVehicle call.
class RecordingTrailer : public sk::Component, public ITrailer {
 public:
  std::vector<CarController*> Calls;
  void ConnectVehicle(CarController* car) override { Calls.push_back(car); }
};

struct Towable {
  sk::GameObject* Object = nullptr;
  RecordingTrailer* Trailer = nullptr;
  sk::Collider* Hitch = nullptr;

  Towable(bool withTrailer, int layer, bool withBody = true) {
    Object = sk::GameObject::Create("Trailer");
    if (withBody) Object->AddComponent<sk::Rigidbody>()->SetIsKinematic(true);
    if (withTrailer) Trailer = Object->AddComponent<RecordingTrailer>();
    sk::GameObject* hitch = sk::GameObject::Create("Hitch", &Object->GetTransform());
    hitch->SetLayer(layer);
    auto* box = hitch->AddComponent<sk::BoxCollider>();
    box->SetSize(sk::Vec3(0.8f, 0.6f, 0.6f));
    box->SetIsTrigger(true);
    Hitch = box;
    Away();
  }
  // Just behind the pickup's rear bumper, overlapping it.
  void InReach() { Object->GetTransform().SetPosition(sk::Vec3(0.0f, 0.8f, -2.8f)); }
  void Away() { Object->GetTransform().SetPosition(sk::Vec3(0.0f, 0.8f, -12.0f)); }
};

class CarHitch : public ::testing::Test {
 protected:
  void SetUp() override {
    car = scene.Car("Pickup.json");
    ASSERT_NE(car, nullptr);
    car->OnConnectTrailer.Add([this] { ++events; });
    scene.Seconds(0.5);
  }
  void Step() { scene.Steps(2); }

  CarScene scene;
  CarController* car = nullptr;
  int events = 0;
};

TEST_F(CarHitch, ReachHitchLeaveReleaseAndHitchAgain) {
  Towable towable(true, ConnectorLayer);
  ITrailer* trailer = towable.Trailer;
  struct Expect {
    const char* After;
    bool Can;
    ITrailer* Nearest;
    ITrailer* Connected;
    std::vector<CarController*> Calls;
    int Events;
  };
  auto check = [&](const Expect& e) {
    SCOPED_TRACE(e.After);
    EXPECT_EQ(car->CanConnectTrailer(), e.Can);
    EXPECT_EQ(car->NearestTrailer(), e.Nearest);
    EXPECT_EQ(car->ConnectedTrailer(), e.Connected);
    EXPECT_EQ(towable.Trailer->Calls, e.Calls);
    EXPECT_EQ(events, e.Events);
  };

  check({"start", false, nullptr, nullptr, {}, 0});
  car->TryConnectDisconnectTrailer();
  check({"pressing with nothing in reach", false, nullptr, nullptr, {}, 0});

  towable.InReach();
  Step();
  check({"coming into reach", true, trailer, nullptr, {}, 0});
  car->TryConnectDisconnectTrailer();
  check({"hitching", true, trailer, trailer, {car}, 1});

  towable.Away();
  Step();
  check({"leaving the trigger while hitched", true, trailer, trailer, {car}, 1});
  car->TryConnectDisconnectTrailer();
  // Released out of reach: nothing is in reach any more, so a further press cannot hitch a
  // trailer from afar.
  check({"releasing out of reach", false, nullptr, nullptr, {car, nullptr}, 2});
  car->TryConnectDisconnectTrailer();
  check({"pressing again out of reach", false, nullptr, nullptr, {car, nullptr}, 2});

  towable.InReach();
  Step();
  car->TryConnectDisconnectTrailer();
  check({"hitching again", true, trailer, trailer, {car, nullptr, car}, 3});
  car->TryConnectDisconnectTrailer();
  check({"releasing in reach", true, trailer, nullptr, {car, nullptr, car, nullptr}, 4});
  car->TryConnectDisconnectTrailer();
  check({"hitching once more", true, trailer, trailer, {car, nullptr, car, nullptr, car}, 5});
}

struct ReachCase {
  const char* Name;
  bool WithTrailer, WithBody;
  int Layer;
  bool Can;
};

class HitchReach : public CarHitch, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(HitchReach, OnlyHitchTriggersOnABodyComeIntoReachAndOnlyTrailersCanBeHitched) {
  const ReachCase& c = GetParam();
  Towable towable(c.WithTrailer, c.Layer, c.WithBody);
  towable.InReach();
  Step();
  EXPECT_EQ(car->CanConnectTrailer(), c.Can);
  EXPECT_EQ(car->NearestTrailer(), c.Can ? static_cast<ITrailer*>(towable.Trailer) : nullptr);
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(events, c.Can && c.WithTrailer ? 1 : 0);
  EXPECT_EQ(car->ConnectedTrailer() != nullptr, c.Can && c.WithTrailer);
  towable.Away();
  Step();
  if (!car->ConnectedTrailer()) {
    EXPECT_FALSE(car->CanConnectTrailer());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HitchReach,
                         ::testing::Values(ReachCase{"Trailer", true, true, ConnectorLayer, true},
                                           // Something on the connector layer that is no trailer.
                                           ReachCase{"NoTrailer", false, true, ConnectorLayer, true},
                                           ReachCase{"OtherLayer", true, true, ConnectorLayer + 1, false},
                                           ReachCase{"NoBody", false, false, ConnectorLayer, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CarHitch, ADestroyedTrailerIsNeitherHitchedNorInReach) {
  Towable towable(true, ConnectorLayer);
  towable.InReach();
  Step();
  car->TryConnectDisconnectTrailer();
  ASSERT_NE(car->ConnectedTrailer(), nullptr);
  sk::GameObject::Destroy(towable.Object);
  Step();
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(events, 1);
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
}

}  // namespace
