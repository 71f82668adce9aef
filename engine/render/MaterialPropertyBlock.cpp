/*
 * Stores property overrides as two small unsorted lists of id and value pairs, one for colours and
 * one for floats. Setters go through Put and getters through Find, both linear searches, and names
 * are turned into ids first, so setting by name or by id reaches the same entry.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include "engine/render/device/Shader.h"

namespace sk {

namespace {

// Overwrites an existing entry instead of appending, which keeps each id at most once per list.
template <typename T>
void Put(std::vector<std::pair<int, T>>& list, int id, T value) {
  for (auto& entry : list)
    if (entry.first == id) {
      entry.second = value;
      return;
    }
  list.emplace_back(id, value);
}

// The pointer refers into the list, so it is good only until the list next changes; callers copy
// the value at once.
template <typename T>
const T* Find(const std::vector<std::pair<int, T>>& list, int id) {
  for (const auto& entry : list)
    if (entry.first == id) return &entry.second;
  return nullptr;
}

}  // namespace

void MaterialPropertyBlock::SetColor(int propertyId, Color value) { Put(colors_, propertyId, value); }
void MaterialPropertyBlock::SetColor(std::string_view name, Color value) {
  Put(colors_, Shader::PropertyToID(name), value);
}
void MaterialPropertyBlock::SetFloat(int propertyId, float value) { Put(floats_, propertyId, value); }
void MaterialPropertyBlock::SetFloat(std::string_view name, float value) {
  Put(floats_, Shader::PropertyToID(name), value);
}

bool MaterialPropertyBlock::TryGetColor(int propertyId, Color& value) const {
  const Color* found = Find(colors_, propertyId);
  if (found) value = *found;
  return found != nullptr;
}

bool MaterialPropertyBlock::TryGetFloat(int propertyId, float& value) const {
  const float* found = Find(floats_, propertyId);
  if (found) value = *found;
  return found != nullptr;
}

Color MaterialPropertyBlock::GetColor(int propertyId, Color fallback) const {
  // fallback is a by-value copy that is overwritten only when an override exists, so the result
  // can be ignored.
  TryGetColor(propertyId, fallback);
  return fallback;
}

float MaterialPropertyBlock::GetFloat(int propertyId, float fallback) const {
  TryGetFloat(propertyId, fallback);
  return fallback;
}

void MaterialPropertyBlock::Clear() {
  colors_.clear();
  floats_.clear();
}

}  // namespace sk
