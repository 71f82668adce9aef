#pragma once
// Reflection of component types and data records. Every type declares its fields once, in
//   static void Reflect(sk::Reflector<T>& r) { r.template Base<Parent>(); r.Field("Health", &T::Health); }
// and registers its name in its source file with SK_REGISTER_TYPE(T). The scene loader, the
// instancer (which copies live objects) and the debug inspector all read that one list.
//
// A number field whose bad value would break the world declares the values it may take in the
// same line: r.Field("Mass", &T::Mass, sk::Positive().UpTo(1e6)). A value read from data outside
// it is a load error naming the file, object and field. The range applies to every number of the
// field: each component of a vector, each element of a list, each value of a curve.
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"

namespace sk {

using Json = nlohmann::json;
class Object;
class GameObject;

// What reading a field needs from the loader: references are resolved after every object of
// the file exists, and errors carry the file, object path and field.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Fails the whole load with a message; the context adds file, object and field.
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
  // Registers a reference ({"ref": "Body/Wheel_FL", "component": "Wheel"}) to resolve once
  // every object exists. `wanted` is the component type (null: the game object itself).
  virtual void DeferRef(const Json& value, const struct TypeInfo* wanted, std::function<void(Object*)> assign) = 0;
  // The field being read, for nested messages ("Curve[2]").
  std::string FieldPath;
};

// What writing a field needs: references are written relative to the copied tree when they
// point into it, and by live handle otherwise.
class WriteContext {
 public:
  virtual ~WriteContext() = default;
  virtual Json WriteRef(const Object* target, const struct TypeInfo* wanted) = 0;
};

// The values a number field may take: [Min, Max], or (Min, Max] when MinExclusive. Infinity
// (written "inf" in the data) is inside only a range that is open to it.
struct FieldRange {
  double Min = -std::numeric_limits<double>::infinity();
  double Max = std::numeric_limits<double>::infinity();
  bool MinExclusive = false;

  bool Contains(double value) const { return (MinExclusive ? value > Min : value >= Min) && value <= Max; }
  // The same range with an upper bound.
  FieldRange UpTo(double max) const {
    FieldRange r = *this;
    r.Max = max;
    return r;
  }
  // "0 < value <= 1e+06", for messages.
  std::string Text() const;
};
inline FieldRange Range(double min, double max) { return {min, max, false}; }
inline FieldRange AtLeast(double min) { return {min, std::numeric_limits<double>::infinity(), false}; }
inline FieldRange NonNegative() { return AtLeast(0.0); }
inline FieldRange Positive() { return {0.0, std::numeric_limits<double>::infinity(), true}; }

struct FieldInfo {
  std::string Name;
  std::optional<FieldRange> Range;  // numbers only; none: any finite number or "inf"
  std::function<void(void* object, const Json& value, ReadContext& context)> Read;
  std::function<Json(const void* object, WriteContext& context)> Write;
};

struct TypeInfo {
  std::string Name;
  const TypeInfo* Base = nullptr;
  void* (*ToBase)(void*) = nullptr;
  std::vector<FieldInfo> Fields;                          // own fields, not the base's
  std::function<std::unique_ptr<Component>()> Create;     // components only
  std::function<std::unique_ptr<Object>()> CreateObject;  // data assets and components
  // The address of the T inside an object of this type: what ReadFields and WriteFields take
  // (an Object* is not one when T has other bases before it).
  void* (*FromObject)(Object*) = nullptr;
  uint32_t Phases = 0;
  const std::type_info* CppType = nullptr;

  bool IsA(const TypeInfo& other) const;
  // Whether an object is of this C++ type or derives from it (whatever its Reflect declares).
  bool Fits(Object* object) const { return object && FromObject && FromObject(object) != nullptr; }
  // Finds a field here or in a base; `object` is adjusted to the declaring type.
  const FieldInfo* FindField(std::string_view name, void*& object) const;
  // Reads every member of `value` except those in `skip`; an unknown name is a load error.
  void ReadFields(void* object, const Json& value, ReadContext& context,
                  std::initializer_list<std::string_view> skip = {}) const;
  Json WriteFields(const void* object, WriteContext& context) const;
};

