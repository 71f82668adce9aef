/*
 * Paints ground and wall textures from integer hashes, with no random state, so the same name
 * gives the same pixels. Each maker fills a Canvas from layered noise, scatters marks over it and
 * converts it to 8-bit pixels; later steps paint over earlier ones, so their order matters. A
 * table ties names to makers and sizes, and Make runs a maker at once while MakeDeferred hands it
 * over to be run later.
 */
#include "engine/render/SurfaceTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace sk {

namespace {

// Integer hash of a lattice point (and a seed) to [0, 1).
float Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic makes negative coordinates and overflowing products wrap in a defined way.
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // Keeps 24 bits, which a float holds exactly, so the largest result is 16777215 / 16777216 and
  // never reaches 1.
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// The remainder of a negative number is negative in C++, hence the second step: Wrap(-1, 256) goes
// from -1 to 255. The period must be above 0.
int Wrap(int v, int period) { return ((v % period) + period) % period; }

// Smooth value noise in [0, 1] that repeats every `period` units in x and y.
float Noise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Eases the fraction so that the slope is zero at lattice points and no creases show along the
  // cells: 0.25 becomes about 0.156.
  fx = fx * fx * (3.0f - 2.0f * fx);
  fy = fy * fy * (3.0f - 2.0f * fy);
  // Wrapping the corners is what makes the noise repeat: with period 4, x = 3.5 blends lattice
  // columns 3 and 0.
  auto at = [&](int dx, int dy) { return Hash(Wrap(x0 + dx, period), Wrap(y0 + dy, period), seed); };
  const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
  const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
  return a + (b - a) * fy;
}

// Octaves of noise over a tile of side 1 (u, v in [0, 1)); the coarsest has `cells` cells.
float Fbm(float u, float v, int cells, int octaves, uint32_t seed) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    // Each octave doubles the cell count, so 3 cells and 4 octaves give 3, 6, 12 and 24. Whole
    // periods let every octave close at the tile's edge.
    const int period = cells << o;
    sum += weight * Noise(u * static_cast<float>(period), v * static_cast<float>(period), period, seed + o * 7919u);
    total += weight;
    weight *= 0.5f;
  }
  // Four octaves weigh 0.9375 together; dividing by the sum brings the result back to the full 0
  // to 1 range. At least one octave is needed, or this is 0 / 0.
  return sum / total;
}

