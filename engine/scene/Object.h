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

  // Looks up a live object by slot and generation; null when it has been destroyed. Every
  // Ref reads through here, many times a frame, so it is inline.
  static Object* Lookup(uint32_t slot, uint32_t generation) {
    if (slot == 0 || slot >= slotCount_) return nullptr;
    const SlotEntry& entry = slots_[slot];
    return entry.Generation == generation ? entry.Target : nullptr;
  }
  // How many objects exist now (tests check that a failed load leaves none behind).
  static size_t LiveCount();

 private:
  struct SlotEntry {
    Object* Target = nullptr;
    uint32_t Generation = 1;
  };
  // A view of the process-wide slot table (Object.cpp owns it): its first entry and length,
  // kept up to date whenever the table grows. Slot 0 is never used: a null Ref points there.
  static inline const SlotEntry* slots_ = nullptr;
  static inline uint32_t slotCount_ = 0;
  struct SlotTable;
  static SlotTable& Table();

  uint64_t id_;
  uint32_t slot_;
  uint32_t generation_;
};

}  // namespace sk
