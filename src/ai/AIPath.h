#pragma once
// An authored route for AI drivers: waypoints in driving order, each with an overtaking zone
// and a speed limit. At creation the path caches the waypoint positions and the distance along
// them; a driver then asks for the route at any distance from the start and gets a smooth point
// (uniform Catmull-Rom through the waypoints), the direction of travel there, and the zones and
// limit interpolated between the two waypoints around it. A looped path wraps the distance
// round; an open one stops at its last waypoint.
#include <vector>

#include "ai/BaseAIConfigAsset.h"
#include "ai/RoutePoint.h"
#include "ai/WaypointData.h"
#include "engine/core/Types.h"
#include "engine/data/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

class AIPath : public sk::Component {
 public:
  // --- authored ------------------------------------------------------------------------------
  // A closed loop: after the last waypoint the route goes on to the first.
  bool LoopedPath = true;
  // Every waypoint's SpeedLimit is clamped to [0, MaxSpeedLimit] when the path is created.
  float MaxSpeedLimit = 150.0f;
  // Driver settings offered to the drivers of this path that have none of their own.
  sk::AssetRef<BaseAIConfigAsset> AIConfigAsset;
  // The route, in driving order. At least two waypoints make a route.
  std::vector<WaypointData> Waypoints;

  // --- built at creation ---------------------------------------------------------------------
  int PointsCount = 0;
  // Waypoint positions; a looped path repeats the first one at the end.
  std::vector<sk::Vec3> Points;
  // Distance along the route at each entry of Points.
  std::vector<float> Distances;

  // --- working storage of the last query (overwritten by every query) ------------------------
  int P0n = 0, P1n = 0, P2n = 0, P3n = 0;
  float I = 0.0f;
  sk::Vec3 P0{0.0f}, P1{0.0f}, P2{0.0f}, P3{0.0f};

  // --- shared by every path of the running game ----------------------------------------------
  // Every path created so far; destroyed ones are dropped when the next path is created.
  static std::vector<sk::Ref<AIPath>> AIPaths;
  // The first path of the current scene: the one created when AIPaths held no live path. It
  // still names a destroyed path after a scene change until the next scene makes its first
  // path, so test it before use.
  static const sk::Ref<AIPath>& FirstPath() { return firstPath_; }

  // Total route length (m): to the last waypoint on an open path, round to the first again on
  // a looped one.
  float Length() const { return length_; }
  // The object of the last waypoint (null without waypoints or when it is missing).
  sk::Transform* GetLastPoint() const;
  // Whether the path has a route to follow (two waypoints or more). A path without one logs an
  // error at creation, switches itself off and is never offered to drivers.
  bool HasRoute() const { return !Distances.empty(); }

  // The route point at distance dist from the start. The distance is a double: a looped path
  // wraps it before it is narrowed, so the point stays exact however many laps it counts.
  RoutePoint GetRoutePoint(double dist);
  // The position only, with the three interpolated waypoint values.
  sk::Vec3 GetRoutePosition(double dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit);
  // One segment of a uniform Catmull-Rom spline: p1 at i = 0, p2 at i = 1.
  static sk::Vec3 CatmullRom(const sk::Vec3& p0, const sk::Vec3& p1, const sk::Vec3& p2, const sk::Vec3& p3, float i);
  // Fills Points, Distances and Length from the waypoints (the path calls it at creation).
  void CachePositionsAndDistances();

  // Creation: registers the path, builds the caches and clamps the speed limits.
  void Awake() override;

  static void Reflect(sk::Reflector<AIPath>& r);

 private:
  inline static sk::Ref<AIPath> firstPath_;
  float length_ = 0.0f;
};
