/*
 * Converts between JSON values and C++ fields, with a Serializer specialisation chosen at compile
 * time by the field's type. Lists, optionals and records call the reader or writer of what they
 * hold, so nested data is walked recursively. A bad value goes to ReadContext::Fail, and the
 * readers rely on that call not returning, since the lines after it assume the check passed.
 * References are queued during reading and filled in later by address. RangeCheck is a separate
 * set of specialisations that tests values against a field's declared range.
 */
#pragma once
// How each kind of field is read from and written to the data files.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Types.h"
#include "engine/core/VecMath.h"
#include "engine/scene/Reflect.h"

namespace sk {

const char* JsonKindName(const Json& value);

// A number as the data writes it ("inf" for an infinity).
std::string NumberText(double value);

// A JSON number as a float: one beyond float's range (1e39) is an error, not an infinity.
inline float ReadFloatNumber(const Json& v, ReadContext& c) {
  // Read as a double first so that the size can be tested before narrowing; the negated comparison
  // also rejects NaN, which compares false with everything.
  const double value = v.get<double>();
  if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
    c.Fail(v.dump() + " is out of range for a number of this game (write \"inf\" for no limit)");
  return static_cast<float>(value);
}

template <>
struct Serializer<bool> {
  static void Read(const Json& v, bool& out, ReadContext& c) {
    if (!v.is_boolean()) c.Fail(std::string("expected true or false, got ") + JsonKindName(v));
    out = v.get<bool>();
  }
  static Json Write(bool v, WriteContext&) { return v; }
};

template <typename T>
struct Serializer<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& v, T& out, ReadContext& c) {
    using Limits = std::numeric_limits<T>;
    // Tested first because is_number_integer is also true for unsigned values, and get<int64_t>
    // would turn 18446744073709551615 into -1. The range is tested before narrowing to T: for a
    // uint8_t, 300 fails here against 255 and -1 fails in the next branch.
    if (v.is_number_unsigned()) {
      const uint64_t value = v.get<uint64_t>();
      if (value > static_cast<uint64_t>(Limits::max())) OutOfRange(std::to_string(value), c);
      out = static_cast<T>(value);
    } else if (v.is_number_integer()) {
      const int64_t value = v.get<int64_t>();
      if ((Limits::is_signed && value < static_cast<int64_t>(Limits::min())) || (!Limits::is_signed && value < 0) ||
          (value > 0 && static_cast<uint64_t>(value) > static_cast<uint64_t>(Limits::max())))
        OutOfRange(std::to_string(value), c);
      out = static_cast<T>(value);
    } else if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>()) {
      // A number written with a point or exponent is accepted when whole: 1e3 gives 1000, while
      // 2.5 fails the floor test and ends in the error below.
      const double value = v.get<double>();
      if (value < static_cast<double>(Limits::min()) || value > static_cast<double>(Limits::max()))
        OutOfRange(v.dump(), c);
      out = static_cast<T>(value);
    } else {
      c.Fail(std::string("expected a whole number, got ") + JsonKindName(v));
    }
  }
  static void OutOfRange(const std::string& text, ReadContext& c) {
    c.Fail(text + " is out of range (" + std::to_string(+std::numeric_limits<T>::min()) + ".." +
           std::to_string(+std::numeric_limits<T>::max()) + ")");
  }
  static Json Write(T v, WriteContext&) { return v; }
};

template <typename T>
struct Serializer<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& v, T& out, ReadContext& c) {
    if (v.is_number()) {
      if constexpr (std::is_same_v<T, float>)
        out = ReadFloatNumber(v, c);
      else
        out = v.get<T>();
    } else if (v.is_string() && (v.get<std::string>() == "inf" || v.get<std::string>() == "-inf")) {
      out = v.get<std::string>() == "inf" ? INFINITY : -INFINITY;  // JSON has no infinity
    } else {
      c.Fail(std::string("expected a number, got ") + JsonKindName(v));
    }
  }
  static Json Write(T v, WriteContext&) {
    // Infinities go out as the texts Read accepts, because the JSON library would print them as
    // null.
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
  }
};

