/*
 * Writes the active scene's build index into the read-out once at start, so index 3 shows "Level
 * :3".
 */
#include "game/LevelNo.h"

#include <string>

#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

void LevelNo::Start() {
  w = sk::Engine::Get().ActiveScene().BuildIndex();
  if (Lvl) Lvl->SetText("Level :" + std::to_string(w));
}

void LevelNo::Reflect(sk::Reflector<LevelNo>& r) {
  r.Field("Lvl", &LevelNo::Lvl);
  r.Field("w", &LevelNo::w);
}

SK_REGISTER_TYPE(LevelNo);
