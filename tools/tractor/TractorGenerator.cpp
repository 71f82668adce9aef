#include "TractorGenerator.h"

#include <cmath>
#include <vector>

#include "Revolve.h"
#include "engine/core/VecMath.h"

namespace {

constexpr float Pi = 3.14159265358979f;
using sk::Vec3;

enum Part { Paint = 0, Trim = 1, Glass = 2, Lamp = 3, RimPaint = 4, PartCount = 5 };

// Collects triangles into sub-meshes. Pieces added whole keep their own vertices, so their
// edges stay sharp when normals are computed; a strip made here shares vertices and is smooth.
class Builder {
 public:
  explicit Builder(int parts) : tris_(static_cast<size_t>(parts)) {}

  // A primitive mesh turned by euler degrees and moved to centre.
  void Add(const sk::Mesh& piece, Vec3 centre, Vec3 euler, int part) {
    Add(piece, centre, sk::VecMath::Euler(euler), part);
  }
  void Add(const sk::Mesh& piece, Vec3 centre, const sk::Quat& q, int part) {
    const uint32_t base = static_cast<uint32_t>(verts_.size());
    for (const Vec3& v : piece.Vertices()) verts_.push_back(centre + sk::VecMath::Rotate(q, v));
    for (uint32_t i : piece.Triangles()) tris_[static_cast<size_t>(part)].push_back(base + i);
  }
  void Box(Vec3 centre, Vec3 size, int part, Vec3 euler = Vec3(0.0f)) { Add(sk::Mesh::Box(size), centre, euler, part); }
  // A cylinder along the axis the euler turn gives to +y.
  void Cylinder(Vec3 centre, float radius, float length, int part, Vec3 euler, int segments = 20) {
    Add(sk::Mesh::Cylinder(radius, length, segments, true), centre, euler, part);
  }

  // A solid of revolution about x from a profile of (x, radius) points running from +x to -x
  // over the outside, so its front faces outward.
  void Revolve(const std::vector<sk::Vec2>& profile, int segments, Vec3 centre, int part) {
    ::Revolve(profile, segments, centre, Winding::ProfileThenRing, verts_, tris_[static_cast<size_t>(part)]);
  }

  // A curved plate over a wheel: an arc about x at the given radius from angle a0 to a1 (radians
  // from +z toward +y), width along x and thickness outward.
  void Arc(Vec3 centre, float radius, float thickness, float width, float a0, float a1, int part) {
    const int steps = 18;
    const uint32_t start = static_cast<uint32_t>(verts_.size());
    // Rings of four corners: inner -x, inner +x, outer +x, outer -x.
    for (int i = 0; i <= steps; ++i) {
      const float a = a0 + (a1 - a0) * static_cast<float>(i) / steps;
      const Vec3 dir(0.0f, std::sin(a), std::cos(a));
      for (int c = 0; c < 4; ++c) {
        const float x = (c == 0 || c == 3) ? -0.5f * width : 0.5f * width;
        const float r = c < 2 ? radius : radius + thickness;
        verts_.push_back(centre + Vec3(x, 0.0f, 0.0f) + dir * r);
      }
    }
    auto& out = tris_[static_cast<size_t>(part)];
    for (int i = 0; i < steps; ++i)
      for (int c = 0; c < 4; ++c) {
        const uint32_t a = start + static_cast<uint32_t>(i * 4 + c);
        const uint32_t b = start + static_cast<uint32_t>(i * 4 + (c + 1) % 4);
        const uint32_t d = a + 4, e = b + 4;
        out.insert(out.end(), {a, e, b});
        out.insert(out.end(), {a, d, e});
      }
    // The two ends closed with flat caps.
    for (uint32_t ring : {start, start + static_cast<uint32_t>(steps * 4)}) {
      const bool first = ring == start;
      if (first)
        out.insert(out.end(), {ring, ring + 1, ring + 2, ring, ring + 2, ring + 3});
      else
        out.insert(out.end(), {ring, ring + 2, ring + 1, ring, ring + 3, ring + 2});
    }
  }

  sk::Mesh Build() {
    sk::Mesh mesh;
    mesh.SetVertices(std::move(verts_));
    mesh.SetSubMeshes(tris_);
    mesh.RecalculateNormals();
    return mesh;
  }

