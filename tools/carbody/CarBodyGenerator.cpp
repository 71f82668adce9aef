/*
 * Turns a set of car dimensions into meshes: a shell, panels and windows cut from it, light
 * lenses, a wheel and a steering wheel, with x to the right, y up and z towards the nose.
 * ShellBuilder computes cross-sections, BuildGrid lofts them into one grid of vertices, and
 * Generate then sorts the grid's cells into named regions by position. Normals must be computed on
 * the whole grid before anything is cut, because patches and lenses are placed along them. Shell
 * and patches take their triangles from the same cells, so a panel follows exactly the surface it
 * covers. Wheel, steering wheel and spoiler are built separately from simple profiles and bars.
 */
#include "CarBodyGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "Revolve.h"

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int Columns = 48;   // around each cross-section
constexpr int FaceRings = 6;  // closing each end
constexpr float RowSpacing = 0.045f;
constexpr int RoundingRows = 9;  // over each EndRounding
// Both offsets run outward along the shell's normals: a patch's front lies 6 mm off the shell and
// its back 2 mm, so the patch is 4 mm thick and its back does not coincide with the shell beneath.
constexpr float PanelLift = 0.006f;
constexpr float PanelBack = 0.002f;

// std::pow gives NaN for a negative base with a fractional exponent, so the power is taken of the
// magnitude and the sign put back afterwards.
float SignedPow(float v, float e) { return std::copysign(std::pow(std::abs(v), e), v); }

// Where a row of the grid lies: on the body (a station at z) or on an end face.
struct Row {
  float Z = 0.0f;
  int Face = 0;  // -1 tail face, 0 body, +1 nose face
};

// One cross-section of the body.
struct Station {
  float Z, HalfWidth, Top, Bottom, Belt;
};

// Keeps the generator's shape rules in one place: where the rows lie, how large the section is at
// a given z, and where a point of that section ends up once the wheel wells are pushed in.
class ShellBuilder {
 public:
  explicit ShellBuilder(const CarBodyParams& p) : p_(p) {
    zRear_ = p.CentreZ - 0.5f * p.Length;
    zFront_ = p.CentreZ + 0.5f * p.Length;
  }

  float ZRear() const { return zRear_; }
  float ZFront() const { return zFront_; }

  // The side profile's top line, slightly smoothed at its corners.
  float TopLine(float z) const {
    // Straight lines between six heights, which must be given in rising z from tail to nose, since
    // the first key at or beyond the position ends the search. Positions outside the car take the
    // height of the nearer end. The 1e-4 floor keeps two keys at the same z from dividing by zero.
    auto line = [&](float at) {
      const std::vector<std::pair<float, float>> keys = {
          {zRear_, p_.TailHeight},       {p_.RearWindowBase, p_.BootHeight},   {p_.RoofRear, p_.RoofHeight},
          {p_.RoofFront, p_.RoofHeight}, {p_.WindscreenBase, p_.BonnetHeight}, {zFront_, p_.NoseHeight}};
      if (at <= keys.front().first) return keys.front().second;
      for (size_t i = 1; i < keys.size(); ++i) {
        if (at <= keys[i].first) {
          const float t = (at - keys[i - 1].first) / std::max(keys[i].first - keys[i - 1].first, 1e-4f);
          return keys[i - 1].second + (keys[i].second - keys[i - 1].second) * t;
        }
      }
      return keys.back().second;
    };
    const float d = 0.07f;
    // Weights 1-2-1 over samples 7 cm apart leave straight stretches as they are and cut only the
    // corners. Where a flat roof meets a slope falling 0.5 m per metre, the corner drops by 0.07 *
    // 0.5 / 4, about 9 mm.
    return (line(z - d) + 2.0f * line(z) + line(z + d)) * 0.25f;
  }

  Station StationAt(float z) const {
    Station s{z, 0.5f * p_.Width, TopLine(z), p_.GroundClearance, p_.BeltHeight};
    // Round the corners of each end off over EndRounding metres.
    const float into = std::max(z - (zFront_ - p_.EndRounding), (zRear_ + p_.EndRounding) - z);
    if (into > 0.0f) {
      const float u = std::clamp(into / p_.EndRounding, 0.0f, 1.0f);
      // A quarter circle: u runs from 0 where the rounding starts to 1 at the very end, so d is
      // 0.2 at u = 0.6 and 1 at u = 1. The section therefore shrinks gently at first and steeply
      // at the end, where it has lost the full CornerRadius on each side.
      const float d = 1.0f - std::sqrt(std::max(0.0f, 1.0f - u * u));
      s.HalfWidth -= p_.CornerRadius * d;
      s.Top -= 0.12f * d;
      s.Bottom += 0.07f * d;
    }
    // Over the bonnet, the boot or a rounded end the top can fall below the belt height. Keeping
    // the belt 1 cm under the top leaves RingPoint a positive height to divide by and limits the
    // narrowing there to the last centimetre.
    s.Belt = std::min(s.Belt, s.Top - 0.01f);
    return s;
  }

