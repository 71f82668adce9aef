#include "vehicle/GroundDetection.h"

#include "core/B.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

SK_REGISTER_TYPE(GroundDetection);

GroundConfig* GroundDetection::GetDefaultGroundConfig() {
  if (!Instance) {
    // The scene's own one may simply not be created yet (listed after the vehicles in the
    // file); it counts, and becomes Instance in its own creation step.
    if (auto* pending = sk::GameObject::FindObjectOfType<GroundDetection>())
      if (pending->Enabled()) return pending->DefaultGroundConfig.Get();
    ::ResourcesSettings* resources = B::ResourcesSettings();
    GroundDetection* created = nullptr;
    if (resources && resources->DefaultGroundDetection) created = resources->DefaultGroundDetection.Instantiate();
    if (created) {
      sk::Log::Info("GroundDetection has been created");
    } else {
      // Without a usable template the scene still gets one (without a default surface), so
      // the wheels, which ask every step they are in the air, do not try again and again.
      sk::Log::Error(
          "[GroundDetection] ResourcesSettings.DefaultGroundDetection gives no GroundDetection; "
          "the scene has no default surface");
      sk::GameObject::Create("GroundDetection")->AddComponent<GroundDetection>();
    }
  }
  return Instance ? Instance->DefaultGroundConfig.Get() : nullptr;
}

IGroundEntity* GroundDetection::GetGroundEntity(sk::GameObject* object) {
  if (!Instance) {
    sk::Log::Error("Scene without GroundDetection");
    return nullptr;
  }
  return object ? Instance->Lookup(*object) : nullptr;
}

IGroundEntity* GroundDetection::Lookup(sk::GameObject& object) {
  auto found = GroundsDictionary.find(object.InstanceId());
  if (found != GroundsDictionary.end()) return found->second.Get();
  IGroundEntity* entity = object.GetComponent<IGroundEntity>();
  GroundsDictionary.emplace(object.InstanceId(), sk::Ref<IGroundEntity>(entity));
  return entity;
}
