#pragma once
// A solid of revolution about the x axis, for the generated wheel and tyre models.
#include <cstdint>
#include <vector>

#include "engine/core/VecMath.h"

// The order of each quad's triangles between ring s and ring s + 1, point k and point k + 1 of
// the profile: along the profile first (k, k + 1, then the next ring), or to the next ring
// first. Which one faces out depends on the way the profile runs and on the model's frame.
enum class Winding { ProfileThenRing, RingThenProfile };

// Sweeps a profile of (x, radius) points `segments` times round the x axis through `centre`,
// appending the vertices and the triangles that join each ring to the next.
void Revolve(const std::vector<sk::Vec2>& profile, int segments, sk::Vec3 centre, Winding winding,
             std::vector<sk::Vec3>& verts, std::vector<uint32_t>& tris);
