#include "engine/scene/Object.h"

#include <cassert>

namespace sk {

struct Object::SlotTable {
  std::vector<SlotEntry> Slots{SlotEntry{}};  // slot 0 is never used: a null Ref points there
  std::vector<uint32_t> Free;
  uint64_t NextId = 1;
  size_t Live = 0;
};

// Never destroyed: objects held by other statics may still leave after the end of main.
Object::SlotTable& Object::Table() {
  static SlotTable* table = new SlotTable();
  return *table;
}

Object::Object() {
  auto& table = Table();
  id_ = table.NextId++;
  if (!table.Free.empty()) {
    slot_ = table.Free.back();
    table.Free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(table.Slots.size());
    table.Slots.push_back({});
    slots_ = table.Slots.data();
    slotCount_ = static_cast<uint32_t>(table.Slots.size());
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

}  // namespace sk
