#pragma once
// The per-frame moments a component type may override; the engine only calls those.
#include <cstdint>

namespace sk {

enum Phase : uint32_t {
  PhaseUpdate = 1u << 0,
  PhaseLateUpdate = 1u << 1,
  PhaseFixedUpdate = 1u << 2,
};
constexpr int PhaseCount = 3;

}  // namespace sk
