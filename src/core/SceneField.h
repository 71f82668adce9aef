#pragma once
// Names a scene to load: {"SceneName": "garage"}. SceneAsset is the author's own reference to
// the scene file and is not used while the game runs.
#include <string>

#include "engine/scene/Reflect.h"

struct SceneField {
  std::string SceneAsset;
  std::string SceneName;

  operator const std::string&() const { return SceneName; }

  static void Reflect(sk::Reflector<SceneField>& r) {
    r.Field("SceneAsset", &SceneField::SceneAsset);
    r.Field("SceneName", &SceneField::SceneName);
  }
};
