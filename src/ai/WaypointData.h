#pragma once
// One waypoint of an AI route: where it stands, how far a driver may leave the route to either
// side there, and the speed limit there.
#include "engine/core/Mathf.h"
#include "engine/core/Types.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

struct WaypointData {
  // Where the waypoint is; a missing one counts as the world origin.
  sk::Ref<sk::Transform> Point;
  // How far (m) a driver may move to the left / right of the route here.
  float OvertakeZoneLeft = 0.0f;
  float OvertakeZoneRight = 0.0f;
  // Speed limit here (m/s). A waypoint without one of its own is capped only by the path's
  // MaxSpeedLimit when the path is created.
  float SpeedLimit = sk::Mathf::Infinity;

  WaypointData() = default;
  WaypointData(sk::Transform* point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit);

  // World position of Point, or the zero vector when it is missing.
  sk::Vec3 position() const;
  // Position of Point relative to its parent, or the zero vector.
  sk::Vec3 localPosition() const;

  static void Reflect(sk::Reflector<WaypointData>& r) {
    r.Field("Point", &WaypointData::Point);
    r.Field("OvertakeZoneLeft", &WaypointData::OvertakeZoneLeft, sk::Range(0, 1e3));
    r.Field("OvertakeZoneRight", &WaypointData::OvertakeZoneRight, sk::Range(0, 1e3));
    r.Field("SpeedLimit", &WaypointData::SpeedLimit);
  }
};