 private:
  std::vector<Vec3> verts_;
  std::vector<std::vector<uint32_t>> tris_;
};

// A tractor tyre: a round carcass with chevron lugs across the tread, and a dished rim with a
// hub. Axle along x, centred.
sk::Mesh Wheel(float radius, float width, int lugs, float lugDepth) {
  Builder b(2);
  const float hw = 0.5f * width, rim = radius * 0.62f, carcass = radius - lugDepth;
  std::vector<sk::Vec2> tyre = {{hw - 0.02f, rim}, {hw, rim + 0.25f * (carcass - rim)}};
  for (int k = 0; k <= 5; ++k) {
    const float a = 0.5f * Pi * static_cast<float>(k) / 5;
    tyre.push_back({(hw - 0.06f) + 0.06f * std::cos(a), carcass - 0.06f + 0.06f * std::sin(a)});
  }
  for (int k = 5; k >= 0; --k) {
    const float a = 0.5f * Pi * static_cast<float>(k) / 5;
    tyre.push_back({-(hw - 0.06f) - 0.06f * std::cos(a), carcass - 0.06f + 0.06f * std::sin(a)});
  }
  tyre.push_back({-hw, rim + 0.25f * (carcass - rim)});
  tyre.push_back({-hw + 0.02f, rim});
  b.Revolve(tyre, 48, Vec3(0.0f), 0);
  // The lugs: two rows of bars, each leaning back from the tread's middle (the chevron).
  for (int k = 0; k < lugs; ++k) {
    const float a = 2.0f * Pi * static_cast<float>(k) / lugs;
    for (float side : {-1.0f, 1.0f}) {
      const float lean = side * 28.0f;
      const float a2 = a + side * 0.5f * Pi / lugs;  // the rows are staggered
      const Vec3 at(side * 0.27f * width, (carcass + 0.4f * lugDepth) * std::cos(a2),
                    (carcass + 0.4f * lugDepth) * std::sin(a2));
      const float angle = a2 * 180.0f / Pi;
      // A bar across the tread, leaned about the radius, then turned about the axle so that
      // its height stands along the radius (a turn of θ about x takes +y to (0, cos θ, sin θ)).
      const sk::Quat q = sk::VecMath::AngleAxis(angle, Vec3(1, 0, 0)) * sk::VecMath::AngleAxis(lean, Vec3(0, 1, 0));
      b.Add(sk::Mesh::Box(Vec3(0.52f * width, lugDepth * 1.2f, 0.09f * radius)), at, q, 0);
    }
  }
  // The rim: a dish with a lip each side, and the hub with its studs on the outer face.
  const std::vector<sk::Vec2> dish = {{hw - 0.03f, 0.0f},        {hw - 0.05f, 0.3f * rim}, {hw - 0.04f, 0.9f * rim},
                                      {hw - 0.015f, rim},        {-hw + 0.015f, rim},      {-hw + 0.04f, 0.9f * rim},
                                      {-hw + 0.05f, 0.3f * rim}, {-hw + 0.03f, 0.0f}};
  b.Revolve(dish, 32, Vec3(0.0f), 1);
  for (float side : {-1.0f, 1.0f}) {
    b.Cylinder(Vec3(side * (hw - 0.04f), 0.0f, 0.0f), 0.22f * rim, 0.08f, 1, Vec3(0.0f, 0.0f, 90.0f), 16);
    for (int k = 0; k < 6; ++k) {
      const float a = 2.0f * Pi * static_cast<float>(k) / 6;
      b.Cylinder(Vec3(side * (hw - 0.0f), 0.14f * rim * std::cos(a), 0.14f * rim * std::sin(a)), 0.018f, 0.05f, 1,
                 Vec3(0.0f, 0.0f, 90.0f), 8);
    }
  }
  return b.Build();
}

void Bonnet(Builder& b) {
  // The engine hood: a long box with a rounded top, narrowing a little toward the grille.
  b.Box(Vec3(0.0f, 1.02f, 0.95f), Vec3(0.78f, 0.62f, 1.9f), Paint);
  b.Cylinder(Vec3(0.0f, 1.33f, 0.95f), 0.39f, 1.9f, Paint, Vec3(90.0f, 0.0f, 0.0f), 24);
  // Louvres down each side.
  for (float side : {-1.0f, 1.0f})
    for (int k = 0; k < 6; ++k) b.Box(Vec3(side * 0.395f, 1.08f, 1.35f - 0.13f * k), Vec3(0.02f, 0.28f, 0.05f), Trim);
  // The grille with its bars, the lamps either side of it and the front weight block below.
  b.Box(Vec3(0.0f, 1.1f, 1.91f), Vec3(0.66f, 0.62f, 0.04f), Trim);
  for (int k = 0; k < 5; ++k) b.Box(Vec3(0.0f, 0.88f + 0.11f * k, 1.935f), Vec3(0.6f, 0.03f, 0.02f), Paint);
  for (float side : {-1.0f, 1.0f}) {
    b.Cylinder(Vec3(side * 0.3f, 1.45f, 1.9f), 0.075f, 0.06f, Lamp, Vec3(90.0f, 0.0f, 0.0f), 16);
    b.Cylinder(Vec3(side * 0.3f, 1.45f, 1.87f), 0.09f, 0.05f, Trim, Vec3(90.0f, 0.0f, 0.0f), 16);
  }
  b.Box(Vec3(0.0f, 0.62f, 2.05f), Vec3(0.72f, 0.32f, 0.3f), Trim);
  // The frame rails under the bonnet, to the front axle and the rear axle housing.
  for (float side : {-1.0f, 1.0f}) b.Box(Vec3(side * 0.3f, 0.66f, 0.4f), Vec3(0.1f, 0.18f, 3.0f), Trim);
  b.Box(Vec3(0.0f, 0.78f, -0.9f), Vec3(1.2f, 0.5f, 0.7f), Trim);
  b.Cylinder(Vec3(0.0f, TractorGenerator::RearRadius, TractorGenerator::RearAxleZ), 0.12f,
             TractorGenerator::RearTrack - 0.2f, Trim, Vec3(0.0f, 0.0f, 90.0f), 16);
  b.Box(Vec3(0.0f, TractorGenerator::FrontRadius, TractorGenerator::FrontAxleZ),
        Vec3(TractorGenerator::FrontTrack - 0.35f, 0.12f, 0.14f), Trim);
  // The exhaust stack and the air intake beside it.
  b.Cylinder(Vec3(0.24f, 2.05f, 1.5f), 0.05f, 1.1f, Trim, Vec3(0.0f), 12);
  b.Cylinder(Vec3(0.24f, 2.62f, 1.5f), 0.065f, 0.06f, Trim, Vec3(0.0f), 12);
  b.Cylinder(Vec3(-0.24f, 1.8f, 1.45f), 0.08f, 0.5f, Trim, Vec3(0.0f), 12);
  // The rear hitch and the counterweight of the three-point linkage.
  b.Box(Vec3(0.0f, 0.6f, -1.62f), Vec3(0.3f, 0.14f, 0.35f), Trim);
  for (float side : {-1.0f, 1.0f})
    b.Box(Vec3(side * 0.35f, 0.7f, -1.55f), Vec3(0.06f, 0.08f, 0.6f), Trim, Vec3(-18.0f, 0.0f, 0.0f));
}

void Cab(Builder& b) {
  const float floorY = 1.28f, roofY = 2.72f, front = -0.05f, back = -1.45f, half = 0.66f;
  // The floor, the seat and the dashboard column.
  b.Box(Vec3(0.0f, floorY, 0.5f * (front + back)), Vec3(2.0f * half, 0.06f, front - back), Trim);
  b.Box(Vec3(0.0f, floorY + 0.42f, -1.05f), Vec3(0.5f, 0.12f, 0.45f), Trim);
  b.Box(Vec3(0.0f, floorY + 0.75f, -1.28f), Vec3(0.5f, 0.6f, 0.1f), Trim, Vec3(-10.0f, 0.0f, 0.0f));
  b.Box(Vec3(0.0f, floorY + 0.12f, -1.05f), Vec3(0.12f, 0.25f, 0.12f), Trim);
  b.Box(Vec3(0.0f, floorY + 0.28f, -0.16f), Vec3(0.36f, 0.56f, 0.2f), Paint);
  b.Cylinder(Vec3(0.0f, 1.6f, -0.24f), 0.03f, 0.3f, Trim, Vec3(TractorGenerator::SteeringRake, 0.0f, 0.0f), 10);
  // Four posts, the roof with a lip, and the glass between them.
  for (float x : {-half, half})
    for (float z : {front, back}) b.Box(Vec3(x, 0.5f * (floorY + roofY), z), Vec3(0.07f, roofY - floorY, 0.07f), Trim);
  b.Box(Vec3(0.0f, roofY + 0.05f, 0.5f * (front + back)), Vec3(2.0f * half + 0.16f, 0.1f, front - back + 0.22f), Paint);
  b.Box(Vec3(0.0f, roofY + 0.13f, 0.5f * (front + back)), Vec3(2.0f * half - 0.1f, 0.06f, front - back - 0.1f), Paint);
  b.Box(Vec3(0.0f, 0.5f * (floorY + roofY) + 0.1f, front), Vec3(2.0f * half - 0.07f, roofY - floorY - 0.2f, 0.02f),
        Glass);
  b.Box(Vec3(0.0f, 0.5f * (floorY + roofY) + 0.3f, back), Vec3(2.0f * half - 0.07f, roofY - floorY - 0.6f, 0.02f),
        Glass);
  for (float x : {-half, half}) {
    b.Box(Vec3(x, 0.5f * (floorY + roofY) + 0.25f, 0.5f * (front + back)),
          Vec3(0.02f, roofY - floorY - 0.5f, front - back - 0.07f), Glass);
    // A grab rail by the step and the step itself.
    b.Box(Vec3(x * 1.04f, floorY - 0.25f, -0.35f), Vec3(0.2f, 0.04f, 0.3f), Trim);
  }
  // Work lamps on the roof, front and back.
  for (float x : {-0.45f, 0.45f})
    for (float z : {front + 0.1f, back - 0.1f}) {
      const float face = z > -0.7f ? 1.0f : -1.0f;
      b.Box(Vec3(x, roofY + 0.02f, z), Vec3(0.14f, 0.09f, 0.08f), Trim);
      b.Box(Vec3(x, roofY + 0.02f, z + face * 0.042f), Vec3(0.11f, 0.065f, 0.01f), Lamp);
    }
}

void Mudguards(Builder& b) {
  const float x = 0.5f * TractorGenerator::RearTrack, r = TractorGenerator::RearRadius + 0.09f;
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 axle(side * x, TractorGenerator::RearRadius, TractorGenerator::RearAxleZ);
    b.Arc(axle, r, 0.035f, TractorGenerator::RearWidth + 0.12f, 0.05f * Pi, 0.92f * Pi, Paint);
    // The guard's inner wall toward the cab, and the rear lamp on its back edge.
    b.Box(axle + Vec3(-side * 0.3f, 0.42f, 0.0f), Vec3(0.03f, 0.7f, 1.3f), Paint);
    b.Box(axle + Vec3(side * 0.1f, 0.25f, -r - 0.04f), Vec3(0.12f, 0.08f, 0.03f), Lamp);
  }
  // The small front guards ride on the wheel holders, not here.
}

