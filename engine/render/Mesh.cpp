#include "engine/render/Mesh.h"

#include <fmt/format.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string_view>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"

namespace sk {

Mesh::Mesh(const Mesh& other)
    : Name(other.Name),
      vertices_(other.vertices_),
      normals_(other.normals_),
      normalsStale_(other.normalsStale_),
      uv_(other.uv_),
      colors_(other.colors_),
      triangles_(other.triangles_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds_),
      revision_(other.revision_) {}

Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  Name = other.Name;
  vertices_ = other.vertices_;
  normals_ = other.normals_;
  normalsStale_ = other.normalsStale_;
  uv_ = other.uv_;
  colors_ = other.colors_;
  triangles_ = other.triangles_;
  subMeshes_ = other.subMeshes_;
  bounds_ = other.bounds_;
  Touch();
  return *this;
}

void Mesh::SetVertices(std::vector<Vec3> vertices) {
  vertices_ = std::move(vertices);
  RecalculateBounds();
  Touch();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
  normals_ = std::move(normals);
  normalsStale_ = false;
  Touch();
}

void Mesh::SetUv(std::vector<Vec2> uv) {
  uv_ = std::move(uv);
  Touch();
}

void Mesh::SetColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  Touch();
}

std::vector<Vec3>& Mesh::EditVertices() {
  Touch();
  return vertices_;
}

std::vector<Vec3>& Mesh::EditNormals() {
  SettleNormals();
  Touch();
  return normals_;
}

std::vector<Color>& Mesh::EditColors() {
  Touch();
  return colors_;
}

void Mesh::SetTriangles(std::vector<uint32_t> triangles) {
  triangles_ = std::move(triangles);
  subMeshes_.assign(1, SubMesh{0, static_cast<uint32_t>(triangles_.size())});
  Touch();
}

void Mesh::SetSubMeshes(const std::vector<std::vector<uint32_t>>& subMeshTriangles) {
  triangles_.clear();
  subMeshes_.clear();
  for (const auto& list : subMeshTriangles) {
    subMeshes_.push_back(SubMesh{static_cast<uint32_t>(triangles_.size()), static_cast<uint32_t>(list.size())});
    triangles_.insert(triangles_.end(), list.begin(), list.end());
  }
  Touch();
}

std::vector<uint32_t> Mesh::SubMeshTriangles(int index) const {
  SubMesh range = GetSubMesh(index);
  auto begin = triangles_.begin() + range.IndexStart;
  return std::vector<uint32_t>(begin, begin + range.IndexCount);
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  normalsStale_ = false;
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  subMeshes_.clear();
  bounds_ = Bounds();
  Touch();
}

void Mesh::RecalculateNormals() {
  normalsStale_ = true;
  Touch();
}

void Mesh::ComputeNormals() const {
  std::vector<Vec3> normals(vertices_.size(), Vec3(0.0f));
  auto angle = [](Vec3 u, Vec3 v) {
    float lengths = glm::length(u) * glm::length(v);
    return lengths > 0.0f ? std::acos(std::clamp(glm::dot(u, v) / lengths, -1.0f, 1.0f)) : 0.0f;
  };
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
    Vec3 pa = vertices_[a], pb = vertices_[b], pc = vertices_[c];
    Vec3 face = glm::cross(pb - pa, pc - pa);
    float length = glm::length(face);
    if (length <= 0.0f) continue;
    face /= length;
    // Weighting by the corner's angle makes the result independent of how faces are split
    // into triangles.
    normals[a] += face * angle(pb - pa, pc - pa);
    normals[b] += face * angle(pc - pb, pa - pb);
    normals[c] += face * angle(pa - pc, pb - pc);
  }
  for (auto& n : normals) {
    float length = glm::length(n);
    n = length > 1e-12f ? n / length : Vec3(0.0f, 1.0f, 0.0f);
  }
  normals_ = std::move(normals);
  normalsStale_ = false;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vec3 min = vertices_.front(), max = vertices_.front();
  for (const auto& v : vertices_) {
    min = glm::min(min, v);
    max = glm::max(max, v);
  }
  bounds_ = Bounds::FromMinMax(min, max);
}