  sk::Vec3 RingPoint(const Station& s, float theta) const {
    // A superellipse: an exponent of 2 gives a plain ellipse, larger ones a squarer section. Theta
    // 0 points to +x and a quarter turn points straight up.
    const float e = 2.0f / p_.SectionExponent;
    const float ex = SignedPow(std::cos(theta), e), ey = SignedPow(std::sin(theta), e);
    const float mid = 0.5f * (s.Top + s.Bottom), h = 0.5f * (s.Top - s.Bottom);
    const float y = mid + h * ey;
    float w = s.HalfWidth;
    if (y > s.Belt && s.Top > s.Belt + 1e-3f) {
      // f climbs from 0 at the belt to 1 at the top, so the sides lean in progressively until the
      // width is reduced by the whole Tumblehome share.
      const float f = (y - s.Belt) / (s.Top - s.Belt);
      w *= 1.0f - p_.Tumblehome * std::pow(f, 1.3f);
    }
    sk::Vec3 point(w * ex, y, s.Z);
    return WheelWell(point);
  }

  // The side pushed in to a well inside the tyre wherever a wheel turns. Side vertices close to
  // the arch's circle are moved onto it, so the arch has a clean round edge rather than the
  // grid's steps; those inside it go in to the well's wall.
  sk::Vec3 WheelWell(sk::Vec3 v) const {
    const float inner = WellWall();
    // Points already between the two well walls stay put, which keeps the middle of the floor and
    // of the upper body undisturbed above and below the wheels.
    if (std::abs(v.x) <= inner) return v;
    // The band reaches 27 mm to either side of the arch, 54 mm in all. That is wider than the
    // usual gap between rows, so where the arch cuts across the rows squarely a row falls inside
    // it and can be snapped to the edge.
    const float band = 0.6f * RowSpacing;
    for (float zw : {0.5f * p_.WheelBase, -0.5f * p_.WheelBase}) {
      const sk::Vec2 centre(zw, p_.WheelCentreHeight);
      const sk::Vec2 at(v.z, v.y);
      const float r = glm::length(at - centre);
      if (r >= p_.ArchRadius + band) continue;
      if (r > p_.ArchRadius - band && r > 1e-4f) {
        // Scales the offset from the wheel centre to the arch radius. Only z and y move; x keeps
        // the body's width, so the edge stays flush with the side.
        const sk::Vec2 onCircle = centre + (at - centre) * (p_.ArchRadius / r);
        v.z = onCircle.x;
        v.y = onCircle.y;
      } else {
        v.x = std::copysign(inner, v.x);
      }
    }
    return v;
  }

  // Distance of the wheel wells' walls from the middle of the car.
  float WellWall() const { return 0.5f * p_.Track - 0.5f * p_.WheelWidth - 0.04f; }

  bool InWell(const sk::Vec3& v) const {
    for (float zw : {0.5f * p_.WheelBase, -0.5f * p_.WheelBase})
      if (std::hypot(v.z - zw, v.y - p_.WheelCentreHeight) < p_.ArchRadius + 0.02f) return true;
    return false;
  }

  // Rows run strictly from tail to nose: tail face from its innermost ring outwards, body, then
  // nose face from the edge inwards. BuildGrid numbers the rings by this order and the triangles
  // take their winding from it, so new rows must keep it.
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    for (int k = FaceRings - 1; k >= 1; --k) rows.push_back({zRear_, -1});
    // The rounded ends get rows packed towards the very end, where they curve most.
    const float e = p_.EndRounding;
    // Gives the share of the rounding passed after k of its 9 steps: the first step covers about
    // 1.5 % of it, the last about 17 %. Both loops leave out k = 9, because the rows of the middle
    // stretch already include its two ends.
    auto packed = [](int k) { return 1.0f - std::cos(0.5f * Pi * static_cast<float>(k) / RoundingRows); };
    for (int k = 0; k < RoundingRows; ++k) rows.push_back({zRear_ + e * packed(k), 0});
    const float middle = (zFront_ - e) - (zRear_ + e);
    // At least two intervals, so a short middle cannot lead to a division by zero. A stretch of
    // 3.6 m gets 80 intervals of 45 mm.
    const int n = std::max(2, static_cast<int>(std::round(middle / RowSpacing)));
    for (int k = 0; k <= n; ++k) rows.push_back({zRear_ + e + middle * static_cast<float>(k) / n, 0});
    for (int k = RoundingRows - 1; k >= 0; --k) rows.push_back({zFront_ - e * packed(k), 0});
    for (int k = 1; k <= FaceRings - 1; ++k) rows.push_back({zFront_, 1});
    return rows;
  }

 private:
  // Held by reference, so the parameters must outlive the builder.
  const CarBodyParams& p_;
  float zRear_ = 0.0f, zFront_ = 0.0f;
};

float Theta(int column) { return 2.0f * Pi * static_cast<float>(column) / Columns; }

// The lofted grid: rows × Columns vertices plus a pole at each end.
struct Grid {
  std::vector<Row> Rows;
  std::vector<sk::Vec3> Vertices;  // row-major, then the rear pole, then the front pole
  // One per vertex, empty after BuildGrid; Generate fills them before it cuts patches or places
  // lenses.
  std::vector<sk::Vec3> Normals;
  int RearPole = 0, FrontPole = 0;

  // Columns wrap in both directions, so 48 means 0 and -1 means 47, and callers can ask for a
  // neighbour without checking the seam.
  int At(int row, int column) const { return row * Columns + ((column % Columns) + Columns) % Columns; }
  int RowCount() const { return static_cast<int>(Rows.size()); }
};