sk::Mesh SteeringWheel() {
  Builder b(1);
  const float R = 0.2f, tube = 0.018f;
  std::vector<sk::Vec2> ring;
  for (int k = 0; k <= 10; ++k) {
    const float a = 2.0f * Pi * static_cast<float>(k) / 10;
    ring.push_back({tube * std::cos(a), R + tube * std::sin(a)});
  }
  // A ring about z: revolve about x, then turn it a quarter about y.
  Builder ringBuilder(1);
  ringBuilder.Revolve(ring, 32, Vec3(0.0f), 0);
  b.Add(ringBuilder.Build(), Vec3(0.0f), Vec3(0.0f, 90.0f, 0.0f), 0);
  for (int k = 0; k < 3; ++k)
    b.Box(Vec3(0.5f * R * std::sin(2.0f * Pi * k / 3), 0.5f * R * std::cos(2.0f * Pi * k / 3), 0.0f),
          Vec3(0.025f, R, 0.015f), 0, Vec3(0.0f, 0.0f, -120.0f * k));
  b.Cylinder(Vec3(0.0f), 0.04f, 0.05f, 0, Vec3(90.0f, 0.0f, 0.0f), 12);
  return b.Build();
}

sk::Mesh WheelHolder() {
  // The kingpin upright and a short guard over the front tyre, centred on the wheel's middle
  // of the left side (the right one is the same turned half a turn about y).
  Builder b(2);
  b.Cylinder(Vec3(0.18f, 0.0f, 0.0f), 0.05f, 0.3f, 1, Vec3(0.0f), 12);
  b.Box(Vec3(0.1f, 0.0f, 0.0f), Vec3(0.16f, 0.08f, 0.08f), 1);
  b.Box(Vec3(0.05f, 0.58f, 0.0f), Vec3(0.34f, 0.03f, 0.5f), 0);
  b.Box(Vec3(0.19f, 0.35f, 0.0f), Vec3(0.04f, 0.45f, 0.06f), 1);
  return b.Build();
}

}  // namespace

TractorModel TractorGenerator::Generate() {
  TractorModel model;
  Builder body(PartCount);
  Bonnet(body);
  Cab(body);
  Mudguards(body);
  model.Body = body.Build();
  model.RearWheel = Wheel(RearRadius, RearWidth, 20, 0.07f);
  model.FrontWheel = Wheel(FrontRadius, FrontWidth, 14, 0.035f);
  model.SteeringWheel = SteeringWheel();
  model.WheelHolder = WheelHolder();
  return model;
}