std::string Mesh::Validate() const {
  size_t count = vertices_.size();
  const std::vector<Vec3>& normals = Normals();
  if (!normals.empty() && normals.size() != count)
    return fmt::format("{0} normals for {1} vertices", normals.size(), count);
  if (!uv_.empty() && uv_.size() != count) return fmt::format("{0} uvs for {1} vertices", uv_.size(), count);
  if (!colors_.empty() && colors_.size() != count)
    return fmt::format("{0} colours for {1} vertices", colors_.size(), count);
  for (const auto& range : subMeshes_)
    if (range.IndexCount % 3 != 0)
      return fmt::format("a sub-mesh has {0} indices, not a multiple of 3", range.IndexCount);
  for (size_t i = 0; i < triangles_.size(); ++i)
    if (triangles_[i] >= count)
      return fmt::format("index {0} at position {1} is past the {2} vertices", triangles_[i], i, count);
  return {};
}

// --- primitives ----------------------------------------------------------------------------

namespace {

// Collects vertices and triangles of a primitive, then hands them to a Mesh.
struct Builder {
  std::vector<Vec3> Vertices;
  std::vector<Vec3> Normals;
  std::vector<Vec2> Uv;
  std::vector<uint32_t> Triangles;

  uint32_t Add(Vec3 position, Vec3 normal, Vec2 uv) {
    Vertices.push_back(position);
    Normals.push_back(normal);
    Uv.push_back(uv);
    return static_cast<uint32_t>(Vertices.size() - 1);
  }

  void Triangle(uint32_t a, uint32_t b, uint32_t c) { Triangles.insert(Triangles.end(), {a, b, c}); }

  // A grid on the face through centre spanned by u and v (full edge vectors). With
  // cross(u, v) the outward normal the triangles wind clockwise seen from outside.
  void Grid(Vec3 center, Vec3 u, Vec3 v, int divisionsU, int divisionsV) {
    Vec3 normal = glm::normalize(glm::cross(u, v));
    uint32_t first = static_cast<uint32_t>(Vertices.size());
    for (int j = 0; j <= divisionsV; ++j)
      for (int i = 0; i <= divisionsU; ++i) {
        float s = static_cast<float>(i) / static_cast<float>(divisionsU);
        float t = static_cast<float>(j) / static_cast<float>(divisionsV);
        Add(center + u * (s - 0.5f) + v * (t - 0.5f), normal, Vec2(s, t));
      }
    auto index = [&](int i, int j) { return first + static_cast<uint32_t>(j * (divisionsU + 1) + i); };
    for (int j = 0; j < divisionsV; ++j)
      for (int i = 0; i < divisionsU; ++i) {
        Triangle(index(i, j), index(i + 1, j), index(i + 1, j + 1));
        Triangle(index(i, j), index(i + 1, j + 1), index(i, j + 1));
      }
  }

  Mesh Build(std::string name) {
    Mesh mesh;
    mesh.Name = std::move(name);
    mesh.SetVertices(std::move(Vertices));
    mesh.SetNormals(std::move(Normals));
    mesh.SetUv(std::move(Uv));
    mesh.SetTriangles(std::move(Triangles));
    return mesh;
  }
};

}  // namespace

Mesh Mesh::Box(Vec3 size, int subdivisions) {
  int n = std::max(1, subdivisions);
  Vec3 h = size * 0.5f;
  Vec3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
  Builder b;
  b.Grid(Vec3(h.x, 0, 0), y, z, n, n);   // +x
  b.Grid(Vec3(-h.x, 0, 0), z, y, n, n);  // -x
  b.Grid(Vec3(0, h.y, 0), z, x, n, n);   // +y
  b.Grid(Vec3(0, -h.y, 0), x, z, n, n);  // -y
  b.Grid(Vec3(0, 0, h.z), x, y, n, n);   // +z
  b.Grid(Vec3(0, 0, -h.z), y, x, n, n);  // -z
  return b.Build("Box");
}

