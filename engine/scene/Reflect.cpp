/*
 * Moves field values between live objects and JSON by walking a type's field list and then those
 * of its bases, shifting the object's address to the matching part at each step up. Reading starts
 * from the members present in the JSON and looks each one up; writing starts from the declared
 * fields. A registry maps names and C++ types to the shared descriptions, and a curve travels as a
 * list of keys. Bad data goes to the context's Fail, which does not return, so code after such a
 * check can rely on it.
 */
#include "engine/scene/Reflect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sk {

const char* JsonKindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a whole number";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

std::string NumberText(double value) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (std::isnan(value)) return "nan";
  return fmt::format("{}", value);  // shortest form: 0, 0.25, 1e+39
}

// An open side is left out: Range(0, 1) gives "0 <= value <= 1", AtLeast(2) gives "2 <= value",
// and a range without bounds gives just "value".
std::string FieldRange::Text() const {
  std::string text;
  if (!std::isinf(Min)) text = NumberText(Min) + (MinExclusive ? " < " : " <= ");
  text += "value";
  if (!std::isinf(Max)) text += " <= " + NumberText(Max);
  return text;
}

// Comparing addresses is enough because InfoOf creates a single TypeInfo per type.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->Base)
    if (t == &other) return true;
  return false;
}

// The derived type is searched first, so its field hides a base field of the same name. When
// nothing matches, `object` is left at the root base's address, so callers pass a copy.
const FieldInfo* TypeInfo::FindField(std::string_view name, void*& object) const {
  for (const TypeInfo* t = this; t; t = t->Base) {
    for (const auto& field : t->Fields)
      if (field.Name == name) return &field;
    if (t->Base && object) object = t->ToBase(object);
  }
  return nullptr;
}

void TypeInfo::ReadFields(void* object, const Json& value, ReadContext& context,
                          std::initializer_list<std::string_view> skip) const {
  // The path is extended in place and cut back after each field: no allocation per field.
  const size_t baseLength = context.FieldPath.size();
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
    // A fresh copy for each key, since FindField moves it to the base that declares the field.
    void* target = object;
    const FieldInfo* field = FindField(key, target);
    // Drops the previous key: under "Body", the path "Body.Mass" shrinks to "Body" before it grows
    // to "Body.Drag".
    context.FieldPath.resize(baseLength);
    if (baseLength > 0) context.FieldPath += '.';
    context.FieldPath += key;
    if (!field) context.Fail("unknown field of " + (Name.empty() ? std::string("record") : Name));
    try {
      field->Read(target, it.value(), context);
    } catch (const Json::exception& e) {
      context.Fail(e.what());  // a value the field's reader did not expect: a load error, not a crash
    }
  }
  context.FieldPath.resize(baseLength);
}

Json TypeInfo::WriteFields(const void* object, WriteContext& context) const {
  Json result = Json::object();
  // Base fields first, in declaration order.
  std::vector<std::pair<const TypeInfo*, const void*>> chain;
  void* current = const_cast<void*>(object);
  for (const TypeInfo* t = this; t; t = t->Base) {
    chain.push_back({t, current});
    if (t->Base) current = t->ToBase(current);
  }
  // Derived fields are written last, so on a shared name their value replaces the base's, the same
  // field FindField would pick.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& field : it->first->Fields) result[field.Name] = field.Write(it->second, context);
  return result;
}

// Built on first use, so SK_REGISTER_TYPE initialisers in other source files may run before this
// file's statics.
std::unordered_map<std::string, TypeInfo*>& TypeRegistry::ByName() {
  static std::unordered_map<std::string, TypeInfo*> map;
  return map;
}

std::unordered_map<std::type_index, TypeInfo*>& TypeRegistry::ByType() {
  static std::unordered_map<std::type_index, TypeInfo*> map;
  return map;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto it = ByName().find(std::string(name));
  return it == ByName().end() ? nullptr : it->second;
}

// Covers types that went through InfoOf without being registered, such as a reflected base; their
// Name is empty.
const TypeInfo* TypeRegistry::Find(const std::type_info& type) {
  auto it = ByType().find(type);
  return it == ByType().end() ? nullptr : it->second;
}

// Takes a bare list or an object with a "keys" member. `out` is assigned after the last key has
// passed, so a failed read leaves it as it was.
void Serializer<AnimationCurve>::Read(const Json& v, AnimationCurve& out, ReadContext& c) {
  const Json* keys = &v;
  if (v.is_object() && v.contains("keys")) keys = &v["keys"];
  if (!keys->is_array()) c.Fail(std::string("expected a curve (a list of keys), got ") + JsonKindName(v));
  if (keys->size() > MaxCurveKeys)
    c.Fail("a curve of " + std::to_string(keys->size()) + " keys has more than " + std::to_string(MaxCurveKeys));
  std::vector<Keyframe> frames;
  frames.reserve(keys->size());
  for (const auto& key : *keys) {
    // Tangents left out stay 0: [0.5, 1] becomes {0.5, 1, 0, 0}.
    float values[4] = {0, 0, 0, 0};
    if (!key.is_array() || (key.size() != 2 && key.size() != 4))
      c.Fail("a curve key is [time, value] or [time, value, inTangent, outTangent]");
    for (size_t i = 0; i < key.size(); ++i) {
      if (key[i].is_number()) {
        values[i] = ReadFloatNumber(key[i], c);
      } else if (i >= 2 && key[i].is_string() && (key[i] == "inf" || key[i] == "-inf")) {
        // Only a tangent may be infinite: it makes its span a step.
        values[i] = key[i] == "inf" ? INFINITY : -INFINITY;
      } else {
        c.Fail(std::string("expected a number in a curve key, got ") + JsonKindName(key[i]));
      }
    }
    frames.push_back({values[0], values[1], values[2], values[3]});
  }
  out = AnimationCurve(std::move(frames));
}

// Writes four values per key, even when two were read. Tangents go through the float serializer
// because they may be infinite, which a JSON number cannot express.
Json Serializer<AnimationCurve>::Write(const AnimationCurve& v, WriteContext& c) {
  Json keys = Json::array();
  for (const auto& key : v.Keys())
    keys.push_back(Json::array({key.Time, key.Value, Serializer<float>::Write(key.InTangent, c),
                                Serializer<float>::Write(key.OutTangent, c)}));
  return keys;
}

}  // namespace sk
