/*
 * Polls the Escape key each frame and requests engine shutdown while it is down.
 */
#include "scenery/ExitDemo.h"

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

void ExitDemo::Update() {
  if (sk::Input::GetKey(sk::KeyCode::Escape)) sk::Engine::Get().RequestQuit();
}

void ExitDemo::Reflect(sk::Reflector<ExitDemo>&) {}

SK_REGISTER_TYPE(ExitDemo);