// Lays out the vertices row by row so that Grid::At can find them, then adds the two poles. A face
// row reuses the section at its end, shrunk towards the middle and pushed outwards.
Grid BuildGrid(const ShellBuilder& b) {
  Grid g;
  g.Rows = b.Rows();
  // Face rings: which ring of its end each face row is (1 = just inside the edge).
  int rearFace = 0;
  for (const Row& r : g.Rows)
    if (r.Face < 0) ++rearFace;
  int faceIndex = 0;
  for (int i = 0; i < g.RowCount(); ++i) {
    const Row& row = g.Rows[static_cast<size_t>(i)];
    const Station s = b.StationAt(row.Face < 0 ? b.ZRear() : row.Face > 0 ? b.ZFront() : row.Z);
    float q = 1.0f, bulge = 0.0f;
    if (row.Face != 0) {
      // Tail rows come innermost first and so count down from 5 to 1, while nose rows count up
      // from 1 to 5. Ring 1 keeps 5/6 of the section and ring 5 keeps 1/6.
      const int ring = row.Face < 0 ? rearFace - i : ++faceIndex;
      q = 1.0f - static_cast<float>(ring) / FaceRings;
      // Domes the end: the push grows from nothing at the edge to 3.5 cm at the centre, the same
      // distance at which the poles are set below.
      bulge = 0.035f * (1.0f - q * q);
    }
    const float mid = 0.5f * (s.Top + s.Bottom);
    for (int j = 0; j < Columns; ++j) {
      sk::Vec3 v = b.RingPoint(s, Theta(j));
      if (row.Face != 0) {
        v.x *= q;
        v.y = mid + (v.y - mid) * q;
        v.z = s.Z + static_cast<float>(row.Face) * bulge;
      }
      g.Vertices.push_back(v);
    }
  }
  const Station rear = b.StationAt(b.ZRear()), front = b.StationAt(b.ZFront());
  g.RearPole = static_cast<int>(g.Vertices.size());
  g.Vertices.emplace_back(0.0f, 0.5f * (rear.Top + rear.Bottom), rear.Z - 0.035f);
  g.FrontPole = static_cast<int>(g.Vertices.size());
  g.Vertices.emplace_back(0.0f, 0.5f * (front.Top + front.Bottom), front.Z + 0.035f);
  return g;
}

// A quad of the grid, or a pole triangle (Column's right neighbour joins the pole).
struct Cell {
  int Row = 0;  // -1: the rear pole fan, RowCount()-1: the front pole fan
  int Column = 0;
};

// The one place where a cell becomes triangles, used for normals, shell, patches and centres
// alike, so all of them split a quad along the same diagonal. The two pole fans list their columns
// in opposite order because they are seen from opposite ends; with equal order one end would face
// inwards.
void CellTriangles(const Grid& g, const Cell& c, std::vector<uint32_t>& out) {
  const int last = g.RowCount() - 1;
  auto push = [&](int a, int b, int d) {
    out.push_back(static_cast<uint32_t>(a));
    out.push_back(static_cast<uint32_t>(b));
    out.push_back(static_cast<uint32_t>(d));
  };
  if (c.Row < 0) {
    push(g.RearPole, g.At(0, c.Column + 1), g.At(0, c.Column));
  } else if (c.Row >= last) {
    push(g.At(last, c.Column), g.At(last, c.Column + 1), g.FrontPole);
  } else {
    const int a = g.At(c.Row, c.Column), b = g.At(c.Row, c.Column + 1);
    const int cc = g.At(c.Row + 1, c.Column + 1), d = g.At(c.Row + 1, c.Column);
    push(a, b, cc);
    push(a, cc, d);
  }
}

// Averages triangle corners, not distinct vertices, so the two ends of a quad's diagonal count
// twice and the result leans slightly towards them.
sk::Vec3 CellCentre(const Grid& g, const Cell& c) {
  std::vector<uint32_t> tri;
  CellTriangles(g, c, tri);
  sk::Vec3 sum(0.0f);
  for (uint32_t i : tri) sum += g.Vertices[i];
  return sum / static_cast<float>(tri.size());
}

// A cell belongs to an end as soon as one of its two rows lies on that end's face. The strip
// joining the outermost ring to the body therefore goes with the face.
int CellRowFace(const Grid& g, const Cell& c) {
  if (c.Row < 0) return -1;
  if (c.Row >= g.RowCount() - 1) return 1;
  const Row& a = g.Rows[static_cast<size_t>(c.Row)];
  const Row& b = g.Rows[static_cast<size_t>(c.Row + 1)];
  if (a.Face < 0 || (a.Face == 0 && b.Face < 0)) return a.Face < 0 ? -1 : 0;
  if (b.Face > 0) return 1;
  return 0;
}

// Uses the rows' nominal z rather than the vertices', which the wheel arches may have shifted, so
// region borders stay straight across the car.
float CellZ(const Grid& g, const Cell& c) {
  if (c.Row < 0) return g.Rows.front().Z;
  if (c.Row >= g.RowCount() - 1) return g.Rows.back().Z;
  return 0.5f * (g.Rows[static_cast<size_t>(c.Row)].Z + g.Rows[static_cast<size_t>(c.Row + 1)].Z);
}

