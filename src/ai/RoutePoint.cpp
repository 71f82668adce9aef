/*
 * Stores the five values as given; nothing is normalised, so the caller supplies a unit or zero
 * direction.
 */
#include "ai/RoutePoint.h"

RoutePoint::RoutePoint(const sk::Vec3& position, const sk::Vec3& direction, float overtakeZoneLeft,
                       float overtakeZoneRight, float speedLimit)
    : Position(position),
      Direction(direction),
      OvertakeZoneLeft(overtakeZoneLeft),
      OvertakeZoneRight(overtakeZoneRight),
      SpeedLimit(speedLimit) {}