Mesh Mesh::Plane(Vec2 size, int subdivisionsX, int subdivisionsZ) {
  Builder b;
  // cross(z, x) = +y; the grid's first axis is z here, so swap the counts.
  b.Grid(Vec3(0.0f), Vec3(0, 0, size.y), Vec3(size.x, 0, 0), std::max(1, subdivisionsZ), std::max(1, subdivisionsX));
  return b.Build("Plane");
}

Mesh Mesh::Cylinder(float radius, float height, int segments, bool caps) {
  int n = std::max(3, segments);
  float h = height * 0.5f;
  Builder b;
  auto ring = [&](int i) {
    float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    // Angle 0 points along +z and increases toward +x.
    return Vec3(std::sin(angle), 0.0f, std::cos(angle));
  };
  // Side: a seam column is duplicated so the uvs wrap.
  uint32_t first = static_cast<uint32_t>(b.Vertices.size());
  for (int i = 0; i <= n; ++i) {
    Vec3 dir = ring(i);
    float u = static_cast<float>(i) / static_cast<float>(n);
    b.Add(dir * radius + Vec3(0, -h, 0), dir, Vec2(u, 0));
    b.Add(dir * radius + Vec3(0, h, 0), dir, Vec2(u, 1));
  }
  for (int i = 0; i < n; ++i) {
    uint32_t bottom0 = first + 2 * i, top0 = bottom0 + 1, bottom1 = bottom0 + 2, top1 = bottom0 + 3;
    // Column i + 1 lies toward +x of column i, which is to the left seen from outside.
    b.Triangle(bottom0, top1, top0);
    b.Triangle(bottom0, bottom1, top1);
  }
  if (caps) {
    for (int side = 0; side < 2; ++side) {
      float y = side == 0 ? h : -h;
      Vec3 normal(0, side == 0 ? 1.0f : -1.0f, 0);
      uint32_t center = b.Add(Vec3(0, y, 0), normal, Vec2(0.5f));
      uint32_t rim = static_cast<uint32_t>(b.Vertices.size());
      for (int i = 0; i < n; ++i) {
        Vec3 dir = ring(i);
        b.Add(dir * radius + Vec3(0, y, 0), normal, Vec2(0.5f + dir.x * 0.5f, 0.5f + dir.z * 0.5f));
      }
      for (int i = 0; i < n; ++i) {
        uint32_t a = rim + static_cast<uint32_t>(i), c = rim + static_cast<uint32_t>((i + 1) % n);
        if (side == 0)
          b.Triangle(center, a, c);
        else
          b.Triangle(center, c, a);
      }
    }
  }
  return b.Build("Cylinder");
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
  int n = std::max(3, segments);
  int m = std::max(2, rings);
  float pi = std::numbers::pi_v<float>;
  Builder b;
  for (int j = 0; j <= m; ++j) {
    float polar = pi * static_cast<float>(j) / static_cast<float>(m);  // 0 at the top
    for (int i = 0; i <= n; ++i) {
      float azimuth = 2.0f * pi * static_cast<float>(i) / static_cast<float>(n);
      Vec3 dir(std::sin(polar) * std::sin(azimuth), std::cos(polar), std::sin(polar) * std::cos(azimuth));
      if (j == 0 || j == m) dir = Vec3(0, j == 0 ? 1.0f : -1.0f, 0);
      b.Add(dir * radius, dir,
            Vec2(static_cast<float>(i) / static_cast<float>(n), 1.0f - static_cast<float>(j) / static_cast<float>(m)));
    }
  }
  auto index = [&](int i, int j) { return static_cast<uint32_t>(j * (n + 1) + i); };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      uint32_t upper0 = index(i, j), upper1 = index(i + 1, j);
      uint32_t lower0 = index(i, j + 1), lower1 = index(i + 1, j + 1);
      // The pole rows are fans: skip the triangle that would have no area.
      if (j != 0) b.Triangle(upper0, lower1, upper1);
      if (j != m - 1) b.Triangle(upper0, lower0, lower1);
    }
  return b.Build("Sphere");
}