// ey of a column's middle: 1 on top, −1 underneath.
float CellUp(const Cell& c, float exponent) {
  // Adding Pi / Columns moves from the column's own angle to half way to the next one.
  return SignedPow(std::sin(Theta(c.Column) + Pi / Columns), 2.0f / exponent);
}

// Vertices of the cells lifted along the shell's normals into a mesh of their own, with a
// back face; positions relative to origin.
sk::Mesh CutPatch(const Grid& g, const std::vector<Cell>& cells, sk::Vec3& origin, bool centreOrigin) {
  std::vector<uint32_t> tris;
  for (const Cell& c : cells) CellTriangles(g, c, tris);
  std::map<uint32_t, uint32_t> remap;
  std::vector<uint32_t> used;
  for (uint32_t i : tris)
    if (remap.emplace(i, static_cast<uint32_t>(used.size())).second) used.push_back(i);
  if (centreOrigin) {
    sk::Vec3 lo(1e9f), hi(-1e9f);
    for (uint32_t i : used) {
      lo = glm::min(lo, g.Vertices[i]);
      hi = glm::max(hi, g.Vertices[i]);
    }
    // The centre of the box around the uncoated surface. Vertices are stored relative to it, so
    // placing the mesh at origin puts the patch back on the car.
    origin = 0.5f * (lo + hi);
  }
  std::vector<sk::Vec3> vertices;
  const uint32_t n = static_cast<uint32_t>(used.size());
  for (uint32_t i : used) vertices.push_back(g.Vertices[i] + g.Normals[i] * PanelLift - origin);
  for (uint32_t i : used) vertices.push_back(g.Vertices[i] + g.Normals[i] * PanelBack - origin);
  std::vector<uint32_t> triangles;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const uint32_t a = remap[tris[t]], b = remap[tris[t + 1]], c = remap[tris[t + 2]];
    if (a == b || b == c || a == c) continue;
    triangles.insert(triangles.end(), {a, b, c});
    // The back copy of vertex i sits at i + n. Swapping two corners turns its triangles round, so
    // the patch can be seen from behind as well.
    triangles.insert(triangles.end(), {a + n, c + n, b + n});
  }
  sk::Mesh mesh;
  mesh.SetVertices(std::move(vertices));
  mesh.SetTriangles(std::move(triangles));
  mesh.RecalculateNormals();
  return mesh;
}

struct Region {
  std::vector<Cell> Cells;
};

// A rounded-rectangle lens on the surface at point, facing normal; slightly domed.
sk::Mesh Lens(sk::Vec3 normal, sk::Vec2 half) {
  const sk::Vec3 n = glm::normalize(normal);
  sk::Vec3 u = glm::cross(sk::Vec3(0, 1, 0), n);
  // A normal pointing straight up or down has no cross product with the y axis to speak of, so x
  // serves as the width direction instead.
  if (glm::length(u) < 1e-3f) u = sk::Vec3(1, 0, 0);
  u = glm::normalize(u);
  const sk::Vec3 v = glm::normalize(glm::cross(n, u));
  const int segments = 28;
  std::vector<sk::Vec3> verts;
  std::vector<uint32_t> tris;
  const float base = 0.004f, depth = 0.014f;
  // Measured from the lens origin, the back lies at 4 mm, the front rim at 18 mm and the front
  // centre at 22 mm, which makes the dome.
  verts.push_back(n * (base + depth + 0.004f));  // front centre
  verts.push_back(n * base);                     // back centre
  for (int k = 0; k < segments; ++k) {
    const float a = 2.0f * Pi * static_cast<float>(k) / segments;
    // The square root squares off the ellipse: at 45 degrees the rim reaches 84 % of both half
    // sizes, where an ellipse would reach 71 %.
    const float x = SignedPow(std::cos(a), 0.5f) * half.x, y = SignedPow(std::sin(a), 0.5f) * half.y;
    verts.push_back(u * x + v * y + n * (base + depth));  // front rim
    verts.push_back(u * x + v * y + n * base);            // back rim
  }
  for (int k = 0; k < segments; ++k) {
    // Indices 0 and 1 are the two centres, so the rim pairs start at 2, front before back; the
    // modulo joins the last segment to the first.
    const uint32_t f0 = 2 + 2 * k, b0 = f0 + 1;
    const uint32_t f1 = 2 + 2 * ((k + 1) % segments), b1 = f1 + 1;
    tris.insert(tris.end(), {0, f0, f1});
    tris.insert(tris.end(), {1, b1, b0});
    tris.insert(tris.end(), {f0, b0, b1});
    tris.insert(tris.end(), {f0, b1, f1});
  }
  sk::Mesh mesh;
  mesh.SetVertices(std::move(verts));
  mesh.SetTriangles(std::move(tris));
  mesh.RecalculateNormals();
  return mesh;
}

