#pragma once
// The moments a component type may override that the engine calls only on the types that do:
// the per-frame ones (the first PhaseCount, each with its list of live components) and the
// collision and trigger reports.
#include <cstdint>

namespace sk {

enum Phase : uint32_t {
  PhaseUpdate = 1u << 0,
  PhaseLateUpdate = 1u << 1,
  PhaseFixedUpdate = 1u << 2,
  PhaseCollisionEnter = 1u << 3,
  PhaseCollisionStay = 1u << 4,
  PhaseCollisionExit = 1u << 5,
  PhaseTriggerEnter = 1u << 6,
  PhaseTriggerExit = 1u << 7,
};
constexpr int PhaseCount = 3;

}  // namespace sk
