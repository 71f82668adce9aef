#pragma once
// The answer of an AI path to "where is the route at this distance": the point, the direction
// of travel there and the waypoint values interpolated between the two waypoints around it.
#include "engine/core/Types.h"

struct RoutePoint {
  sk::Vec3 Position{0.0f};
  // Unit direction of travel; zero where the route does not go on (the end of an open path).
  sk::Vec3 Direction{0.0f};
  float OvertakeZoneLeft = 0.0f;
  float OvertakeZoneRight = 0.0f;
  float SpeedLimit = 0.0f;

  RoutePoint() = default;
  RoutePoint(const sk::Vec3& position, const sk::Vec3& direction, float overtakeZoneLeft, float overtakeZoneRight,
             float speedLimit);
};