// A box between two points (an axis-aligned bar in a local frame given by three axes).
void Bar(sk::Vec3 centre, sk::Vec3 ax, sk::Vec3 ay, sk::Vec3 az, std::vector<sk::Vec3>& verts,
         std::vector<uint32_t>& tris) {
  const uint32_t s = static_cast<uint32_t>(verts.size());
  // The axes are half extents, and the bits of i choose their signs: corner 5 is +ax, -ay, +az.
  // The face table depends on this numbering, and on ax, ay and az having the same handedness as
  // x, y and z; swapping two of them would turn the box inside out.
  for (int i = 0; i < 8; ++i)
    verts.push_back(centre + ((i & 1) ? ax : -ax) + ((i & 2) ? ay : -ay) + ((i & 4) ? az : -az));
  // Faces: -x, +x, -y, +y, -z, +z, corners wound so the front is clockwise from outside.
  const uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& f : faces) {
    tris.insert(tris.end(), {s + f[0], s + f[1], s + f[2]});
    tris.insert(tris.end(), {s + f[0], s + f[2], s + f[3]});
  }
}

sk::Mesh MakeWheel(const CarBodyParams& p) {
  const float r = p.WheelRadius, hw = 0.5f * p.WheelWidth, rim = p.WheelRadius * p.RimShare;
  // Capped at 40 % of the half width so that the two rounded shoulders cannot meet on a narrow
  // tyre: a half width of 0.1 m gives 40 mm, and from 0.1125 m upwards it stays at 45 mm.
  const float shoulder = std::min(0.045f, 0.4f * hw);
  std::vector<sk::Vec3> verts;
  std::vector<uint32_t> tyre, rimTris, face;
  // Profile points are pairs of position along the axle and distance from it.
  std::vector<sk::Vec2> tyreProfile;
  tyreProfile.push_back({hw - 0.01f, rim});
  tyreProfile.push_back({hw, rim + 0.3f * (r - rim)});
  for (int k = 0; k <= 4; ++k) {
    const float a = 0.5f * Pi * static_cast<float>(k) / 4;
    tyreProfile.push_back({hw - shoulder + shoulder * std::cos(a), r - shoulder + shoulder * std::sin(a)});
  }
  for (int k = 4; k >= 0; --k) {
    const float a = 0.5f * Pi * static_cast<float>(k) / 4;
    tyreProfile.push_back({-hw + shoulder - shoulder * std::cos(a), r - shoulder + shoulder * std::sin(a)});
  }
  tyreProfile.push_back({-hw, rim + 0.3f * (r - rim)});
  tyreProfile.push_back({-hw + 0.01f, rim});
  // Run from the +x side over the tread to the −x side: outward is away from the axle.
  std::reverse(tyreProfile.begin(), tyreProfile.end());
  Revolve(tyreProfile, 40, sk::Vec3(0.0f), Winding::RingThenProfile, verts, tyre);
  // The rim: a lip at each face, a dished face disc, five spokes on each side and a hub.
  const std::vector<sk::Vec2> rimProfile = {
      {-hw + 0.012f, 0.0f}, {-hw + 0.02f, 0.35f * rim}, {-hw + 0.03f, 0.92f * rim}, {-hw + 0.005f, rim},
      {hw - 0.005f, rim},   {hw - 0.03f, 0.92f * rim},  {hw - 0.02f, 0.35f * rim},  {hw - 0.012f, 0.0f}};
  Revolve(rimProfile, 32, sk::Vec3(0.0f), Winding::RingThenProfile, verts, face);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (hw - 0.018f);
    for (int k = 0; k < 5; ++k) {
      const float a = 2.0f * Pi * static_cast<float>(k) / 5;
      const sk::Vec3 dir(0.0f, std::cos(a), std::sin(a)), across(0.0f, -std::sin(a), std::cos(a));
      // Centred at 0.55 of the rim radius with a half length of 0.42, a spoke reaches from 0.13 to
      // 0.97 of it: its inner end is buried in the hub and its outer end stops just short of the
      // rim's edge.
      Bar(sk::Vec3(x, 0, 0) + dir * (0.55f * rim), sk::Vec3(0.008f, 0, 0), dir * (0.42f * rim), across * 0.022f, verts,
          rimTris);
    }
    const std::vector<sk::Vec2> hub = {
        {x, 0.0f}, {x + side * 0.012f, 0.0f}, {x + side * 0.012f, 0.22f * rim}, {x, 0.24f * rim}};
    std::vector<sk::Vec2> ordered = hub;
    // On the +x side the mirrored list would run from +x to -x, so it is reversed to match the
    // direction of the other profiles.
    if (side > 0) std::reverse(ordered.begin(), ordered.end());
    Revolve(ordered, 16, sk::Vec3(0.0f), Winding::RingThenProfile, verts, rimTris);
  }
  sk::Mesh mesh;
  mesh.SetVertices(std::move(verts));
  // The order fixes the submesh numbers: tyre 0, spokes and hubs 1, revolved rim 2.
  mesh.SetSubMeshes({tyre, rimTris, face});
  mesh.RecalculateNormals();
  return mesh;
}