class TypeRegistry {
 public:
  template <typename T>
  static TypeInfo& InfoOf();
  template <typename T>
  static void Register(const char* name);
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(const std::type_info& type);

 private:
  static std::unordered_map<std::string, TypeInfo*>& ByName();
  static std::unordered_map<std::type_index, TypeInfo*>& ByType();
};

// ---- field serialisers ------------------------------------------------------------------

template <typename T, typename = void>
struct Serializer;  // specialised per field kind in Serializers.h and in other modules

// Checks the numbers of a value read into a field against the field's range; specialised
// per field kind in Serializers.h.
template <typename T, typename = void>
struct RangeCheck;

template <typename T>
class Reflector;

template <typename T>
concept Reflected = requires(Reflector<T>& r) {
  T::Reflect(r);
};

// Names of an enum's values, for reading them from text: specialise with a list.
template <typename E>
struct EnumNames {
  static constexpr bool Defined = false;
};

template <typename T>
class Reflector {
 public:
  explicit Reflector(TypeInfo& info) : info_(info) {}

  template <typename B>
  void Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.Base = &TypeRegistry::InfoOf<B>();
    info_.ToBase = [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); };
  }

  template <typename F>
  void Field(const char* name, F T::*member) {
    FieldInfo field;
    field.Name = name;
    field.Read = [member](void* object, const Json& value, ReadContext& context) {
      Serializer<F>::Read(value, static_cast<T*>(object)->*member, context);
    };
    field.Write = [member](const void* object, WriteContext& context) {
      return Serializer<F>::Write(static_cast<const T*>(object)->*member, context);
    };
    info_.Fields.push_back(std::move(field));
  }

  // A number field (or vector, list or curve of numbers) with the values it may take.
  template <typename F>
  void Field(const char* name, F T::*member, FieldRange range) {
    FieldInfo field;
    field.Name = name;
    field.Range = range;
    field.Read = [member, range](void* object, const Json& value, ReadContext& context) {
      F& target = static_cast<T*>(object)->*member;
      Serializer<F>::Read(value, target, context);
      RangeCheck<F>::Check(target, range, context);
    };
    field.Write = [member](const void* object, WriteContext& context) {
      return Serializer<F>::Write(static_cast<const T*>(object)->*member, context);
    };
    info_.Fields.push_back(std::move(field));
  }

 private:
  TypeInfo& info_;
};

template <typename T>
TypeInfo& TypeRegistry::InfoOf() {
  static TypeInfo* info = [] {
    auto* created = new TypeInfo();
    created->CppType = &typeid(T);
    ByType()[typeid(T)] = created;
    if constexpr (std::is_base_of_v<Object, T>)
      created->FromObject = [](Object* object) -> void* { return dynamic_cast<T*>(object); };
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      created->Create = [] { return std::unique_ptr<Component>(new T()); };
      created->CreateObject = [] { return std::unique_ptr<Object>(new T()); };
      created->Phases = PhasesOf<T>();
    } else if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      created->CreateObject = [] { return std::unique_ptr<Object>(new T()); };
    }
    if constexpr (Reflected<T>) {
      Reflector<T> reflector(*created);
      T::Reflect(reflector);
    }
    return created;
  }();
  return *info;
}

template <typename T>
void TypeRegistry::Register(const char* name) {
  TypeInfo& info = InfoOf<T>();
  info.Name = name;
  ByName()[name] = &info;
}

#define SK_REGISTER_TYPE(T) static const bool SkRegistered_##T = (::sk::TypeRegistry::Register<T>(#T), true)

}  // namespace sk

#include "engine/scene/Serializers.h"
