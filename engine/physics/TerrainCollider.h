#pragma once
// A height-field collider built from a Terrain (the one named by TerrainData, or the Terrain on
// the same object). Static only. Edits of the terrain's heights (Terrain::MarkChanged) rebuild it.
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Ref.h"

namespace sk {

class Terrain;

class TerrainCollider : public Collider {
 public:
  TerrainCollider();
  ~TerrainCollider() override;

  Terrain* TerrainData() const;
  void SetTerrainData(Terrain* terrain);

  static void Reflect(Reflector<TerrainCollider>& r);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool forBody) override;
  Vec3 ShapeOrigin() const override;
  float Volume(const Vec3& scale) const override;
  bool CanMoveWithBody() const override { return false; }
  bool SourceChanged() const override;

 private:
  Ref<Terrain> terrain_;
  std::vector<float> heights_;  // metres, kept alive for the height field
  float minHeight_ = 0.0f, maxHeight_ = 0.0f;
  Vec3 size_{0.0f};
  uint64_t builtVersion_ = 0;
};

}  // namespace sk