template <>
struct Serializer<std::string> {
  static void Read(const Json& v, std::string& out, ReadContext& c) {
    if (!v.is_string()) c.Fail(std::string("expected a text, got ") + JsonKindName(v));
    out = v.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

// Enums read as their number, or as a name when EnumNames<E> lists them.
template <typename E>
struct Serializer<E, std::enable_if_t<std::is_enum_v<E>>> {
  // With listed names, a number or text must match an entry; without them, an integer is simply
  // cast and a text is an error.
  static void Read(const Json& v, E& out, ReadContext& c) {
    if (v.is_number_integer()) {
      // A number must be one of the listed values: anything else is no value of the type.
      if constexpr (EnumNames<E>::Defined) {
        const int64_t number = v.get<int64_t>();
        for (const auto& named : EnumNames<E>::Names)
          if (static_cast<int64_t>(named.second) == number) {
            out = named.second;
            return;
          }
        c.Fail(v.dump() + " is no value of this enumeration");
      } else {
        out = static_cast<E>(v.get<int>());
        return;
      }
    }
    if constexpr (EnumNames<E>::Defined) {
      if (v.is_string()) {
        const auto& names = EnumNames<E>::Names;
        for (size_t i = 0; i < std::size(names); ++i)
          if (v.get<std::string>() == names[i].first) {
            out = names[i].second;
            return;
          }
        c.Fail("unknown value \"" + v.get<std::string>() + "\"");
      }
    }
    c.Fail(std::string("expected an enumeration value, got ") + JsonKindName(v));
  }
  // Writes the number even if the file gave a name; Read takes both.
  static Json Write(E v, WriteContext&) { return static_cast<int>(v); }
};

// Vectors and colours: arrays of numbers. A colour may leave out alpha (1).
template <int N>
inline void ReadFloats(const Json& v, float* out, ReadContext& c, int minimum = N) {
  // Entries that are not given keep what out already holds, so a caller passing a smaller minimum
  // must set defaults first. out must point at N floats in a row. The text "inf" is refused here,
  // unlike in a single number field.
  if (!v.is_array() || static_cast<int>(v.size()) < minimum || static_cast<int>(v.size()) > N)
    c.Fail("expected an array of " + std::to_string(N) + " numbers, got " + JsonKindName(v));
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) c.Fail(std::string("expected a number in the array, got ") + JsonKindName(v[i]));
    out[i] = ReadFloatNumber(v[i], c);
  }
}

