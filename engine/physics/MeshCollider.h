#pragma once
// A triangle-mesh collider. The mesh is given as vertices (local space) and triangle indices,
// three per triangle. Static meshes collide as the exact triangles (a bounding-volume tree);
// on a body the mesh collides as its convex hull, which Convex asks for explicitly (a concave
// mesh on a body is hulled too, with a warning, since moving concave meshes are not supported).
// A convex mesh needs only its vertices: static, it collides as the exact faces of their hull.
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace sk {

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  // Replaces the mesh; indices out of range or a count that is not a multiple of 3 are refused
  // with an error (the old mesh stays).
  bool SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  bool Convex() const { return convex_; }
  void SetConvex(bool convex);

  static void Reflect(Reflector<MeshCollider>& r);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool forBody) override;
  Vec3 ShapeOrigin() const override { return Vec3(0.0f); }
  float Volume(const Vec3& scale) const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
  bool convex_ = false;
  bool warned_ = false;
};

}  // namespace sk
