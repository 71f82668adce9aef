#pragma once
// The ground entity of an object made of one surface (a road, a bridge): the same surface
// wherever it is hit.
#include "engine/data/AssetRef.h"
#include "engine/scene/Reflect.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/IGroundEntity.h"

class ObjectGroundEntity : public IGroundEntity {
 public:
  sk::AssetRef<::GroundConfig> GroundConfig;

  // GroundConfig, whatever the position.
  ::GroundConfig* GetGroundConfig(const sk::Vec3& position) override;

  static void Reflect(sk::Reflector<ObjectGroundEntity>& r) {
    r.Base<IGroundEntity>();
    r.Field("GroundConfig", &ObjectGroundEntity::GroundConfig);
  }
};