template <>
struct Serializer<Vec2> {
  static void Read(const Json& v, Vec2& out, ReadContext& c) { ReadFloats<2>(v, &out.x, c); }
  static Json Write(const Vec2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct Serializer<Vec3> {
  static void Read(const Json& v, Vec3& out, ReadContext& c) { ReadFloats<3>(v, &out.x, c); }
  static Json Write(const Vec3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Serializer<Vec4> {
  static void Read(const Json& v, Vec4& out, ReadContext& c) {
    // Stays in place when only three numbers follow: [1, 0, 0] gives (1, 0, 0, 1).
    out.w = 1.0f;
    ReadFloats<4>(v, &out.x, c, 3);
  }
  static Json Write(const Vec4& v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations: Euler degrees [x, y, z], or a quaternion {"x":..,"y":..,"z":..,"w":..}.
template <>
struct Serializer<Quat> {
  static void Read(const Json& v, Quat& out, ReadContext& c) {
    if (v.is_object()) {
      // Starts as the identity, so keys left out keep its values: {"y": 1} gives (0, 1, 0, 1),
      // which has length 1.414 and is scaled to about (0, 0.707, 0, 0.707), a quarter turn about
      // y.
      float parts[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
      for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        const int index = key == "x" ? 0 : key == "y" ? 1 : key == "z" ? 2 : key == "w" ? 3 : -1;
        if (index < 0) c.Fail("a quaternion has x, y, z and w, not \"" + key + "\"");
        if (!it->is_number()) c.Fail(std::string("expected a number for ") + key + ", got " + JsonKindName(*it));
        parts[index] = ReadFloatNumber(*it, c);
      }
      // The constructor takes w first, unlike the order of parts.
      Quat q(parts[3], parts[0], parts[1], parts[2]);
      const float length = glm::length(q);
      // The negated test also catches NaN, and isfinite catches a length that overflowed: the
      // square of 1e30 already exceeds a float.
      if (!(length > 1e-6f) || !std::isfinite(length)) c.Fail("a quaternion of length zero is no rotation");
      out = q / length;
      return;
    }
    Vec3 euler;
    ReadFloats<3>(v, &euler.x, c);
    out = VecMath::Euler(euler);
  }
  // Rotations read as Euler degrees are written in the quaternion form too.
  static Json Write(const Quat& q, WriteContext&) { return Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}; }
};

// Longest list a field may hold: a terrain's heights at 1025 x 1025 fit.
inline constexpr size_t MaxListLength = size_t{1} << 20;

template <typename T>
struct Serializer<std::vector<T>> {
  static void Read(const Json& v, std::vector<T>& out, ReadContext& c) {
    if (!v.is_array()) c.Fail(std::string("expected an array, got ") + JsonKindName(v));
    if (v.size() > MaxListLength)
      c.Fail("a list of " + std::to_string(v.size()) + " entries is longer than the " + std::to_string(MaxListLength) +
             " a field may hold");
    // Clearing first gives each element a fresh start, so a partly given record can't inherit
    // values from an old entry. The full size is set before any element is read because a Ref
    // inside hands out its address for later; growing the list step by step would move it.
    out.clear();
    out.resize(v.size());
    const size_t baseLength = c.FieldPath.size();
    for (size_t i = 0; i < v.size(); ++i) {
      // Cuts off the previous index, and anything left behind it, before adding the next:
      // Heights[0] becomes Heights[1], and nested lists give paths such as Grid[2][5].
      c.FieldPath.resize(baseLength);
      c.FieldPath += '[';
      c.FieldPath += std::to_string(i);
      c.FieldPath += ']';
      // std::vector<bool> packs its bits, so out[i] can't bind to a bool&; the value goes through
      // a local.
      if constexpr (std::is_same_v<T, bool>) {
        bool value = false;
        Serializer<bool>::Read(v[i], value, c);
        out[i] = value;
      } else {
        Serializer<T>::Read(v[i], out[i], c);
      }
    }
    c.FieldPath.resize(baseLength);
  }
  static Json Write(const std::vector<T>& v, WriteContext& c) {
    Json result = Json::array();
    for (const auto& item : v) result.push_back(Serializer<T>::Write(item, c));
    return result;
  }
};

template <typename T>
struct Serializer<std::optional<T>> {
  static void Read(const Json& v, std::optional<T>& out, ReadContext& c) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    // Read in place: a reference inside is filled in later through its address.
    out.emplace();
    Serializer<T>::Read(v, *out, c);
  }
  static Json Write(const std::optional<T>& v, WriteContext& c) {
    return v ? Serializer<T>::Write(*v, c) : Json(nullptr);
  }
};

// Curves: a list of keys [time, value] or [time, value, inTangent, outTangent]. Times and values
// are finite numbers; a tangent may be "inf" or "-inf" (a step).
inline constexpr size_t MaxCurveKeys = 4096;
template <>
struct Serializer<AnimationCurve> {
  static void Read(const Json& v, AnimationCurve& out, ReadContext& c);
  static Json Write(const AnimationCurve& v, WriteContext& c);
};

// Records with their own Reflect: a JSON object of their fields.
template <typename T>
struct Serializer<T, std::enable_if_t<Reflected<T> && !std::is_base_of_v<Object, T>>> {
  // This specialisation leaves out types derived from Object: a field points at those through
  // Ref<T>, as a path, instead of holding their fields in place.
  static void Read(const Json& v, T& out, ReadContext& c) {
    if (!v.is_object()) c.Fail(std::string("expected an object, got ") + JsonKindName(v));
    TypeRegistry::InfoOf<T>().ReadFields(&out, v, c);
  }
  static Json Write(const T& v, WriteContext& c) { return TypeRegistry::InfoOf<T>().WriteFields(&v, c); }
};

// References to objects of the scene: {"ref": "path"} with an optional "component".
template <typename T>
struct Serializer<Ref<T>> {
  static void Read(const Json& v, Ref<T>& out, ReadContext& c) {
    // Cleared at once, so the reference is null until the deferred step fills it, and stays null
    // for a JSON null.
    out = nullptr;
    if (v.is_null()) return;
    if (!v.is_object()) c.Fail(std::string("expected a reference {\"ref\": path}, got ") + JsonKindName(v));
    const TypeInfo* wanted = nullptr;
    if constexpr (!std::is_same_v<T, GameObject>) wanted = &TypeRegistry::InfoOf<T>();
    // The callback keeps this address: the field must neither move nor be freed before the
    // deferred references are resolved. An object of another type fails the dynamic_cast and
    // leaves the reference null.
    Ref<T>* target = &out;
    c.DeferRef(v, wanted, [target](Object* object) { *target = Ref<T>(dynamic_cast<T*>(object)); });
  }
  static Json Write(const Ref<T>& v, WriteContext& c) {
    const TypeInfo* wanted = nullptr;
    if constexpr (!std::is_same_v<T, GameObject>) wanted = &TypeRegistry::InfoOf<T>();
    return c.WriteRef(v.Get(), wanted);
  }
};

// ---- range checks of fields that declare a range ----------------------------------------

template <typename T>
struct RangeCheck<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Check(T value, const FieldRange& range, ReadContext& c) {
    if (!range.Contains(static_cast<double>(value)))
      c.Fail(NumberText(static_cast<double>(value)) + " is outside the field's range " + range.Text());
  }
};

template <typename T>
struct RangeCheck<T, std::enable_if_t<std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>>> {
  static void Check(const T& value, const FieldRange& range, ReadContext& c) {
    // Every component must lie in the same range: with 0 to 1e5, (100, -1, 100) fails on y.
    for (int i = 0; i < T::length(); ++i) RangeCheck<float>::Check(value[i], range, c);
  }
};

template <typename T>
struct RangeCheck<std::vector<T>> {
  static void Check(const std::vector<T>& values, const FieldRange& range, ReadContext& c) {
    const size_t baseLength = c.FieldPath.size();
    for (size_t i = 0; i < values.size(); ++i) {
      // Same path handling as in the list reader, so FieldPath names the entry under test.
      c.FieldPath.resize(baseLength);
      c.FieldPath += '[' + std::to_string(i) + ']';
      RangeCheck<T>::Check(values[i], range, c);
    }
    c.FieldPath.resize(baseLength);
  }
};

template <typename T>
struct RangeCheck<std::optional<T>> {
  static void Check(const std::optional<T>& value, const FieldRange& range, ReadContext& c) {
    // An empty optional has nothing to test and passes, even if the range excludes 0.
    if (value) RangeCheck<T>::Check(*value, range, c);
  }
};

// A curve's range is the range of its values; its times are checked by the curve's reader.
template <>
struct RangeCheck<AnimationCurve> {
  static void Check(const AnimationCurve& curve, const FieldRange& range, ReadContext& c) {
    // Tangents are not tested, so an infinite step tangent is allowed under any range.
    for (const Keyframe& key : curve.Keys()) RangeCheck<float>::Check(key.Value, range, c);
  }
};

}  // namespace sk
