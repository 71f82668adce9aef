#pragma once
// One scene button of the in-scene menu: clicking Btn loads the scene named by Scene.
#include "core/SceneField.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"

struct ButtonScene {
  sk::Ref<sk::Button> Btn;
  SceneField Scene;

  static void Reflect(sk::Reflector<ButtonScene>& r) {
    r.Field("Btn", &ButtonScene::Btn);
    r.Field("Scene", &ButtonScene::Scene);
  }
};
