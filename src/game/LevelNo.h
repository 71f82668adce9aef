#pragma once
// The level read-out of a level scene: "Level :" followed by the level number, which is the
// scene's build index.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"

class LevelNo : public sk::Component {
 public:
  sk::Ref<sk::Text> Lvl;  // the read-out
  int w = 0;              // the level number shown (set at start)

  void Start() override;

  static void Reflect(sk::Reflector<LevelNo>& r);
};
