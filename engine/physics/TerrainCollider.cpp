/*
 * Builds a Bullet height field from a Terrain's heights and tells when that shape no longer
 * matches its source. CreateShape copies the scaled heights into a member buffer and stores the
 * version, size and height range it used. SourceChanged compares the version and size with the
 * terrain's current ones, and ShapeOrigin derives the shape's centre from the size and range, so
 * its answer fits the last successful build.
 */
#include "engine/physics/TerrainCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Terrain.h"

namespace sk {

SK_REGISTER_TYPE(TerrainCollider);

void TerrainCollider::Reflect(Reflector<TerrainCollider>& r) {
  r.Base<Collider>();
  r.Field("TerrainData", &TerrainCollider::terrain_);
}

TerrainCollider::TerrainCollider() = default;
TerrainCollider::~TerrainCollider() = default;

Terrain* TerrainCollider::TerrainData() const {
  if (Terrain* t = terrain_.Get()) return t;
  return GetComponent<Terrain>();
}

void TerrainCollider::SetTerrainData(Terrain* terrain) {
  terrain_ = terrain;
  MarkShapeDirty();
}

bool TerrainCollider::SourceChanged() const {
  const Terrain* t = TerrainData();
  // With no terrain, a rebuild is due only if the last build had used one.
  if (!t) return builtVersion_ != 0;
  return t->Version() != builtVersion_ || t->Size != size_;
}

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(const Vec3& scale, bool) {
  Terrain* t = TerrainData();
  builtVersion_ = t ? t->Version() : 0;
  if (!t) {
    Log::Error("[{0}] TerrainCollider without a Terrain", Name());
    return nullptr;
  }
  const int n = t->HeightmapResolution;
  if (n < 2 || t->Heights.size() != static_cast<size_t>(n) * n) {
    Log::Error("[{0}] TerrainCollider: the terrain has {1} heights for a resolution of {2}", Name(), t->Heights.size(),
               n);
    return nullptr;
  }
  size_ = t->Size;
  // The vertical scale is baked into the heights here, so the shape's own y scaling below stays 1.
  const Vec3 size = t->Size * glm::abs(scale);
  heights_.resize(t->Heights.size());
  for (size_t i = 0; i < heights_.size(); ++i) heights_[i] = t->Heights[i] * size.y;
  minHeight_ = *std::min_element(heights_.begin(), heights_.end());
  maxHeight_ = *std::max_element(heights_.begin(), heights_.end());
  // A flat terrain would give a box of no height, so the range is widened to a millimetre.
  if (maxHeight_ - minHeight_ < 1e-3f) maxHeight_ = minHeight_ + 1e-3f;
  auto shape = std::make_unique<btHeightfieldTerrainShape>(n, n, heights_.data(), minHeight_, maxHeight_, 1, false);
  // n samples span n - 1 cells: 101 samples over a scaled width of 100 give a spacing of 1.
  shape->setLocalScaling(btVector3(size.x / (n - 1), 1.0f, size.z / (n - 1)));
  shape->setMargin(0.0f);
  return shape;
}

Vec3 TerrainCollider::ShapeOrigin() const {
  // Bullet centres the height field on its box; the terrain's origin is its corner.
  const Vec3 scale = GetTransform().LossyScale();
  const Vec3 size = size_;
  const float middle = (minHeight_ + maxHeight_) * 0.5f;
  // size_ is unscaled but the height range is scaled, so only the middle is divided by the scale:
  // heights of 0 to 20 at scale 2 give 10 / 2 = 5.
  return Vec3(size.x * 0.5f, scale.y != 0.0f ? middle / std::abs(scale.y) : middle, size.z * 0.5f);
}

float TerrainCollider::Volume(const Vec3&) const { return 0.0f; }

}  // namespace sk
