#pragma once
// Base of everything a Ref<T> can point to: game objects, components and data assets.
// Each object holds a slot in a process-wide table; the slot's generation changes when the
// object is destroyed, so every handle to it then tests as missing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sk {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the life of the process; never reused.
  uint64_t InstanceId() const { return id_; }
  uint32_t Slot() const { return slot_; }
  uint32_t Generation() const { return generation_; }

  // Looks up a live object by slot and generation; null when it has been destroyed.
  static Object* Lookup(uint32_t slot, uint32_t generation);
  // How many objects exist now (tests check that a failed load leaves none behind).
  static size_t LiveCount();

 private:
  uint64_t id_;
  uint32_t slot_;
  uint32_t generation_;
};

}  // namespace sk
