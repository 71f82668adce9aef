/*
 * Lays down one ring of profile points per segment, then joins neighbouring rings with two
 * triangles per quad; the winding only swaps the corner order.
 */
#include "Revolve.h"

#include <cmath>

void Revolve(const std::vector<sk::Vec2>& profile, int segments, sk::Vec3 centre, Winding winding,
             std::vector<sk::Vec3>& verts, std::vector<uint32_t>& tris) {
  constexpr float Pi = 3.14159265358979f;
  // Indices start after what verts already holds, so several sweeps can share one mesh.
  const uint32_t start = static_cast<uint32_t>(verts.size());
  const uint32_t per = static_cast<uint32_t>(profile.size());
  for (int s = 0; s < segments; ++s) {
    const float a = 2.0f * Pi * static_cast<float>(s) / segments;
    for (const sk::Vec2& p : profile) verts.push_back(centre + sk::Vec3(p.x, p.y * std::cos(a), p.y * std::sin(a)));
  }
  const bool profileFirst = winding == Winding::ProfileThenRing;
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    // The last ring joins back to ring 0: with 48 segments, 47 pairs with 0.
    const uint32_t s1 = (s + 1) % static_cast<uint32_t>(segments);
    // Not k < per - 1, which would wrap on an empty profile.
    for (uint32_t k = 0; k + 1 < per; ++k) {
      const uint32_t a = start + s * per + k, b = start + s * per + k + 1;
      const uint32_t c = start + s1 * per + k + 1, d = start + s1 * per + k;
      if (profileFirst) {
        tris.insert(tris.end(), {a, b, c});
        tris.insert(tris.end(), {a, c, d});
      } else {
        tris.insert(tris.end(), {a, c, b});
        tris.insert(tris.end(), {a, d, c});
      }
    }
  }
}