// A ring in the x-y plane, turning about z, with a bar across its full width and one from the
// centre down to the ring.
sk::Mesh MakeSteeringWheel(const CarBodyParams& p) {
  std::vector<sk::Vec3> verts;
  std::vector<uint32_t> tris;
  const float R = p.SteeringWheelRadius, tube = 0.018f;
  const int around = 32, section = 8;
  for (int i = 0; i < around; ++i) {
    const float a = 2.0f * Pi * static_cast<float>(i) / around;
    for (int k = 0; k < section; ++k) {
      const float b = 2.0f * Pi * static_cast<float>(k) / section;
      const float rr = R + tube * std::cos(b);
      verts.emplace_back(rr * std::cos(a), rr * std::sin(a), tube * std::sin(b));
    }
  }
  for (int i = 0; i < around; ++i)
    for (int k = 0; k < section; ++k) {
      const uint32_t a = static_cast<uint32_t>(i * section + k);
      const uint32_t b = static_cast<uint32_t>(i * section + (k + 1) % section);
      const uint32_t c = static_cast<uint32_t>(((i + 1) % around) * section + (k + 1) % section);
      const uint32_t d = static_cast<uint32_t>(((i + 1) % around) * section + k);
      tris.insert(tris.end(), {a, c, b});
      tris.insert(tris.end(), {a, d, c});
    }
  Bar(sk::Vec3(0.0f), sk::Vec3(R, 0, 0), sk::Vec3(0, 0.02f, 0), sk::Vec3(0, 0, 0.015f), verts, tris);
  Bar(sk::Vec3(0.0f, -0.5f * R, 0.0f), sk::Vec3(0.018f, 0, 0), sk::Vec3(0, 0.5f * R, 0), sk::Vec3(0, 0, 0.015f), verts,
      tris);
  sk::Mesh mesh;
  mesh.SetVertices(std::move(verts));
  mesh.SetTriangles(std::move(tris));
  mesh.RecalculateNormals();
  return mesh;
}

// Built around the wing, which lies at y = 0, with the posts hanging postHeight below it. The
// lofted wing is open at both tips; the end plates, which reach 5 % of the chord past either edge,
// cover them.
sk::Mesh MakeSpoiler(const CarBodyParams& p, float postHeight) {
  std::vector<sk::Vec3> verts;
  std::vector<uint32_t> tris;
  // The wing: a thin aerofoil-like slab, thicker at its leading edge, with end plates.
  const float hw = 0.5f * p.SpoilerWidth, c = p.SpoilerChord;
  const std::vector<sk::Vec2> section = {{0.5f, 0.0f},  {0.35f, 0.022f},  {0.0f, 0.032f},  {-0.45f, 0.018f},
                                         {-0.5f, 0.0f}, {-0.45f, -0.01f}, {0.0f, -0.012f}, {0.35f, -0.01f}};
  const int spans = 12;
  const uint32_t per = static_cast<uint32_t>(section.size());
  for (int s = 0; s <= spans; ++s) {
    const float x = -hw + 2.0f * hw * static_cast<float>(s) / spans;
    // Only the first coordinate of the section scales with the chord; thickness is in metres and
    // stays the same for any chord.
    for (const sk::Vec2& q : section) verts.emplace_back(x, q.y, q.x * c);
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(spans); ++s)
    for (uint32_t k = 0; k < per; ++k) {
      const uint32_t a = s * per + k, b = s * per + (k + 1) % per;
      const uint32_t cc = (s + 1) * per + (k + 1) % per, d = (s + 1) * per + k;
      tris.insert(tris.end(), {a, cc, b});
      tris.insert(tris.end(), {a, d, cc});
    }
  for (float side : {-1.0f, 1.0f}) {
    Bar(sk::Vec3(side * hw, 0.0f, 0.0f), sk::Vec3(0.006f, 0, 0), sk::Vec3(0, 0.07f, 0), sk::Vec3(0, 0, 0.55f * c),
        verts, tris);
    Bar(sk::Vec3(side * 0.6f * hw, -0.5f * postHeight, -0.1f * c), sk::Vec3(0.012f, 0, 0),
        sk::Vec3(0, 0.5f * postHeight, 0), sk::Vec3(0, 0, 0.05f), verts, tris);
  }
  sk::Mesh mesh;
  mesh.SetVertices(std::move(verts));
  mesh.SetTriangles(std::move(tris));
  mesh.RecalculateNormals();
  return mesh;
}

sk::Vec3 BoundsSize(const sk::Mesh& m, sk::Vec3& centre) {
  sk::Vec3 lo(1e9f), hi(-1e9f);
  for (const sk::Vec3& v : m.Vertices()) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  centre = 0.5f * (lo + hi);
  // No side comes out thinner than 5 cm, so a nearly flat panel still gets a box with some depth.
  // The centre remains that of the true bounds.
  return glm::max(hi - lo, sk::Vec3(0.05f));
}

}  // namespace