// The clamp lets callers pass a stretched or shifted weight without running past either colour.
Color Mix(Color a, Color b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// A row-by-row grid of float colours that the makers paint on. Values may go above 1 while
// painting; they are cut to range only in ToTexture.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

  // Every pixel from a function of its centre in tile units (u across, v down, both [0, 1)).
  void Fill(const std::function<Color(float u, float v)>& shade) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        pixels_[static_cast<size_t>(y * width_ + x)] =
            shade((static_cast<float>(x) + 0.5f) / width_, (static_cast<float>(y) + 0.5f) / height_);
  }
  // Scatters n small marks (stones, blades), each blended over a few pixels, wrapping at the edges.
  void Speckle(int n, float radius, uint32_t seed, const std::function<Color(float r, Color under)>& mark) {
    for (int i = 0; i < n; ++i) {
      // The second argument (1 to 4) gives each mark independent numbers for its centre, size and
      // kind from the same index.
      const float cx = Hash(i, 1, seed) * width_, cy = Hash(i, 2, seed) * height_;
      const float r = radius * (0.5f + Hash(i, 3, seed));
      const float pick = Hash(i, 4, seed);
      const int reach = static_cast<int>(std::ceil(r));
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
          // Distance as a share of the radius. The lower bound of 0.5 keeps a radius of 0 from
          // dividing by zero.
          const float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy)) / std::max(r, 0.5f);
          if (d > 1.0f) continue;
          Color& c = At(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy);
          // Full strength at the centre, fading to nothing at the rim: with r = 2, a pixel one
          // step away has d = 0.5 and weight 0.75.
          c = Mix(c, mark(pick, c), 1.0f - d * d);
        }
    }
  }
  // Grass blades: short strokes leaning from their root, darker at the root, lighter at the tip.
  void Blades(int n, float length, uint32_t seed, Color dark, Color light) {
    for (int i = 0; i < n; ++i) {
      const float x = Hash(i, 1, seed) * width_, y = Hash(i, 2, seed) * height_;
      // Leans up to 0.8 radians to either side of upright.
      const float angle = (Hash(i, 3, seed) - 0.5f) * 1.6f;
      const float len = length * (0.5f + Hash(i, 4, seed));
      // About two samples per pixel of length leave no gaps in the stroke, and the added 1 keeps
      // the division for t away from zero. A length of 5 gives 11 steps.
      const int steps = static_cast<int>(len * 2.0f) + 1;
      for (int s = 0; s <= steps; ++s) {
        const float t = static_cast<float>(s) / steps;
        // Rows count downward, so subtracting from y makes the blade grow toward the top of the
        // image.
        Color& c = At(static_cast<int>(x + std::sin(angle) * len * t), static_cast<int>(y - std::cos(angle) * len * t));
        // Samples that land on the same pixel blend again, so it ends up more opaque than 0.55.
        c = Mix(c, Mix(dark, light, t), 0.55f);
      }
    }
  }
  // Replaces the pixels where the function gives a colour of alpha above 0.
  void Overlay(const std::function<Color(float u, float v)>& shade) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const Color c = shade((static_cast<float>(x) + 0.5f) / width_, (static_cast<float>(y) + 0.5f) / height_);
        if (c.w > 0.0f) pixels_[static_cast<size_t>(y * width_ + x)] = c;
      }
  }
  // Accepts coordinates outside the canvas and wraps both axes, so a mark cut by one edge
  // continues at the opposite one.
  Color& At(int x, int y) { return pixels_[static_cast<size_t>(Wrap(y, height_) * width_ + Wrap(x, width_))]; }

  Texture ToTexture(const std::string& name) const {
    // Alpha is written as 255 whatever the canvas holds, because shading that multiplies a whole
    // colour can scale its alpha too.
    std::vector<uint8_t> rgba(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i)
      for (int k = 0; k < 4; ++k)
        rgba[i * 4 + static_cast<size_t>(k)] =
            static_cast<uint8_t>(std::lround(std::clamp(k == 3 ? 1.0f : pixels_[i][k], 0.0f, 1.0f) * 255.0f));
    Texture texture = Texture::FromPixels(width_, height_, std::move(rgba));
    texture.Name = std::string(SurfaceTexture::Prefix) + name;
    texture.Filter = TextureFilter::Trilinear;
    texture.Wrap = TextureWrap::Repeat;
    return texture;
  }

 private:
  int width_, height_;
  std::vector<Color> pixels_;
};

Texture Grass() {
  Canvas c(256, 256);
  c.Fill([](float u, float v) {
    const float patches = Fbm(u, v, 3, 4, 11u), fine = Fbm(u, v, 32, 2, 12u);
    // Stretches the contrast: noise of 0.5 stays 0.5, while values below about 0.14 or above about
    // 0.86 reach a pure end colour.
    Color base = Mix(Color(0.25f, 0.42f, 0.16f, 1.0f), Color(0.40f, 0.55f, 0.22f, 1.0f), patches * 1.4f - 0.2f);
    // Dry patches appear only where this noise passes 0.62; at 0.72 the blend is a quarter.
    base = Mix(base, Color(0.52f, 0.55f, 0.27f, 1.0f), std::max(0.0f, Fbm(u, v, 2, 3, 13u) - 0.62f) * 2.5f);
    return base * (0.85f + 0.3f * fine);
  });
  c.Blades(5200, 5.0f, 14u, Color(0.16f, 0.30f, 0.10f, 1.0f), Color(0.46f, 0.62f, 0.27f, 1.0f));
  c.Speckle(260, 1.3f, 15u, [](float pick, Color under) {
    return pick < 0.7f ? under * 0.6f : Color(0.7f, 0.68f, 0.38f, 1.0f);  // shade between tufts, a dry stalk
  });
  return c.ToTexture("grass");
}

Texture Sand() {
  Canvas c(256, 256);
  c.Fill([](float u, float v) {
    const float warp = Fbm(u, v, 4, 3, 21u);
    // Nine whole waves along v, bent by noise that itself repeats, so the ripples meet at the
    // tile's edge. A fractional count would leave a seam.
    const float ripple = 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * (v * 9.0f + warp * 1.6f));
    // The factor 256 is the canvas size: pixel x has u = (x + 0.5) / 256, which comes back as x,
    // so each pixel gets its own grain.
    const float grain = Hash(static_cast<int>(u * 256.0f), static_cast<int>(v * 256.0f), 22u);
    Color base = Mix(Color(0.72f, 0.62f, 0.43f, 1.0f), Color(0.84f, 0.75f, 0.55f, 1.0f), Fbm(u, v, 3, 4, 23u));
    return base * (0.9f + 0.08f * ripple + 0.1f * (grain - 0.5f));
  });
  c.Speckle(700, 0.8f, 24u, [](float pick, Color under) { return pick < 0.5f ? under * 0.75f : under * 1.15f; });
  return c.ToTexture("sand");
}

