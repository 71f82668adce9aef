#pragma once
// Runs one moment of a component; an exception from game code becomes an error line naming
// the object, never a crash of the loop.
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"

namespace sk {

template <typename F>
void Guarded(Component* component, const char* moment, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error("[{0}] {1} failed: {2}", component->Name(), moment, e.what());
  } catch (...) {
    Log::Error("[{0}] {1} failed", component->Name(), moment);
  }
}

}  // namespace sk
