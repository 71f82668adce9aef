/*
 * Turns a recording's header into JSON and back, strictly on the way in. ToJson writes nine fields
 * and FromJson accepts exactly those nine, so a new field has to go into both and into the Fields
 * list. FromJson checks the version first, then unknown and missing names, then the values one by
 * one, and stops at the first problem.
 */
#include "Recording.h"

#include <fmt/format.h>

#include <limits>

#include "engine/core/Time.h"

namespace {

// The longest frame a recording may hold: the frame clock caps a frame's game time anyway,
// and a longer one is a damaged file rather than a slow frame.
constexpr int64_t MaxFrameNanos = 10 * sk::Time::NanosPerSecond;

}  // namespace

sk::Json Recording::ToJson() const {
  return {{"version", Version},
          {"scene", Scene},
          {"seed", Seed},
          {"mobile", Mobile},
          {"screen", {{"width", Width}, {"height", Height}}},
          {"autopilot", Autopilot},
          {"windowed", Windowed},
          {"prefs", Prefs},
          {"frames", Frames}};
}

bool Recording::FromJson(const sk::Json& header, const std::string& label, int line, Recording& out,
                         std::string& error) {
  const std::string where = line > 0 ? fmt::format("{0}: line {1}: recording header", label, line)
                                     : fmt::format("{0}: recording header", label);
  auto fail = [&](const std::string& message) {
    error = where + ": " + message;
    return false;
  };
  // A header of another version may mean other things by the same fields: it is read by
  // nothing else.
  if (header.contains("version") && header["version"] != Version)
    return fail(fmt::format("\"version\": this game reads version {0}", Version));
  static constexpr const char* Fields[] = {"version",   "scene",    "seed",  "mobile", "screen",
                                           "autopilot", "windowed", "prefs", "frames"};
  for (auto it = header.begin(); it != header.end(); ++it) {
    bool known = false;
    for (const char* field : Fields) known = known || it.key() == field;
    if (!known) return fail(fmt::format("unknown field \"{0}\"", it.key()));
  }
  // A header with no version slips past the version check and is caught here. The lookups below
  // rely on this loop, as operator[] on a const JSON object must not be given a missing key.
  for (const char* field : Fields)
    if (!header.contains(field)) return fail(fmt::format("needs \"{0}\"", field));

  // Values collect in a local copy, so a failure halfway leaves out as the caller passed it.
  Recording r;
  if (!header["scene"].is_string() || header["scene"].get<std::string>().empty())
    return fail("\"scene\": expected the name of a scene of the build list");
  r.Scene = header["scene"].get<std::string>();
  // A negative or fractional seed is refused, while the full unsigned 64-bit range passes.
  if (!header["seed"].is_number_unsigned()) return fail("\"seed\": expected a whole number from 0");
  r.Seed = header["seed"].get<uint64_t>();
  for (const char* flag : {"mobile", "autopilot", "windowed"})
    if (!header[flag].is_boolean()) return fail(fmt::format("\"{0}\": expected true or false", flag));
  r.Mobile = header["mobile"].get<bool>();
  r.Autopilot = header["autopilot"].get<bool>();
  r.Windowed = header["windowed"].get<bool>();
  const sk::Json& screen = header["screen"];
  // Size 2 with both names present leaves no room for an extra field.
  if (!screen.is_object() || screen.size() != 2 || !screen.contains("width") || !screen.contains("height"))
    return fail("\"screen\": expected {\"width\", \"height\"}");
  for (const char* side : {"width", "height"}) {
    const sk::Json& pixels = screen[side];
    // Compared as 64-bit before the narrowing to int below, so 4294967297 is refused rather than
    // cut down to 1.
    if (!pixels.is_number_integer() || pixels.get<int64_t>() < 1 || pixels.get<int64_t>() > 16384)
      return fail(fmt::format("\"screen\": \"{0}\": expected pixels from 1 to 16384", side));
  }
  r.Width = screen["width"].get<int>();
  r.Height = screen["height"].get<int>();
  const sk::Json& prefs = header["prefs"];
  if (!prefs.is_object()) return fail("\"prefs\": expected an object of saved values");
  for (auto it = prefs.begin(); it != prefs.end(); ++it) {
    // A replay hands these numbers to the store as int32_t, so 2147483647 passes and 2147483648 is
    // refused.
    const bool isInt = it->is_number_integer() && it->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                       it->get<int64_t>() <= std::numeric_limits<int32_t>::max();
    if (it.key().empty() || (!isInt && !it->is_string()))
      return fail(fmt::format("\"prefs\": \"{0}\": expected a 32-bit integer or a text", it.key()));
  }
  r.Prefs = prefs;
  const sk::Json& frames = header["frames"];
  if (!frames.is_array()) return fail("\"frames\": expected the frames' lengths in nanoseconds");
  r.Frames.reserve(frames.size());
  // A length of 0 is valid, as RunWindowed clamps its frame lengths to 0 or more. An empty list
  // passes too, and its replay runs no frames.
  for (size_t i = 0; i < frames.size(); ++i) {
    const sk::Json& frame = frames[i];
    if (!frame.is_number_integer() || frame.get<int64_t>() < 0 || frame.get<int64_t>() > MaxFrameNanos)
      return fail(fmt::format("\"frames\": frame {0}: expected nanoseconds from 0 to {1}", i, MaxFrameNanos));
    r.Frames.push_back(frame.get<int64_t>());
  }
  out = std::move(r);
  return true;
}

// Summing whole nanoseconds leaves rounding to the one conversion at the end: 16666667 and
// 16693001 add up to exactly 33359668.
double Recording::Seconds() const {
  int64_t total = 0;
  for (int64_t frame : Frames) total += frame;
  return sk::Time::ToSeconds(total);
}