Texture Dirt() {
  Canvas c(256, 256);
  c.Fill([](float u, float v) {
    const float streak = Fbm(u * 0.25f, v, 8, 3, 31u);  // worn along v
    const float grain = Hash(static_cast<int>(u * 256.0f), static_cast<int>(v * 256.0f), 32u);
    Color base = Mix(Color(0.36f, 0.28f, 0.19f, 1.0f), Color(0.52f, 0.42f, 0.3f, 1.0f), Fbm(u, v, 4, 4, 33u));
    return base * (0.88f + 0.16f * streak + 0.1f * (grain - 0.5f));
  });
  c.Speckle(900, 1.4f, 34u, [](float pick, Color under) {
    return pick < 0.6f ? Mix(under, Color(0.6f, 0.56f, 0.5f, 1.0f), 0.7f) : under * 0.62f;  // a pebble, a pit
  });
  return c.ToTexture("dirt");
}

Color AsphaltAt(float u, float v, float across, float along) {
  // across and along must be the canvas size in pixels for one grain value per pixel; Road passes
  // 512 for its longer side.
  const float grain = Hash(static_cast<int>(u * across), static_cast<int>(v * along), 41u);
  const float blotch = Fbm(u, v, 3, 3, 42u);
  const Color base = Mix(Color(0.19f, 0.19f, 0.205f, 1.0f), Color(0.27f, 0.27f, 0.285f, 1.0f), blotch);
  return base * (0.86f + 0.28f * grain);
}

void Stones(Canvas& c, int n, uint32_t seed) {
  c.Speckle(n, 0.9f, seed, [](float pick, Color under) {
    return pick < 0.5f ? Color(0.33f, 0.33f, 0.34f, 1.0f) : under * 0.6f;  // light aggregate, dark pores
  });
}

Texture Asphalt() {
  Canvas c(256, 256);
  c.Fill([](float u, float v) { return AsphaltAt(u, v, 256.0f, 256.0f); });
  Stones(c, 1800, 43u);
  return c.ToTexture("asphalt");
}

Texture Road() {
  // 256 across 12 m (about 4.7 cm a texel), 512 along 20 m.
  constexpr float Width = 12.0f, Length = 20.0f;
  // The paint at a point: kerb blocks, edge lines and centre dashes; alpha 0 where there is none.
  auto paint = [&](float u, float v) {
    // Works in metres from here on: u = 0.975 is x = 11.7, which is 0.3 from the nearer edge and
    // so lies on the kerb.
    const float x = u * Width, z = v * Length, fromEdge = std::min(x, Width - x);
    const float wear = 0.9f + 0.1f * Fbm(u, v, 16, 2, 44u);
    // The even length of 20 m keeps the blocks alternating between repeats: the last one, from z =
    // 19, is white and the next tile starts red.
    if (fromEdge < 0.45f) {
      // Red and white blocks of 1 m with a dark joint between them and at the outer edge.
      Color kerb =
          static_cast<int>(std::floor(z)) % 2 == 0 ? Color(0.72f, 0.12f, 0.1f, 1.0f) : Color(0.9f, 0.9f, 0.88f, 1.0f);
      if (std::fmod(z, 1.0f) < 0.04f || fromEdge < 0.03f) kerb = Color(Vec3(kerb) * 0.55f, 1.0f);
      return kerb;
    }
    if (fromEdge > 0.6f && fromEdge < 0.75f) return Color(Vec3(0.92f, 0.92f, 0.88f) * wear, 1.0f);
    // Two dashes fit in a tile, at 0 to 4 m and 10 to 14 m; since 20 is a multiple of 10, the
    // rhythm carries on into the next repeat.
    if (std::abs(x - 0.5f * Width) < 0.075f && std::fmod(z, 10.0f) < 4.0f)
      return Color(Vec3(0.93f, 0.9f, 0.78f) * wear, 1.0f);
    // Zero alpha tells Overlay to leave the asphalt as it is.
    return Color(0.0f);
  };
  Canvas c(256, 512);
  c.Fill([&](float u, float v) {
    Color color = AsphaltAt(u, v, 256.0f, 512.0f);
    // Tyre wear: each lane is a little darker along its two wheel tracks.
    const float lane = std::fmod(u * Width, Width * 0.5f);
    for (float track : {1.6f, 4.2f}) {
      const float d = (lane - track) / 0.45f;
      // A soft bell: 8% darker on the track's centre line, about 3% at 0.45 m from it.
      color = Color(Vec3(color) * (1.0f - 0.08f * std::exp(-d * d)), 1.0f);
    }
    return color;
  });
  Stones(c, 3000, 45u);
  // The paint goes over the stones, so lines and kerbs stay crisp.
  c.Overlay(paint);
  return c.ToTexture("road");
}

