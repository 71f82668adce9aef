#pragma once
// A triangle mesh kept on the CPU, readable and rewritable by the game (deformation, procedural
// geometry, mesh colliders). Every change bumps a revision; a render device uploads a mesh
// only when the revision it holds is older, so unchanged meshes cost nothing per frame.
//
// Winding: a triangle's front is the side from which its corners run clockwise (y up, z
// forward, x right), so its outward normal is normalize(cross(b - a, c - a)).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/Bounds.h"
#include "engine/render/device/GpuResource.h"

namespace sk {

class Mesh {
 public:
  // A range of Triangles() drawn with one material of the renderer's list.
  struct SubMesh {
    uint32_t IndexStart = 0;
    uint32_t IndexCount = 0;
  };

  Mesh() = default;
  // Copies the CPU data; the copy gets its own device data when first drawn.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  Mesh(Mesh&& other) noexcept = default;
  Mesh& operator=(Mesh&& other) noexcept = default;
  ~Mesh() = default;

  std::string Name;

  // Per-vertex data. Normals, Uv and Colors are either empty or as long as Vertices.
  // Setting the vertices also recomputes the bounds.
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<Vec3>& Normals() const {
    if (normalsStale_) ComputeNormals();
    return normals_;
  }
  const std::vector<Vec2>& Uv() const { return uv_; }
  const std::vector<Color>& Colors() const { return colors_; }
  void SetVertices(std::vector<Vec3> vertices);
  void SetNormals(std::vector<Vec3> normals);
  void SetUv(std::vector<Vec2> uv);
  void SetColors(std::vector<Color> colors);

  // In-place edits for deformation: the revision is bumped when the reference is taken, so
  // change the data before the next frame is drawn. Bounds are not recomputed: call
  // RecalculateBounds() after moving vertices.
  std::vector<Vec3>& EditVertices();
  std::vector<Vec3>& EditNormals();
  std::vector<Color>& EditColors();

  // Three indices per triangle, all sub-meshes one after another.
  const std::vector<uint32_t>& Triangles() const { return triangles_; }
  // Replaces every sub-mesh by one holding these triangles.
  void SetTriangles(std::vector<uint32_t> triangles);
  // Replaces the triangles by one list per sub-mesh.
  void SetSubMeshes(const std::vector<std::vector<uint32_t>>& subMeshTriangles);
  int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  SubMesh GetSubMesh(int index) const { return subMeshes_.at(static_cast<size_t>(index)); }
  std::vector<uint32_t> SubMeshTriangles(int index) const;

  size_t VertexCount() const { return vertices_.size(); }
  size_t TriangleCount() const { return triangles_.size() / 3; }
  void Clear();

  // Smooth normals: each vertex gets the sum of the faces that use it, weighted by the angle
  // of the face at that vertex. Faces meet smoothly only where they share vertex indices.
  // They are worked out when next read (drawn, or asked for), from the vertices and triangles
  // as they are then: a mesh dented again and again between two frames pays once, one never
  // drawn (a headless run) never. Normals set or edited after the call take its place.
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& GetBounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }

  // Empty when the mesh can be drawn; otherwise what is wrong (index out of range, a vertex
  // attribute of the wrong length, a triangle list not a multiple of three).
  std::string Validate() const;

  // Changes with every edit of the vertex data or triangles.
  uint64_t Revision() const { return revision_; }

  // --- procedural primitives, centred on the origin --------------------------------------
  // A box of the given size; each face is split into subdivisions × subdivisions quads.
  static Mesh Box(Vec3 size = Vec3(1.0f), int subdivisions = 1);
  // A cylinder along y of the given height; segments around; caps close both ends.
  static Mesh Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24, bool caps = true);
  // A sphere of segments around and rings from pole to pole.
  static Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // A flat plane in x/z facing up (+y), split into subdivisionsX × subdivisionsZ quads.
  static Mesh Plane(Vec2 size = Vec2(10.0f), int subdivisionsX = 1, int subdivisionsZ = 1);
  // A ramp in a box of the given size: flat bottom, rising from the -z edge to the full
  // height at the +z edge, with a vertical back face and two triangular sides.
  static Mesh Wedge(Vec3 size = Vec3(1.0f));

  // Reads a Wavefront OBJ file. Each material of the file becomes one sub-mesh (in the order
  // the materials are first used); faces are triangulated; missing normals are computed.
  // On failure returns nothing and sets error to a text naming the path.
  static std::optional<Mesh> LoadObj(const std::string& path, std::string& error);

  // Device-side copy; for render devices only.
  GpuResource* DeviceData() const { return deviceData_.get(); }
  void SetDeviceData(std::unique_ptr<GpuResource> data) const { deviceData_ = std::move(data); }

 private:
  void Touch() { ++revision_; }
  // The normals RecalculateNormals asked for, before they are edited in place.
  void SettleNormals() {
    if (normalsStale_) ComputeNormals();
  }
  void ComputeNormals() const;

  std::vector<Vec3> vertices_;
  mutable std::vector<Vec3> normals_;
  mutable bool normalsStale_ = false;  // RecalculateNormals was called; normals_ is not yet
  std::vector<Vec2> uv_;
  std::vector<Color> colors_;
  std::vector<uint32_t> triangles_;
  std::vector<SubMesh> subMeshes_;
  Bounds bounds_;
  uint64_t revision_ = 1;
  mutable std::unique_ptr<GpuResource> deviceData_;
};

}  // namespace sk
