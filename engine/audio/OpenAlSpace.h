#pragma once
// The one place where game space meets OpenAL space.
//
// The game is left-handed: x right, y up, z forward. OpenAL is right-handed and its listener
// looks down -z by default. Mirroring z maps one onto the other: the game's forward (+z)
// becomes OpenAL's -z, right stays +x and up stays +y, so a sound to the listener's right
// in the game is mixed into the right channel. Positions, velocities and orientation
// vectors all pass through here; distances and Doppler shifts are unchanged by a mirror.
#include <array>

#include "engine/core/Types.h"

namespace sk {

inline std::array<float, 3> ToOpenAlSpace(const Vec3& v) { return {v.x, v.y, -v.z}; }

}  // namespace sk
