#include "ai/AIPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/scene/GameObject.h"

std::vector<sk::Ref<AIPath>> AIPath::AIPaths;

namespace {

// dist wrapped into [0, length), in double (as Mathf::Repeat does in float).
double RepeatDistance(double dist, double length) {
  if (!(length > 0.0)) return 0.0;
  const double wrapped = dist - std::floor(dist / length) * length;
  return wrapped < 0.0 || wrapped >= length ? 0.0 : wrapped;
}

}  // namespace

void AIPath::Reflect(sk::Reflector<AIPath>& r) {
  r.Field("LoopedPath", &AIPath::LoopedPath);
  r.Field("MaxSpeedLimit", &AIPath::MaxSpeedLimit);
  r.Field("AIConfigAsset", &AIPath::AIConfigAsset);
  r.Field("Waypoints", &AIPath::Waypoints);
}

void AIPath::Awake() {
  PointsCount = static_cast<int>(Waypoints.size());
  const float ceiling = std::max(0.0f, MaxSpeedLimit);
  for (WaypointData& waypoint : Waypoints) waypoint.SpeedLimit = sk::Mathf::Clamp(waypoint.SpeedLimit, 0.0f, ceiling);

  std::erase_if(AIPaths, [](const sk::Ref<AIPath>& path) { return !path; });
  if (PointsCount < 2) {
    // No route to follow. The path stays out of AIPaths, so it never becomes FirstPath and no
    // driver is handed it.
    sk::Log::Error("[{0}] AIPath needs at least two waypoints, it has {1}; the path is switched off",
                   GetGameObject().Name, PointsCount);
    SetEnabled(false);
    return;
  }
  if (AIPaths.empty()) firstPath_ = this;
  AIPaths.emplace_back(this);
  CachePositionsAndDistances();
}

void AIPath::CachePositionsAndDistances() {
  Points.clear();
  Distances.clear();
  const size_t count = Waypoints.size();
  float sum = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const sk::Vec3 here = Waypoints[i].position();
    Points.push_back(here);
    Distances.push_back(sum);
    sum += sk::VecMath::Distance(here, Waypoints[(i + 1) % count].position());
  }
  if (LoopedPath && count > 0) {
    Distances.push_back(sum);
    Points.push_back(Waypoints[0].position());
  }
  length_ = Distances.empty() ? 0.0f : Distances.back();
}

sk::Transform* AIPath::GetLastPoint() const { return Waypoints.empty() ? nullptr : Waypoints.back().Point.Get(); }

sk::Vec3 AIPath::GetRoutePosition(double dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit) {
  if (Distances.empty() || PointsCount <= 0 || Waypoints.empty()) {
    // No route was built (fewer than two waypoints): the one waypoint there is, or the path's
    // own place, and nowhere to go from it.
    P0n = P1n = P2n = P3n = 0;
    I = 0.0f;
    const WaypointData* only = Waypoints.empty() ? nullptr : &Waypoints.front();
    overtakeZoneLeft = only ? only->OvertakeZoneLeft : 0.0f;
    overtakeZoneRight = only ? only->OvertakeZoneRight : 0.0f;
    speedLimit = only ? only->SpeedLimit : 0.0f;
    P0 = P1 = P2 = P3 = only ? only->position() : GetTransform().Position();
    return P1;
  }

  const int pc = PointsCount;
  const int distanceCount = static_cast<int>(Distances.size());
  float d = LoopedPath ? static_cast<float>(RepeatDistance(dist, length_))
                       : static_cast<float>(std::min(dist, static_cast<double>(length_)));
  // A wrapped distance a hair below the length can round up to it in float: that is the start.
  if (LoopedPath && d >= length_) d = 0.0f;

  // The first cached distance strictly greater than d (the count when there is none). The
  // distances never fall, so a binary search finds the same entry as a scan from the start.
  const int i = static_cast<int>(std::upper_bound(Distances.begin(), Distances.end(), d) - Distances.begin());

  P1n = (i - 1 + pc) % pc;
  P2n = i % pc;
  I = sk::Mathf::InverseLerp(Distances[P1n], Distances[i % distanceCount], d);

  const WaypointData& from = Waypoints[P1n];
  const WaypointData& to = Waypoints[P2n];
  overtakeZoneLeft = sk::Mathf::LerpUnclamped(from.OvertakeZoneLeft, to.OvertakeZoneLeft, I);
  overtakeZoneRight = sk::Mathf::LerpUnclamped(from.OvertakeZoneRight, to.OvertakeZoneRight, I);
  speedLimit = sk::Mathf::LerpUnclamped(from.SpeedLimit, to.SpeedLimit, I);

  if (LoopedPath) {
    P3n = (i + 1) % pc;
    P0n = (i - 2 + pc) % pc;
  } else {
    P0n = (std::max(i - 2, 0) + pc) % pc;
    P3n = std::min(i + 1, static_cast<int>(Points.size()) - 1);
  }
  P0 = Points[P0n];
  P1 = Points[P1n];
  P2 = Points[P2n];
  P3 = Points[P3n];
  return CatmullRom(P0, P1, P2, P3, I);
}

RoutePoint AIPath::GetRoutePoint(double dist) {
  float overtakeZoneLeft = 0.0f, overtakeZoneRight = 0.0f, speedLimit = 0.0f;
  const sk::Vec3 position = GetRoutePosition(dist, overtakeZoneLeft, overtakeZoneRight, speedLimit);
  float unusedLeft = 0.0f, unusedRight = 0.0f, unusedLimit = 0.0f;
  const sk::Vec3 ahead = GetRoutePosition(dist + 0.1, unusedLeft, unusedRight, unusedLimit);
  return RoutePoint(position, sk::VecMath::Normalize(ahead - position), overtakeZoneLeft, overtakeZoneRight,
                    speedLimit);
}

sk::Vec3 AIPath::CatmullRom(const sk::Vec3& p0, const sk::Vec3& p1, const sk::Vec3& p2, const sk::Vec3& p3, float i) {
  const float i2 = i * i;
  const float i3 = i2 * i;
  return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i3);
}

SK_REGISTER_TYPE(AIPath);
