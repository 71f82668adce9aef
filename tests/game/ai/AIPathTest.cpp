/*
 * Checks the route queries of AIPath: how waypoints become cached points and running distances,
 * and how a distance is turned into a position, direction, speed limit and overtake zones. The
 * tests build a path from a list of waypoints and then query it by distance; looped paths wrap
 * round, open ones stop at their ends. A query leaves its segment and fraction in fields of the
 * path, so these have to be read before the next query. The rest covers invalid paths, the static
 * list of paths across a scene change, loading from JSON and the boost trigger.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/AIPath.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIConfigAsset.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using sk::Vec3;

struct WaypointSpec {
  Vec3 Position;
  float Left = 0.0f;
  float Right = 0.0f;
  float Limit = 20.0f;
};

class AIPathTest : public ::testing::Test {
 protected:
  // A path object with one child object per waypoint; created (Awake) once it is filled in.
  AIPath* MakePath(const std::vector<WaypointSpec>& waypoints, bool looped, float maxSpeedLimit = 150.0f,
                   const char* name = "Path") {
    sk::GameObject* object = sk::GameObject::Create(name);
    // The object stays inactive while the waypoints are added, because activation clamps the speed
    // limits and caches points and distances; a waypoint added or moved afterwards would be
    // missing from that cache.
    object->SetActive(false);
    auto* path = object->AddComponent<AIPath>();
    path->LoopedPath = looped;
    path->MaxSpeedLimit = maxSpeedLimit;
    int index = 0;
    for (const WaypointSpec& entry : waypoints) {
      sk::GameObject* point = sk::GameObject::Create("Waypoint_" + std::to_string(index++), &object->GetTransform());
      point->GetTransform().SetPosition(entry.Position);
      path->Waypoints.emplace_back(&point->GetTransform(), entry.Left, entry.Right, entry.Limit);
    }
    object->SetActive(true);
    return path;
  }

  // The square of side 10 of the examples, driven (0,0,0) → (10,0,0) → (10,0,10) → (0,0,10).
  AIPath* Square(bool looped) {
    return MakePath({{{0, 0, 0}, 1, 2, 10}, {{10, 0, 0}, 3, 4, 20}, {{10, 0, 10}, 5, 6, 30}, {{0, 0, 10}, 7, 8, 40}},
                    looped);
  }

  // Directions get a looser tolerance than positions, since they come from two samples close
  // together and that magnifies rounding. Direction.y is not compared; the square lies flat.
  static void ExpectSamePoint(const RoutePoint& a, const RoutePoint& b) {
    EXPECT_NEAR(a.Position.x, b.Position.x, 1e-4f);
    EXPECT_NEAR(a.Position.y, b.Position.y, 1e-4f);
    EXPECT_NEAR(a.Position.z, b.Position.z, 1e-4f);
    EXPECT_NEAR(a.Direction.x, b.Direction.x, 1e-3f);
    EXPECT_NEAR(a.Direction.z, b.Direction.z, 1e-3f);
    EXPECT_NEAR(a.SpeedLimit, b.SpeedLimit, 1e-3f);
    EXPECT_NEAR(a.OvertakeZoneLeft, b.OvertakeZoneLeft, 1e-4f);
    EXPECT_NEAR(a.OvertakeZoneRight, b.OvertakeZoneRight, 1e-4f);
  }

  sk::Engine engine;
};

TEST_F(AIPathTest, LoopedSquareCachesTheClosingLegAndWrapsDistances) {
  AIPath* path = Square(true);
  EXPECT_EQ(path->PointsCount, 4);
  // A looped path repeats its first waypoint at the end, so four waypoints give five points and
  // the closing leg covers distances 30 to 40.
  ASSERT_EQ(path->Points.size(), 5u);
  EXPECT_EQ(path->Points.back(), Vec3(0, 0, 0));
  EXPECT_EQ(path->Distances, (std::vector<float>{0, 10, 20, 30, 40}));
  EXPECT_FLOAT_EQ(path->Length(), 40.0f);

  // Distances wrap by the length of 40 in both directions and over several laps: 85 - 80 = 5, and
  // -45 + 80 = 35. The full length itself is the start again.
  struct Case {
    float Distance, SameAs;
  } cases[] = {{45, 5}, {-5, 35}, {85, 5}, {-45, 35}, {40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Distance);
    ExpectSamePoint(path->GetRoutePoint(c.Distance), path->GetRoutePoint(c.SameAs));
  }
}

TEST_F(AIPathTest, ADistanceOnAWaypointGivesThatWaypointAndStartsItsSegment) {
  AIPath* path = Square(true);
  const RoutePoint at10 = path->GetRoutePoint(10);
  EXPECT_EQ(at10.Position, Vec3(10, 0, 0));
  EXPECT_EQ(path->P1n, 1);  // working storage of the last query: the ahead sample at 10.1
  EXPECT_EQ(path->P2n, 2);
  EXPECT_FLOAT_EQ(at10.SpeedLimit, 20.0f);
  float left = 0, right = 0, limit = 0;
  // GetRoutePosition takes no ahead sample, so the working fields now describe distance 10 itself:
  // the segment starting at waypoint 1, at fraction 0, with that waypoint's zones unblended.
  EXPECT_EQ(path->GetRoutePosition(10, left, right, limit), Vec3(10, 0, 0));
  EXPECT_EQ(path->P1n, 1);
  EXPECT_FLOAT_EQ(path->I, 0.0f);
  EXPECT_FLOAT_EQ(left, 3.0f);
  EXPECT_FLOAT_EQ(right, 4.0f);
  // At the start the direction points along the first leg (towards +x).
  EXPECT_NEAR(path->GetRoutePoint(5).Direction.x, 1.0f, 1e-3f);
}

TEST_F(AIPathTest, OpenPathStopsAtItsLastWaypointWithNoDirection) {
  AIPath* path = Square(false);
  ASSERT_EQ(path->Points.size(), 4u);
  EXPECT_FLOAT_EQ(path->Length(), 30.0f);
  // 30 is exactly the end and the others lie beyond it. The ahead sample stops at the same last
  // waypoint, so there is no difference to normalise and the direction must be zero, not NaN.
  for (float d : {30.0f, 30.05f, 31.0f, 1000.0f}) {
    SCOPED_TRACE(d);
    const RoutePoint end = path->GetRoutePoint(d);
    EXPECT_EQ(end.Position, Vec3(0, 0, 10));
    EXPECT_EQ(end.Direction, Vec3(0.0f));
    EXPECT_FLOAT_EQ(end.SpeedLimit, 40.0f);
  }
  // Before the start: the first waypoint, with its own values.
  for (float d : {-0.5f, -100.0f}) {
    const RoutePoint start = path->GetRoutePoint(d);
    EXPECT_EQ(start.Position, Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(start.SpeedLimit, 10.0f);
    EXPECT_FLOAT_EQ(start.OvertakeZoneLeft, 1.0f);
  }
  EXPECT_EQ(path->GetLastPoint(), path->Waypoints.back().Point.Get());
}

TEST_F(AIPathTest, ZonesAndLimitsInterpolateBetweenTheWaypointsAroundThePoint) {
  AIPath* looped = Square(true);
  // Zones and limits blend linearly by the fraction of the leg. At 37.5 the closing leg is three
  // quarters done: left 7 + 0.75 * (1 - 7) = 2.5, right 8 - 4.5 = 3.5, limit 40 - 22.5 = 17.5.
  struct Case {
    float Distance, Left, Right, Limit;
  } cases[] = {
      {5, 2, 3, 15},   // halfway along the first leg: limits 10 and 20
      {25, 6, 7, 35},  // halfway along the third leg
      {35, 4, 5, 25},  // the closing leg runs from the last waypoint (7, 8, 40) to the first (1, 2, 10)
      {37.5, 2.5, 3.5, 17.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Distance);
    const RoutePoint point = looped->GetRoutePoint(c.Distance);
    EXPECT_NEAR(point.OvertakeZoneLeft, c.Left, 1e-4f);
    EXPECT_NEAR(point.OvertakeZoneRight, c.Right, 1e-4f);
    EXPECT_NEAR(point.SpeedLimit, c.Limit, 1e-4f);
  }
  // The closing leg is curved through the first waypoint, but its position runs back to it.
  EXPECT_LT(looped->GetRoutePoint(39.999f).Position.z, 0.01f);
}

TEST_F(AIPathTest, SpeedLimitsAreClampedIntoTheRangeOfThePathAtCreation) {
  AIPath* path = MakePath({{{0, 0, 0}, 0, 0, 200}, {{0, 0, 10}, 0, 0, -10}, {{0, 0, 20}, 0, 0, 50}}, false, 150.0f);
  EXPECT_FLOAT_EQ(path->Waypoints[0].SpeedLimit, 150.0f);
  EXPECT_FLOAT_EQ(path->Waypoints[1].SpeedLimit, 0.0f);
  EXPECT_FLOAT_EQ(path->Waypoints[2].SpeedLimit, 50.0f);
  // Halfway between the clamped limits 150 and 0. The raw values 200 and -10 would give 95, so
  // this shows that queries use the clamped ones.
  EXPECT_FLOAT_EQ(path->GetRoutePoint(5).SpeedLimit, 75.0f);
  // A waypoint whose limit was never set is capped by the path alone.
  const float unset = WaypointData().SpeedLimit;
  AIPath* open = MakePath({{{0, 0, 0}, 0, 0, unset}, {{0, 0, 5}, 0, 0, unset}}, true, 90.0f);
  EXPECT_FLOAT_EQ(open->Waypoints[0].SpeedLimit, 90.0f);
  EXPECT_FLOAT_EQ(open->GetRoutePoint(2.5f).SpeedLimit, 90.0f);
}

TEST_F(AIPathTest, ARouteThroughWaypointsIsSmoothAndPassesThemAll) {
  AIPath* path = Square(true);
  // Equal distance steps give a continuous curve: no jump larger than a little over the step.
  Vec3 previous = path->GetRoutePoint(0).Position;
  // A step of 0.25 is exact in binary, so d reaches 40 without drift and the closing leg is
  // covered too. The curve does not run at uniform speed over distance, hence the margin up to
  // 0.4.
  for (float d = 0.25f; d <= 40.0f; d += 0.25f) {
    const Vec3 here = path->GetRoutePoint(d).Position;
    EXPECT_LT(sk::VecMath::Distance(previous, here), 0.4f) << d;
    previous = here;
  }
  // Exact equality holds because a waypoint's distance gives fraction 0, where the spline returns
  // its second control point unchanged.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(path->GetRoutePoint(10.0f * k).Position, path->Points[k]);
}

TEST_F(AIPathTest, CatmullRomMatchesItsPolynomial) {
  const Vec3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 1, 0), p3(3, 1, 1);
  EXPECT_EQ(AIPath::CatmullRom(p0, p1, p2, p3, 0.0f), p1);
  EXPECT_EQ(AIPath::CatmullRom(p0, p1, p2, p3, 1.0f), p2);
  // At 0.5: 0.5 * (2p1 + 0.5(p2 - p0) + 0.25(2p0 - 5p1 + 4p2 - p3) + 0.125(-p0 + 3p1 - 3p2 + p3)).
  const Vec3 mid = AIPath::CatmullRom(p0, p1, p2, p3, 0.5f);
  EXPECT_NEAR(mid.x, 1.5f, 1e-6f);
  EXPECT_NEAR(mid.y, 0.5f, 1e-6f);
  // For z only p3 contributes: 0.5 * (0.25 * -1 + 0.125 * 1) = -0.0625. The curve dips below zero
  // although no control point does.
  EXPECT_NEAR(mid.z, -0.0625f, 1e-6f);
}

// Built by hand because MakePath gives every waypoint an object. The null waypoint counts as the
// origin, so the length to the second one at z = 8 is 8.
TEST_F(AIPathTest, AWaypointWithoutItsObjectStandsAtTheOrigin) {
  sk::GameObject* object = sk::GameObject::Create("Path");
  object->SetActive(false);
  auto* path = object->AddComponent<AIPath>();
  sk::GameObject* point = sk::GameObject::Create("P", &object->GetTransform());
  point->GetTransform().SetPosition({0, 0, 8});
  path->Waypoints = {WaypointData(nullptr, 0, 0, 10), WaypointData(&point->GetTransform(), 0, 0, 10)};
  path->LoopedPath = false;
  object->SetActive(true);
  EXPECT_EQ(path->Waypoints[0].position(), Vec3(0.0f));
  EXPECT_EQ(path->Waypoints[0].localPosition(), Vec3(0.0f));
  EXPECT_FLOAT_EQ(path->Length(), 8.0f);
}

TEST_F(AIPathTest, APathWithFewerThanTwoWaypointsIsAnErrorAndNeverTheFirstPath) {
  // The capture has to exist before the paths do, as the errors are logged while they are
  // activated. Exactly two errors means one per path.
  sk::LogCapture capture;
  AIPath* empty = MakePath({}, true, 150.0f, "EmptyRoute");
  AIPath* single = MakePath({{{3, 0, 4}, 1, 1, 12}}, false, 150.0f, "OnePointRoute");
  ASSERT_EQ(capture.Errors().size(), 2u);
  EXPECT_TRUE(capture.Contains("[EmptyRoute] AIPath needs at least two waypoints, it has 0"));
  EXPECT_TRUE(capture.Contains("[OnePointRoute] AIPath needs at least two waypoints, it has 1"));
  EXPECT_FALSE(empty->Enabled());
  EXPECT_FALSE(single->HasRoute());
  EXPECT_FALSE(AIPath::FirstPath());
  // A query on it is harmless: it stays on its only waypoint.
  const RoutePoint point = single->GetRoutePoint(50.0f);
  EXPECT_EQ(point.Position, Vec3(3, 0, 4));
  EXPECT_EQ(point.Direction, Vec3(0.0f));
  EXPECT_EQ(empty->GetRoutePoint(-3.0f).Direction, Vec3(0.0f));

  // The two rejected paths were created earlier, yet the first valid one still becomes the first
  // path.
  AIPath* good = Square(true);
  EXPECT_EQ(AIPath::FirstPath().Get(), good);
}

TEST_F(AIPathTest, TheFirstPathOfEachSceneIsTheFirstPath) {
  AIPath* first = Square(true);
  AIPath* second = Square(false);
  EXPECT_EQ(AIPath::FirstPath().Get(), first);
  EXPECT_NE(std::find(AIPath::AIPaths.begin(), AIPath::AIPaths.end(), second), AIPath::AIPaths.end());

  engine.ReplaceActiveScene(std::make_unique<sk::Scene>("next", 2));
  // Until the next scene makes a path, FirstPath names the destroyed one.
  EXPECT_FALSE(AIPath::FirstPath());
  AIPath* next = Square(true);
  EXPECT_EQ(AIPath::FirstPath().Get(), next);
  ASSERT_EQ(AIPath::AIPaths.size(), 1u);
  // The list starts afresh with the new scene's first path; entries of the destroyed scene must
  // not remain in front of it.
  EXPECT_EQ(AIPath::AIPaths[0].Get(), next);
}

TEST_F(AIPathTest, APathIsReadFromAFile) {
  sk::GameObject* root = sk::SceneLoader::Instantiate(sk::Json::parse(R"({
    "name": "Route",
    "components": [{"type": "AIPath", "LoopedPath": false, "MaxSpeedLimit": 30,
                    "AIConfigAsset": {"type": "BaseAIConfigAsset", "AIConfig": {"MaxSpeed": 42}},
                    "Waypoints": [{"Point": {"ref": "Route/A"}, "OvertakeZoneLeft": 2, "SpeedLimit": 50},
                                  {"Point": {"ref": "Route/B"}, "OvertakeZoneRight": 3}]}],
    "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 25]}]})"),
                                                      "test");
  ASSERT_NE(root, nullptr);
  auto* path = root->GetComponent<AIPath>();
  ASSERT_NE(path, nullptr);
  EXPECT_FALSE(path->LoopedPath);
  // The length is right only if both references were resolved to the child objects before the path
  // cached its distances.
  EXPECT_FLOAT_EQ(path->Length(), 25.0f);
  ASSERT_TRUE(path->AIConfigAsset);
  EXPECT_FLOAT_EQ(path->AIConfigAsset->AIConfig.MaxSpeed, 42.0f);
  // MinSpeed is absent from the JSON, so the config's default must survive a partial AIConfig.
  EXPECT_FLOAT_EQ(path->AIConfigAsset->AIConfig.MinSpeed, 6.0f);
  EXPECT_FLOAT_EQ(path->Waypoints[0].SpeedLimit, 30.0f);
  EXPECT_FLOAT_EQ(path->Waypoints[1].SpeedLimit, 30.0f);  // unset: capped by the path
  EXPECT_FLOAT_EQ(path->Waypoints[1].OvertakeZoneRight, 3.0f);
}

// Boost follows from the probability alone, and a new trigger starts without a chance.
TEST_F(AIPathTest, ATriggerIsABoostVolumeOnlyWithAChanceAboveZero) {
  auto* trigger = sk::GameObject::Create("Boost")->AddComponent<AITrigger>();
  EXPECT_FALSE(trigger->Boost());
  trigger->BoostProbability = 0.3f;
  EXPECT_TRUE(trigger->Boost());
}

}  // namespace
