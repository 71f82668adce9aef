#pragma once
// The scene's ground detection: finds the ground entity of the object a wheel stands on (once
// per object, then from its map) and owns the scene's default surface, used wherever nothing
// else applies. A scene singleton; a scene without one gets one from the settings' template the
// first time a default surface is asked for.
#include <cstdint>
#include <unordered_map>

#include "core/Singleton.h"
#include "engine/data/AssetRef.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/IGroundEntity.h"

class GroundDetection : public Singleton<GroundDetection> {
 public:
  // The default surface.
  sk::AssetRef<GroundConfig> DefaultGroundConfig;
  // Ground entity per scene object (by the object's instance id, which is never reused); an
  // empty entry remembers an object without one. Filled on demand, never cleared.
  std::unordered_map<uint64_t, sk::Ref<IGroundEntity>> GroundsDictionary;

  // The default surface of the scene's GroundDetection (also of one that is not created yet
  // while its scene loads). A scene without one gets one built from
  // ResourcesSettings.DefaultGroundDetection ("GroundDetection has been created"). Null when no
  // surface can be had; then wheels leave their grip as authored.
  static GroundConfig* GetDefaultGroundConfig();
  // The ground entity on the object, or null. Without a GroundDetection in the scene this is
  // an error ("Scene without GroundDetection") and null; none is created here.
  static IGroundEntity* GetGroundEntity(sk::GameObject* object);

  static void Reflect(sk::Reflector<GroundDetection>& r) {
    r.Base<Singleton<GroundDetection>>();
    r.Field("DefaultGroundConfig", &GroundDetection::DefaultGroundConfig);
  }

 private:
  IGroundEntity* Lookup(sk::GameObject& object);
};