Texture Concrete() {
  Canvas c(256, 256);
  c.Fill([](float u, float v) {
    const float mottle = Fbm(u, v, 4, 5, 51u);
    // Stains start where the noise passes 0.6; at 0.7 the stain is 0.2, which darkens the concrete
    // by 5%.
    const float stain = std::max(0.0f, Fbm(u, v, 2, 3, 52u) - 0.6f) * 2.0f;
    const float grain = Hash(static_cast<int>(u * 256.0f), static_cast<int>(v * 256.0f), 53u);
    Color color = Mix(Color(0.55f, 0.54f, 0.51f, 1.0f), Color(0.68f, 0.67f, 0.63f, 1.0f), mottle);
    color = color * (1.0f - 0.25f * stain) * (0.94f + 0.12f * grain);
    const float joint = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
    // Pixel centres lie at 0.5/256, 1.5/256 and so on, so the two outermost pixels on each side
    // fall below 0.006 and adjoining tiles show a joint four pixels wide.
    if (joint < 0.006f) color = color * 0.55f;
    return color;
  });
  c.Speckle(500, 0.7f, 54u, [](float pick, Color under) { return pick < 0.5f ? under * 0.7f : under * 1.12f; });
  return c.ToTexture("concrete");
}

Texture Detail() {
  // Near-white grain that darkens what it multiplies by a tenth on average: painted terrain
  // keeps its layer colours and gains texture.
  Canvas c(256, 256);
  c.Fill([](float u, float v) {
    const float coarse = Fbm(u, v, 4, 4, 61u), fine = Fbm(u, v, 48, 2, 62u);
    const float grain = Hash(static_cast<int>(u * 256.0f), static_cast<int>(v * 256.0f), 63u);
    // All three noises at their middle give 0.94; at their top they approach 1.1, which ToTexture
    // cuts to 1.
    const float l = 0.78f + 0.14f * coarse + 0.1f * fine + 0.08f * grain;
    return Color(l, l, l * 0.97f, 1.0f);
  });
  c.Speckle(900, 1.0f, 64u, [](float pick, Color under) { return pick < 0.6f ? under * 0.75f : under * 1.1f; });
  return c.ToTexture("detail");
}

// Width and Height repeat the canvas size used inside Make, so a deferred texture knows its size
// before any pixel exists. Change both together.
struct Surface {
  std::string_view Name;
  int Width, Height;
  Texture (*Make)();
};

constexpr Surface Surfaces[] = {{"grass", 256, 256, Grass},  {"sand", 256, 256, Sand},
                                {"dirt", 256, 256, Dirt},    {"asphalt", 256, 256, Asphalt},
                                {"road", 256, 512, Road},    {"concrete", 256, 256, Concrete},
                                {"detail", 256, 256, Detail}};

// Exact, case-sensitive match on the bare name, without the "surface:" prefix; null when there is
// none.
const Surface* Find(std::string_view name) {
  for (const Surface& surface : Surfaces)
    if (surface.Name == name) return &surface;
  return nullptr;
}

}  // namespace

std::vector<std::string> SurfaceTexture::Names() {
  std::vector<std::string> names;
  for (const Surface& surface : Surfaces) names.emplace_back(surface.Name);
  return names;
}

std::optional<Texture> SurfaceTexture::Make(std::string_view name) {
  const Surface* surface = Find(name);
  if (!surface) return std::nullopt;
  return surface->Make();
}

std::optional<Texture> SurfaceTexture::MakeDeferred(std::string_view name) {
  const Surface* surface = Find(name);
  if (!surface) return std::nullopt;
  // Only the pixels of the made texture are used, so its name, filter and wrap mode are set again
  // below and must stay equal to those in Canvas::ToTexture.
  Texture texture =
      Texture::Deferred(surface->Width, surface->Height, [make = surface->Make] { return make().Pixels(); });
  texture.Name = std::string(Prefix) + std::string(name);
  texture.Filter = TextureFilter::Trilinear;
  texture.Wrap = TextureWrap::Repeat;
  return texture;
}

}  // namespace sk