Mesh Mesh::Wedge(Vec3 size) {
  Vec3 h = size * 0.5f;
  Builder b;
  auto quad = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    // Corners clockwise seen from outside.
    Vec3 normal = glm::normalize(glm::cross(p1 - p0, p2 - p0));
    uint32_t a = b.Add(p0, normal, Vec2(0, 0)), c = b.Add(p1, normal, Vec2(0, 1));
    uint32_t d = b.Add(p2, normal, Vec2(1, 1)), e = b.Add(p3, normal, Vec2(1, 0));
    b.Triangle(a, c, d);
    b.Triangle(a, d, e);
  };
  auto triangle = [&](Vec3 p0, Vec3 p1, Vec3 p2) {
    Vec3 normal = glm::normalize(glm::cross(p1 - p0, p2 - p0));
    b.Triangle(b.Add(p0, normal, Vec2(0, 0)), b.Add(p1, normal, Vec2(0, 1)), b.Add(p2, normal, Vec2(1, 0)));
  };
  Vec3 frontLeft(-h.x, -h.y, -h.z), frontRight(h.x, -h.y, -h.z);
  Vec3 backLeft(-h.x, -h.y, h.z), backRight(h.x, -h.y, h.z);
  Vec3 topLeft(-h.x, h.y, h.z), topRight(h.x, h.y, h.z);
  quad(frontLeft, frontRight, backRight, backLeft);  // bottom, seen from below
  quad(backRight, topRight, topLeft, backLeft);      // back (+z)
  quad(frontLeft, topLeft, topRight, frontRight);    // slope
  triangle(frontLeft, backLeft, topLeft);            // left side (-x)
  triangle(frontRight, topRight, backRight);         // right side (+x)
  return b.Build("Wedge");
}

// --- OBJ -----------------------------------------------------------------------------------

