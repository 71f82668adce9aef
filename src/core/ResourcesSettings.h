#pragma once
// Object templates that the level set-up and the ground detection build, part of the
// "Settings" asset. Each names a template file ({"template": "templates/..."}); an entry left
// null is empty and builds nothing.
#include "engine/data/DataAsset.h"
#include "engine/data/TemplateRef.h"
#include "engine/scene/Reflect.h"

class GroundDetection;

class ResourcesSettings : public sk::DataAsset {
 public:
  // The player rig (input, camera, dashboard) on desktop and console.
  sk::TemplateRef<> PlayerControllerTemplate;
  // The player rig on mobile devices.
  sk::TemplateRef<> PlayerControllerTemplate_ForMobile;
  // Built when a scene has no ground detection of its own; its root carries the GroundDetection.
  sk::TemplateRef<GroundDetection> DefaultGroundDetection;

  static void Reflect(sk::Reflector<ResourcesSettings>& r) {
    r.Base<sk::DataAsset>();
    r.Field("PlayerControllerTemplate", &ResourcesSettings::PlayerControllerTemplate);
    r.Field("PlayerControllerTemplate_ForMobile", &ResourcesSettings::PlayerControllerTemplate_ForMobile);
    r.Field("DefaultGroundDetection", &ResourcesSettings::DefaultGroundDetection);
  }
};