CarBodyModel CarBodyGenerator::Generate(const CarBodyParams& p) {
  const ShellBuilder builder(p);
  Grid g = BuildGrid(builder);

  // Every cell of the grid, and the shell's own smooth normals.
  std::vector<Cell> cells;
  // Row -1 and the last row stand for the pole fans, so the cells close the shell completely.
  for (int r = -1; r < g.RowCount(); ++r)
    for (int c = 0; c < Columns; ++c) cells.push_back({r, c});
  {
    // A throwaway mesh of the closed shell yields normals that run smoothly over borders between
    // regions, so separately cut pieces are lifted in the same direction where they meet.
    sk::Mesh probe;
    std::vector<uint32_t> all;
    for (const Cell& c : cells) CellTriangles(g, c, all);
    probe.SetVertices(g.Vertices);
    probe.SetTriangles(all);
    probe.RecalculateNormals();
    g.Normals = probe.Normals();
  }

  const float zF = builder.ZFront(), zR = builder.ZRear();
  const float e = p.SectionExponent;
  enum Owner { Paint = 0, Bare = 1 };
  std::vector<int> owner(cells.size(), Paint);
  std::map<std::string, Region> regions;

  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    const sk::Vec3 centre = CellCentre(g, c);
    const int face = CellRowFace(g, c);
    const float z = CellZ(g, c), up = CellUp(c, e);
    // Compares the section's height after its exponent, not the angle: with an exponent of 4, 0.9
    // takes in columns within about 36 degrees of straight up.
    const bool top = up > 0.9f;
    const bool right = centre.x > 0.0f;
    std::string region;
    // The first region to claim a cell keeps it, so the order of these tests decides overlaps:
    // bumpers, then bonnet and boot, doors, and glass last. Cells of an end face go to the bumper
    // at any height; those further along the body only below the height limit.
    if (face > 0 || (face == 0 && z > zF - p.BumperDepth && !top)) {
      if (centre.y < p.BumperHeight + 0.15f || face > 0) region = "BumperF";
    } else if (face < 0 || (face == 0 && z < zR + p.BumperDepth && !top)) {
      if (centre.y < p.BumperHeight + 0.2f || face < 0) region = "BumperR";
    }
    if (region.empty() && top && z > p.BonnetRear && z < zF) region = "Bonnet";
    if (region.empty() && top && z < p.BootFront && z > zR) region = "Boot";
    if (region.empty() && z < p.DoorFront && z > p.DoorRear && centre.y > p.GroundClearance + 0.1f &&
        centre.y < p.BeltHeight - 0.015f && std::abs(centre.x) > 0.3f * p.Width)
      region = right ? "DoorR" : "DoorL";
    // Windscreen and rear window run between two lines of the grid across the slope; the side
    // windows sit under the roof, above the belt line, split by the pillar behind the doors.
    if (region.empty() && z > p.RearWindowBase + 0.03f && z < p.WindscreenBase - 0.03f) {
      // The 5 cm kept clear on both sides of DoorRear leave a pillar 10 cm wide. The glass before
      // and behind it shares one region name, so each side becomes a single patch with two panes.
      if (z > p.RoofFront + 0.02f && up > 0.7f)
        region = "Windscreen";
      else if (z < p.RoofRear - 0.02f && up > 0.7f)
        region = "RearWindow";
      else if (z < p.RoofFront - 0.06f && z > p.RoofRear + 0.05f && std::abs(z - p.DoorRear) > 0.05f && up < 0.9f &&
               centre.y > p.BeltHeight + 0.03f)
        region = right ? "SideWindowR" : "SideWindowL";
    }
    // A claimed cell also stays in the shell as bare surface, so a panel that is moved or removed
    // reveals a surface and not a hole.
    if (!region.empty()) {
      regions[region].Cells.push_back(c);
      owner[i] = Bare;
    } else if (builder.InWell(centre) && std::abs(centre.x) < builder.WellWall() + 0.005f) {
      owner[i] = Bare;  // the well's wall, seen behind the tyre
    }
  }

  CarBodyModel model;
  {
    std::vector<uint32_t> paint, bare;
    for (size_t i = 0; i < cells.size(); ++i) CellTriangles(g, cells[i], owner[i] == Paint ? paint : bare);
    model.Shell.SetVertices(g.Vertices);
    model.Shell.SetSubMeshes({paint, bare});
    model.Shell.SetNormals(g.Normals);
  }

  // Panels.
  auto addPanel = [&](const std::string& name, bool painted, float mass, float looseForce) -> BodyPanel* {
    auto found = regions.find(name);
    // Dimensions that leave a region without cells simply produce no panel, and the null result
    // makes the caller skip its hinges and check points.
    if (found == regions.end() || found->second.Cells.empty()) return nullptr;
    BodyPanel panel;
    panel.Name = name;
    panel.Painted = painted;
    panel.Mass = mass;
    panel.LooseForce = looseForce;
    panel.Mesh = CutPatch(g, found->second.Cells, panel.Origin, true);
    // Measured on the finished mesh, so the collider, and the hinges and check points derived from
    // it, are relative to the panel's Origin.
    panel.ColliderSize = BoundsSize(panel.Mesh, panel.ColliderCenter);
    model.Panels.push_back(std::move(panel));
    // Points into the vector and may dangle after the next push_back, so it must be used up before
    // another panel is added.
    return &model.Panels.back();
  };
  auto box = [](const BodyPanel& panel, sk::Vec3 side) {
    // side gives a position in the collider box from -1 to 1 along each axis: {0, 0, 1} is the
    // middle of the front face, 0.9 lies 90 % of the way from the centre to a face.
    return panel.ColliderCenter + 0.5f * panel.ColliderSize * side;
  };
  if (BodyPanel* b = addPanel("BumperF", p.PaintedBumpers, 8.0f, 16.0f)) {
    b->Hinges = {{box(*b, {-0.9f, 0.6f, 0}), {0, 0, 1}, -75, 75}, {box(*b, {0.9f, 0.6f, 0}), {0, 0, 1}, -75, 75}};
    b->DamageCheckPoints = {box(*b, {-0.6f, 0, 0.6f}), box(*b, {0, 0, 0.8f}), box(*b, {0.6f, 0, 0.6f})};
  }
  if (BodyPanel* b = addPanel("BumperR", p.PaintedBumpers, 8.0f, 16.0f)) {
    b->Hinges = {{box(*b, {-0.9f, 0.6f, 0}), {0, 0, 1}, -75, 75}, {box(*b, {0.9f, 0.6f, 0}), {0, 0, 1}, -75, 75}};
    b->DamageCheckPoints = {box(*b, {-0.6f, 0, -0.6f}), box(*b, {0, 0, -0.8f}), box(*b, {0.6f, 0, -0.6f})};
  }
  if (BodyPanel* b = addPanel("Bonnet", true, 12.0f, 14.0f)) {
    b->Hinges = {{box(*b, {0, 0, -1}), {1, 0, 0}, -70, 2}, {box(*b, {0, 0, 1}), {1, 0, 0}, -2, 60}};
    b->DamageCheckPoints = {box(*b, {0, 0, 0.9f}), box(*b, {0, 0, 0})};
  }
  if (BodyPanel* b = addPanel("Boot", true, 10.0f, 14.0f)) {
    b->Hinges = {{box(*b, {0, 0, 1}), {1, 0, 0}, -2, 70}};
    b->DamageCheckPoints = {box(*b, {0, 0, -0.9f}), box(*b, {0, 0, 0})};
  }
  if (BodyPanel* b = addPanel("DoorL", true, 18.0f, 16.0f)) {
    // Both doors hang on their front edge and turn about the vertical axis, so the right door's
    // limits are the left one's mirrored.
    b->Hinges = {{box(*b, {0, 0, 1}), {0, 1, 0}, 0, 70}};
    b->DamageCheckPoints = {box(*b, {-1, 0, 0.5f}), box(*b, {-1, 0, -0.5f})};
  }
  if (BodyPanel* b = addPanel("DoorR", true, 18.0f, 16.0f)) {
    b->Hinges = {{box(*b, {0, 0, 1}), {0, 1, 0}, -70, 0}};
    b->DamageCheckPoints = {box(*b, {1, 0, 0.5f}), box(*b, {1, 0, -0.5f})};
  }
  if (p.HasSpoiler) {
    const float deck = builder.TopLine(p.SpoilerZ);
    BodyPanel spoiler;
    spoiler.Name = "Spoiler";
    spoiler.Painted = false;
    spoiler.Mass = 4.0f;
    spoiler.LooseForce = 6.0f;
    // The origin is raised by the same SpoilerHeight that sets the post length, so the feet of the
    // posts come down to the body's top line at SpoilerZ.
    spoiler.Origin = sk::Vec3(0.0f, deck + p.SpoilerHeight, p.SpoilerZ);
    spoiler.Mesh = MakeSpoiler(p, p.SpoilerHeight);
    spoiler.ColliderSize = BoundsSize(spoiler.Mesh, spoiler.ColliderCenter);
    spoiler.DamageCheckPoints = {sk::Vec3(0.0f), sk::Vec3(-0.45f * p.SpoilerWidth, 0, 0),
                                 sk::Vec3(0.45f * p.SpoilerWidth, 0, 0)};
    model.Panels.push_back(std::move(spoiler));
  }

  // Windows.
  for (const char* name : {"Windscreen", "RearWindow", "SideWindowL", "SideWindowR"}) {
    auto found = regions.find(name);
    if (found == regions.end() || found->second.Cells.empty()) continue;
    BodyGlass glass;
    glass.Name = name;
    glass.Mesh = CutPatch(g, found->second.Cells, glass.Origin, true);
    model.Windows.push_back(std::move(glass));
  }

  // Lenses: each sits where the surface of its end is nearest to its place on the nose or tail.
  for (const CarLightSpot& spot : p.Lights) {
    int best = -1;
    float bestDistance = 1e9f;
    for (size_t i = 0; i < g.Vertices.size(); ++i) {
      const sk::Vec3& v = g.Vertices[i];
      // Distance is measured in x and y only, so vertices anywhere along the car could match.
      // Requiring the normal to lie within about 70 degrees of the lamp's direction rules out the
      // opposite end and the flat sides.
      const float facing = spot.Rear ? -g.Normals[i].z : g.Normals[i].z;
      if (facing < 0.35f) continue;
      const float d = glm::length(sk::Vec2(v.x, v.y) - spot.Position);
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
      }
    }
    // A lamp without a suitable vertex is left out, so there can be fewer lenses than entries in
    // Lights.
    if (best < 0) continue;
    BodyGlass lens;
    lens.Name = spot.Name;
    // Points into the caller's parameters: they must outlive the model, and their list of lights
    // must not change meanwhile.
    lens.Light = &spot;
    lens.Origin = g.Vertices[static_cast<size_t>(best)] + g.Normals[static_cast<size_t>(best)] * PanelLift;
    lens.Mesh = Lens(g.Normals[static_cast<size_t>(best)], spot.HalfSize);
    // Must match the names given to the bumper panels above. The lens origin stays in the car's
    // coordinates even when it has a parent.
    if (spot.OnBumper) lens.Parent = spot.Rear ? "BumperR" : "BumperF";
    model.Lenses.push_back(std::move(lens));
  }

  model.Wheel = MakeWheel(p);
  model.SteeringWheel = MakeSteeringWheel(p);
  return model;
}