namespace {

// Largest model file read (bytes).
constexpr size_t MaxObjBytes = 64u * 1024u * 1024u;

// The material libraries an OBJ names ("mtllib a.mtl b.mtl"), read through the asset resolver
// from the model's own folder: a name that leads out of it (../, an absolute path, a link) is
// not opened. Their texts, one after the other.
std::string ReadMaterialLibraries(const std::string& objText, const std::string& path) {
  std::string materials;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  size_t start = 0;
  while (start < objText.size()) {
    size_t end = objText.find('\n', start);
    if (end == std::string::npos) end = objText.size();
    std::string_view line(objText.data() + start, end - start);
    start = end + 1;
    if (!line.starts_with("mtllib")) continue;
    std::string names(line.substr(6));
    size_t at = 0;
    while (at < names.size()) {
      while (at < names.size() && std::isspace(static_cast<unsigned char>(names[at]))) ++at;
      size_t stop = at;
      while (stop < names.size() && !std::isspace(static_cast<unsigned char>(names[stop]))) ++stop;
      if (stop == at) break;
      const std::string name = names.substr(at, stop - at);
      at = stop;
      auto resolved = AssetPaths::ResolveIn(folder.empty() ? "." : folder, name);
      if (!resolved) {
        Log::Warning("render: mesh '{0}': its material library is outside the model's folder and is not read", path);
        continue;
      }
      try {
        materials += JsonFile::ReadText(*resolved, name, MaxObjBytes);
        materials += '\n';
      } catch (const LoadError& e) {
        Log::Warning("render: mesh '{0}': {1}", path, e.what());
      }
    }
  }
  return materials;
}

// --- The plain models our tools write, read without the general reader ----------------------
// The car body and model generators write only triangles of positions ("v x y z", "f a b c")
// with "mtllib" and "usemtl" naming the sub-meshes. The general reader spends most of a
// level's start-up on such files (it splits every line into strings); this reads exactly that
// subset, with the general reader's own number arithmetic and material numbering, into the
// same attributes and face list, and gives up on anything else (normals and texture
// coordinates are taken too; quads, negative or forward indices, vertex colours, a second
// material library or an unknown statement are left to the general reader).

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One whitespace-separated word of the line, or empty at its end.
std::string_view NextWord(std::string_view& line) {
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  size_t stop = at;
  while (stop < line.size() && !IsBlank(line[stop])) ++stop;
  std::string_view word = line.substr(at, stop - at);
  line.remove_prefix(stop);
  return word;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number as the general reader computes it (digit by digit in a double, the fraction from
// a table of powers of ten, the exponent through 5^e * 2^e), so both give the same floats; the
// whole word must be the number.
bool ParseObjNumber(std::string_view word, float& out) {
  static constexpr double PowLut[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001, 0.0000001};
  size_t at = 0;
  const size_t n = word.size();
  bool negative = false;
  if (at < n && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
  double mantissa = 0.0;
  int integerDigits = 0;
  while (at < n && IsDigit(word[at])) {
    mantissa = mantissa * 10 + static_cast<int>(word[at++] - '0');
    ++integerDigits;
  }
  int fractionDigits = 0;
  if (at < n && word[at] == '.') {
    ++at;
    int read = 1;
    while (at < n && IsDigit(word[at])) {
      mantissa += static_cast<int>(word[at++] - '0') * (read < 8 ? PowLut[read] : std::pow(10.0, -read));
      ++read;
      ++fractionDigits;
    }
  }
  if (integerDigits == 0 && fractionDigits == 0) return false;
  int exponent = 0;
  if (at < n && (word[at] == 'e' || word[at] == 'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < n && (word[at] == '+' || word[at] == '-')) negativeExponent = word[at++] == '-';
    int digits = 0;
    while (at < n && IsDigit(word[at])) {
      if (exponent > 2147483647 / 10) return false;
      exponent = exponent * 10 + static_cast<int>(word[at++] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    if (negativeExponent) exponent = -exponent;
  }
  if (at != n) return false;
  const double value = exponent ? std::ldexp(mantissa * std::pow(5.0, exponent), exponent) : mantissa;
  out = static_cast<float>(negative ? -value : value);
  return true;
}

// A 1-based index no greater than `count`, as an index from 0.
bool ParseObjIndex(std::string_view text, int count, int& out) {
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > count) return false;
  out = value - 1;
  return true;
}

// "v", "v/t", "v//n" or "v/t/n".
bool ParseObjCorner(std::string_view word, int vertices, int normals, int texcoords, tinyobj::index_t& out) {
  out.vertex_index = out.normal_index = out.texcoord_index = -1;
  const size_t first = word.find('/');
  if (!ParseObjIndex(word.substr(0, first), vertices, out.vertex_index)) return false;
  if (first == std::string_view::npos) return true;
  std::string_view rest = word.substr(first + 1);
  const size_t second = rest.find('/');
  const std::string_view texcoord = rest.substr(0, second);
  if (!texcoord.empty() && !ParseObjIndex(texcoord, texcoords, out.texcoord_index)) return false;
  if (second == std::string_view::npos) return !texcoord.empty();
  return ParseObjIndex(rest.substr(second + 1), normals, out.normal_index);
}

// The line of `text` that begins at `start` (without its newline); `start` moves past it.
std::string_view NextLine(const std::string& text, size_t& start) {
  size_t end = text.find('\n', start);
  if (end == std::string::npos) end = text.size();
  const std::string_view line(text.data() + start, end - start);
  start = end + 1;
  return line;
}

// Material numbers as the general reader gives them: every named "newmtl" in turn, the first
// of two equal names keeping its number. False for what it would read differently.
bool ObjMaterialNumbers(const std::string& materials, std::map<std::string, int, std::less<>>& out) {
  int next = 0;
  size_t start = 0;
  while (start < materials.size()) {
    const std::string_view line = NextLine(materials, start);
    std::string_view rest = line;
    const std::string_view keyword = NextWord(rest);
    if (keyword != "newmtl") continue;
    if (line.substr(0, 6) != "newmtl") return false;  // indented: left to the general reader
    const std::string_view name = NextWord(rest);
    if (name.empty() || !NextWord(rest).empty()) return false;
    out.emplace(std::string(name), next++);
  }
  return true;
}

bool ReadPlainObj(const std::string& text, const std::string& materials, tinyobj::attrib_t& attrib,
                  tinyobj::shape_t& shape) {
  std::map<std::string, int, std::less<>> numbers;
  bool libraryRead = false;
  int material = -1;
  size_t start = 0;
  while (start < text.size()) {
    const std::string_view line = NextLine(text, start);
    std::string_view rest = line;
    const std::string_view keyword = NextWord(rest);
    if (keyword.empty() || keyword[0] == '#') continue;
    if (keyword == "v" || keyword == "vn") {
      float x = 0.0f, y = 0.0f, z = 0.0f;
      if (!ParseObjNumber(NextWord(rest), x) || !ParseObjNumber(NextWord(rest), y) ||
          !ParseObjNumber(NextWord(rest), z) || !NextWord(rest).empty())
        return false;
      auto& list = keyword == "v" ? attrib.vertices : attrib.normals;
      list.insert(list.end(), {x, y, z});
      if (keyword == "v") attrib.colors.insert(attrib.colors.end(), {1.0f, 1.0f, 1.0f});
    } else if (keyword == "vt") {
      float u = 0.0f, v = 0.0f;
      if (!ParseObjNumber(NextWord(rest), u) || !ParseObjNumber(NextWord(rest), v) || !NextWord(rest).empty())
        return false;
      attrib.texcoords.insert(attrib.texcoords.end(), {u, v});
    } else if (keyword == "f") {
      const int vertices = static_cast<int>(attrib.vertices.size() / 3);
      const int normals = static_cast<int>(attrib.normals.size() / 3);
      const int texcoords = static_cast<int>(attrib.texcoords.size() / 2);
      tinyobj::index_t corners[3];
      for (tinyobj::index_t& corner : corners)
        if (!ParseObjCorner(NextWord(rest), vertices, normals, texcoords, corner)) return false;
      if (!NextWord(rest).empty()) return false;
      shape.mesh.indices.insert(shape.mesh.indices.end(), std::begin(corners), std::end(corners));
      shape.mesh.num_face_vertices.push_back(3);
      shape.mesh.material_ids.push_back(material);
    } else if (keyword == "usemtl") {
      const std::string_view name = NextWord(rest);
      if (name.empty() || !NextWord(rest).empty()) return false;
      auto found = numbers.find(name);
      material = found != numbers.end() ? found->second : -1;
    } else if (keyword == "mtllib") {
      if (libraryRead || line.substr(0, 6) != "mtllib" || !ObjMaterialNumbers(materials, numbers)) return false;
      libraryRead = true;
    } else if (keyword != "o" && keyword != "g" && keyword != "s") {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Mesh> Mesh::LoadObj(const std::string& path, std::string& error) {
  if (!std::filesystem::is_regular_file(path)) {
    error = fmt::format("cannot read mesh '{0}': no such file", path);
    return std::nullopt;
  }
  std::string objText;
  try {
    objText = JsonFile::ReadText(path, path, MaxObjBytes);
  } catch (const LoadError& e) {
    error = fmt::format("cannot read mesh '{0}': {1}", path, e.what());
    return std::nullopt;
  }
  const std::string materialText = ReadMaterialLibraries(objText, path);
  tinyobj::attrib_t plainAttrib;
  std::vector<tinyobj::shape_t> plainShapes(1);
  const bool plain = ReadPlainObj(objText, materialText, plainAttrib, plainShapes.front());
  tinyobj::ObjReader reader;
  if (!plain) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = true;
    // From memory: the reader opens no file of its own, whatever the model names.
    if (!reader.ParseFromString(objText, materialText, config)) {
      std::string why = reader.Error();
      while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
      error = fmt::format("cannot read mesh '{0}': {1}", path, why.empty() ? "parse error" : why);
      return std::nullopt;
    }
  }
  const auto& attrib = plain ? plainAttrib : reader.GetAttrib();
  const auto& shapes = plain ? plainShapes : reader.GetShapes();

  // OBJ files are right-handed with counter-clockwise fronts. Mirroring x brings the
  // geometry into our frame, where the same corners still run counter-clockwise seen from
  // the front, so each face's corners are also reversed to make its front clockwise.
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<Color> colors;
  bool hasNormals = true, hasUv = false, hasColors = !attrib.colors.empty();
  std::map<std::tuple<int, int, int>, uint32_t> unique;
  std::vector<int> materialOrder;
  std::map<int, std::vector<uint32_t>> byMaterial;

  for (const auto& shape : shapes) {
    const auto& ids = shape.mesh.indices;
    for (size_t face = 0; face * 3 + 2 < ids.size(); ++face) {
      int material = face < shape.mesh.material_ids.size() ? shape.mesh.material_ids[face] : -1;
      if (!byMaterial.contains(material)) materialOrder.push_back(material);
      auto& list = byMaterial[material];
      for (int corner : {0, 2, 1}) {
        const tinyobj::index_t& id = ids[face * 3 + static_cast<size_t>(corner)];
        if (id.vertex_index < 0 || static_cast<size_t>(id.vertex_index) * 3 + 2 >= attrib.vertices.size()) {
          error = fmt::format("cannot read mesh '{0}': face {1} uses a vertex that does not exist", path, face + 1);
          return std::nullopt;
        }
        auto key = std::make_tuple(id.vertex_index, id.normal_index, id.texcoord_index);
        auto found = unique.find(key);
        if (found != unique.end()) {
          list.push_back(found->second);
          continue;
        }
        size_t v = static_cast<size_t>(id.vertex_index) * 3;
        vertices.emplace_back(-attrib.vertices[v], attrib.vertices[v + 1], attrib.vertices[v + 2]);
        if (id.normal_index >= 0 && static_cast<size_t>(id.normal_index) * 3 + 2 < attrib.normals.size()) {
          size_t n = static_cast<size_t>(id.normal_index) * 3;
          normals.emplace_back(-attrib.normals[n], attrib.normals[n + 1], attrib.normals[n + 2]);
        } else {
          hasNormals = false;
          normals.emplace_back(0.0f);
        }
        if (id.texcoord_index >= 0 && static_cast<size_t>(id.texcoord_index) * 2 + 1 < attrib.texcoords.size()) {
          size_t t = static_cast<size_t>(id.texcoord_index) * 2;
          uv.emplace_back(attrib.texcoords[t], attrib.texcoords[t + 1]);
          hasUv = true;
        } else {
          uv.emplace_back(0.0f);
        }
        if (hasColors && v + 2 < attrib.colors.size())
          colors.emplace_back(attrib.colors[v], attrib.colors[v + 1], attrib.colors[v + 2], 1.0f);
        else
          colors.emplace_back(1.0f);
        uint32_t index = static_cast<uint32_t>(vertices.size() - 1);
        unique.emplace(key, index);
        list.push_back(index);
      }
    }
  }
  if (vertices.empty()) {
    error = fmt::format("cannot read mesh '{0}': the file has no faces", path);
    return std::nullopt;
  }

  Mesh mesh;
  mesh.Name = std::filesystem::path(path).stem().string();
  mesh.SetVertices(std::move(vertices));
  if (hasUv) mesh.SetUv(std::move(uv));
  if (hasColors) mesh.SetColors(std::move(colors));
  std::vector<std::vector<uint32_t>> lists;
  for (int material : materialOrder) lists.push_back(std::move(byMaterial[material]));
  mesh.SetSubMeshes(lists);
  if (hasNormals)
    mesh.SetNormals(std::move(normals));
  else
    mesh.RecalculateNormals();
  return mesh;
}

}  // namespace sk
