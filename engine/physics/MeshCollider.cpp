#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"

namespace sk {

SK_REGISTER_TYPE(MeshCollider);

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
  r.Base<Collider>();
  r.Field("Convex", &MeshCollider::convex_);
  r.Field("Vertices", &MeshCollider::vertices_);
  r.Field("Indices", &MeshCollider::indices_);
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  if (indices.size() % 3 != 0) {
    Log::Error("[{0}] MeshCollider: {1} indices do not make whole triangles", Name(), indices.size());
    return false;
  }
  for (uint32_t index : indices)
    if (index >= vertices.size()) {
      Log::Error("[{0}] MeshCollider: index {1} is past the {2} vertices", Name(), index, vertices.size());
      return false;
    }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // The tree is rebuilt with the shape; the old one lives until the shape that uses it goes.
  MarkShapeDirty();
  return true;
}

void MeshCollider::SetConvex(bool convex) {
  if (convex_ == convex) return;
  convex_ = convex;
  MarkShapeDirty();
}

namespace {

// Bullet's view of the triangles: its own copy of the data, and the tree built over it once.
struct TriangleData {
  std::vector<btScalar> positions;
  std::vector<int> indices;
  btTriangleIndexVertexArray triangles;
  std::unique_ptr<btBvhTriangleMeshShape> tree;
};

// Keeps the data a shape points into alive for as long as the shape.
template <typename Base>
struct Owning : Base {
  template <typename... Args>
  explicit Owning(std::shared_ptr<void> keep, Args&&... args)
      : Base(std::forward<Args>(args)...), keep_(std::move(keep)) {}
  std::shared_ptr<void> keep_;
};

// Exact triangles, for static geometry: one tree over the unscaled mesh, scaled by a wrapper.
std::unique_ptr<btCollisionShape> TriangleTree(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                               const Vec3& scale) {
  auto data = std::make_shared<TriangleData>();
  data->positions.reserve(vertices.size() * 3);
  for (const Vec3& v : vertices) {
    data->positions.push_back(v.x);
    data->positions.push_back(v.y);
    data->positions.push_back(v.z);
  }
  data->indices = indices;
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(data->positions.data());
  part.m_vertexStride = 3 * sizeof(btScalar);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = sizeof(btScalar) == 8 ? PHY_DOUBLE : PHY_FLOAT;
  data->triangles.addIndexedMesh(part, PHY_INTEGER);
  data->tree = std::make_unique<btBvhTriangleMeshShape>(&data->triangles, true, true);
  btBvhTriangleMeshShape* tree = data->tree.get();
  return std::make_unique<Owning<btScaledBvhTriangleMeshShape>>(std::shared_ptr<void>(data), tree, bullet::ToBt(scale));
}

// The surface of the points' convex hull as triangles (each face a fan); empty when the points
// span no volume.
void HullTriangles(const std::vector<Vec3>& points, std::vector<Vec3>& vertices, std::vector<int>& indices) {
  btConvexHullComputer hull;
  hull.compute(&points[0].x, static_cast<int>(sizeof(Vec3)), static_cast<int>(points.size()), 0, 0);
  for (int i = 0; i < hull.vertices.size(); ++i) vertices.push_back(bullet::ToVec3(hull.vertices[i]));
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
    int previous = edge->getSourceVertex();
    for (edge = edge->getNextEdgeOfFace(); edge != first; edge = edge->getNextEdgeOfFace()) {
      const int next = edge->getSourceVertex();
      indices.insert(indices.end(), {first->getSourceVertex(), previous, next});
      previous = next;
    }
  }
}

}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vec3& scale, bool forBody) {
  if (vertices_.empty()) return nullptr;
  if (forBody) {
    // A hull needs only the points: a convex mesh may be given without triangles.
    if (!convex_ && !warned_) {
      Log::Warning("[{0}] MeshCollider on a Rigidbody collides as its convex hull (set Convex)", Name());
      warned_ = true;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vec3& v : vertices_) hull->addPoint(bullet::ToBt(v * scale), false);
    hull->recalcLocalAabb();
    if (vertices_.size() > 64) {
      // Thin out big meshes: a hull of a few dozen points collides as well and much faster.
      btShapeHull reducer(hull.get());
      reducer.buildHull(hull->getMargin());
      auto reduced = std::make_unique<btConvexHullShape>();
      for (int i = 0; i < reducer.numVertices(); ++i) reduced->addPoint(reducer.getVertexPointer()[i], false);
      reduced->recalcLocalAabb();
      hull = std::move(reduced);
    }
    hull->setMargin(0.01f);
    return hull;
  }
  if (convex_) {
    // Static and convex (a ramp, a kerb): the hull's own faces as exact triangles, so wheels'
    // rays and bodies meet its surface to the millimetre, as they meet any static mesh. (Bullet's
    // general convex tests would let a large hull's faces slip by a tolerance that grows with
    // its size.)
    std::vector<Vec3> points;
    std::vector<int> triangles;
    HullTriangles(vertices_, points, triangles);
    if (triangles.empty()) {
      Log::Error("[{0}] MeshCollider: the {1} points span no volume; no shape", Name(), vertices_.size());
      return nullptr;
    }
    return TriangleTree(points, triangles, scale);
  }
  if (indices_.size() < 3) return nullptr;
  const bool valid = indices_.size() % 3 == 0 &&
                     std::all_of(indices_.begin(), indices_.end(), [this](uint32_t i) { return i < vertices_.size(); });
  if (!valid) {
    Log::Error("[{0}] MeshCollider: the triangle indices do not fit the vertices; no shape", Name());
    return nullptr;
  }
  return TriangleTree(vertices_, std::vector<int>(indices_.begin(), indices_.end()), scale);
}

float MeshCollider::Volume(const Vec3& scale) const {
  if (vertices_.empty()) return 0.0f;
  Vec3 lo(INFINITY), hi(-INFINITY);
  for (const Vec3& v : vertices_) {
    lo = glm::min(lo, v * scale);
    hi = glm::max(hi, v * scale);
  }
  const Vec3 size = hi - lo;
  return size.x * size.y * size.z;
}

}  // namespace sk
