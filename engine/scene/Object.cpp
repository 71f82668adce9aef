#include "engine/scene/Object.h"

#include <cassert>

namespace sk {

namespace {

struct SlotEntry {
  Object* Target = nullptr;
  uint32_t Generation = 1;
};

struct ObjectTable {
  std::vector<SlotEntry> Slots{SlotEntry{}};  // slot 0 is never used: a null Ref points there
  std::vector<uint32_t> Free;
  uint64_t NextId = 1;
  size_t Live = 0;
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

}  // namespace

Object::Object() {
  auto& table = Table();
  id_ = table.NextId++;
  if (!table.Free.empty()) {
    slot_ = table.Free.back();
    table.Free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(table.Slots.size());
    table.Slots.push_back({});
  }
  table.Slots[slot_].Target = this;
  generation_ = table.Slots[slot_].Generation;
  ++table.Live;
}

Object::~Object() {
  auto& table = Table();
  auto& entry = table.Slots[slot_];
  assert(entry.Target == this);
  entry.Target = nullptr;
  ++entry.Generation;
  table.Free.push_back(slot_);
  --table.Live;
}

size_t Object::LiveCount() { return Table().Live; }

Object* Object::Lookup(uint32_t slot, uint32_t generation) {
  auto& table = Table();
  if (slot == 0 || slot >= table.Slots.size()) return nullptr;
  const auto& entry = table.Slots[slot];
  return entry.Generation == generation ? entry.Target : nullptr;
}

}  // namespace sk
