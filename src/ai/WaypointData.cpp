/*
 * Builds a waypoint and tells where it stands. Both position methods read the transform at each
 * call, so a waypoint that has been moved answers with its new place.
 */
#include "ai/WaypointData.h"

WaypointData::WaypointData(sk::Transform* point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit)
    : Point(point), OvertakeZoneLeft(overtakeZoneLeft), OvertakeZoneRight(overtakeZoneRight), SpeedLimit(speedLimit) {}

sk::Vec3 WaypointData::position() const {
  const sk::Transform* point = Point.Get();
  return point ? point->Position() : sk::Vec3(0.0f);
}

sk::Vec3 WaypointData::localPosition() const {
  const sk::Transform* point = Point.Get();
  return point ? point->LocalPosition() : sk::Vec3(0.0f);
}

SK_REGISTER_TYPE(WaypointData);
