/*
 * Turns JSON into the table of named controls, and back. Load reads the asset and passes it to
 * FromJson, which wraps each list element in an EntryReader; ReadAxis or ReadButton then pulls the
 * fields out through that reader and checks them. A bad entry travels up as a LoadError, and Load
 * answers it with Defaults, so its caller gets a map either way. ToJson writes the same field
 * names that the readers accept, so the two sides have to change together.
 */
#include "engine/input/InputMap.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <set>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"

namespace sk {

namespace {

using Keys = std::vector<KeyCode>;

// Names are looked up without a check, so a misspelt one would put -1 in the list. The callers
// here pass literals, which have to be SDL's exact names.
std::vector<int> PadButtons(std::initializer_list<const char*> names) {
  std::vector<int> out;
  for (const char* name : names) out.push_back(InputMap::GamepadButtonFromName(name));
  return out;
}

AxisBinding::GamepadAxis PadAxis(const char* name, bool invert = false) {
  return {InputMap::GamepadAxisFromName(name), invert};
}

ButtonBinding MakeButton(const char* name, Keys keys, std::initializer_list<const char*> pad) {
  ButtonBinding b;
  b.Name = name;
  b.Keys = std::move(keys);
  b.GamepadButtons = PadButtons(pad);
  return b;
}

// Reading one entry of the file; every failure names the file, the entry and the field.
class EntryReader {
 public:
  // Keeps a reference to the entry, not a copy, so the JSON must outlive the reader. where_ is set
  // before the body runs, which lets Fail name the entry already here.
  EntryReader(const Json& entry, std::string where) : entry_(entry), where_(std::move(where)) {
    if (!entry_.is_object()) Fail("expected an object");
  }

  // Throws, and [[noreturn]] tells the compiler so; callers rely on it by using a pointer right
  // after the check that would have failed.
  [[noreturn]] void Fail(const std::string& message) const { throw LoadError(where_ + ": " + message); }

  // Turns a misspelt field into an error. Without it "Sensitvity" would be skipped and the default
  // rate would apply with no message.
  void OnlyFields(std::initializer_list<std::string_view> allowed) const {
    for (auto it = entry_.begin(); it != entry_.end(); ++it) {
      bool known = false;
      for (std::string_view name : allowed) known = known || it.key() == name;
      if (!known) Fail(fmt::format("unknown field \"{0}\"", it.key()));
    }
  }

  // Gives null for a field that is absent. A field written as null is found, and then fails the
  // type check of the code that asked for it.
  const Json* Find(const char* field) const {
    auto it = entry_.find(field);
    return it == entry_.end() ? nullptr : &*it;
  }

  std::string Name() const {
    const Json* v = Find("Name");
    if (!v || !v->is_string() || v->get<std::string>().empty()) Fail("needs a \"Name\" text");
    return v->get<std::string>();
  }

  // A missing field and an empty list give the same result, no names, which is what makes the
  // binding lists optional.
  std::vector<std::string> Texts(const char* field) const {
    std::vector<std::string> out;
    const Json* v = Find(field);
    if (!v) return out;
    if (!v->is_array()) Fail(fmt::format("{0}: expected a list of names", field));
    for (const Json& item : *v) {
      if (!item.is_string()) Fail(fmt::format("{0}: expected a list of names", field));
      out.push_back(item.get<std::string>());
    }
    return out;
  }

  Keys KeyList(const char* field) const {
    Keys out;
    for (const std::string& name : Texts(field)) {
      auto key = KeyCodeFromName(name);
      if (!key) Fail(fmt::format("{0}: unknown key \"{1}\"", field, name));
      out.push_back(*key);
    }
    return out;
  }

  std::vector<int> PadButtonList(const char* field) const {
    std::vector<int> out;
    for (const std::string& name : Texts(field)) {
      int button = InputMap::GamepadButtonFromName(name);
      if (button < 0) Fail(fmt::format("{0}: unknown gamepad button \"{1}\"", field, name));
      out.push_back(button);
    }
    return out;
  }

  std::vector<int> MouseButtonList(const char* field) const {
    std::vector<int> out;
    const Json* v = Find(field);
    if (!v) return out;
    if (!v->is_array()) Fail(fmt::format("{0}: expected a list of mouse button numbers", field));
    for (const Json& item : *v) {
      // The type is tested first because get<int> on a text would throw the JSON library's own
      // error, without the entry's name. With MouseButtonCount at 5 the numbers 0 to 4 pass, 5
      // fails, and so does 1.0, which is held as a floating-point value.
      if (!item.is_number_integer() || item.get<int>() < 0 || item.get<int>() >= InputMap::MouseButtonCount)
        Fail(fmt::format("{0}: mouse buttons are numbers 0 to {1}", field, InputMap::MouseButtonCount - 1));
      out.push_back(item.get<int>());
    }
    return out;
  }

  bool Flag(const char* field, bool fallback) const {
    const Json* v = Find(field);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(fmt::format("{0}: expected true or false", field));
    return v->get<bool>();
  }

  float Number(const char* field, float fallback) const {
    const Json* v = Find(field);
    if (!v) return fallback;
    if (!v->is_number()) Fail(fmt::format("{0}: expected a number", field));
    return v->get<float>();
  }

  const Json& Value() const { return entry_; }
  const std::string& Where() const { return where_; }

 private:
  const Json& entry_;
  std::string where_;
};

AxisBinding ReadAxis(const EntryReader& r) {
  // The field list must grow with the reads below; a field read here but not listed would be
  // refused before its read is reached.
  r.OnlyFields({"Name", "PositiveKeys", "NegativeKeys", "PositiveMouseButtons", "NegativeMouseButtons",
                "PositiveGamepadButtons", "NegativeGamepadButtons", "GamepadAxes", "DeadZone", "Gravity", "Sensitivity",
                "Snap", "Invert"});
  AxisBinding a;
  a.Name = r.Name();
  a.PositiveKeys = r.KeyList("PositiveKeys");
  a.NegativeKeys = r.KeyList("NegativeKeys");
  a.PositiveMouseButtons = r.MouseButtonList("PositiveMouseButtons");
  a.NegativeMouseButtons = r.MouseButtonList("NegativeMouseButtons");
  a.PositiveGamepadButtons = r.PadButtonList("PositiveGamepadButtons");
  a.NegativeGamepadButtons = r.PadButtonList("NegativeGamepadButtons");
  if (const Json* axes = r.Find("GamepadAxes")) {
    if (!axes->is_array()) r.Fail("GamepadAxes: expected a list");
    for (size_t i = 0; i < axes->size(); ++i) {
      // The nested reader extends the outer place, so an error can begin "resources/input.json:
      // Axes[0]: GamepadAxes[1]: unknown gamepad axis".
      EntryReader item((*axes)[i], fmt::format("{0}: GamepadAxes[{1}]", r.Where(), i));
      item.OnlyFields({"Axis", "Invert"});
      const Json* name = item.Find("Axis");
      if (!name || !name->is_string()) item.Fail("needs an \"Axis\" name");
      AxisBinding::GamepadAxis pad;
      pad.Axis = InputMap::GamepadAxisFromName(name->get<std::string>());
      if (pad.Axis < 0) item.Fail(fmt::format("unknown gamepad axis \"{0}\"", name->get<std::string>()));
      pad.Invert = item.Flag("Invert", false);
      a.GamepadAxes.push_back(pad);
    }
  }
  a.DeadZone = r.Number("DeadZone", a.DeadZone);
  a.Gravity = r.Number("Gravity", a.Gravity);
  a.Sensitivity = r.Number("Sensitivity", a.Sensitivity);
  a.Snap = r.Flag("Snap", a.Snap);
  a.Invert = r.Flag("Invert", a.Invert);
  // The test is negated as a whole so that a NaN, for which both comparisons are false, is refused
  // too. 0 passes and 1 does not.
  if (!(a.DeadZone >= 0.0f && a.DeadZone < 1.0f)) r.Fail("DeadZone must be at least 0 and below 1");
  // A rate of 0 would leave the axis stuck; a very large one makes it switch at once.
  if (!(a.Gravity > 0.0f)) r.Fail("Gravity must be above 0");
  if (!(a.Sensitivity > 0.0f)) r.Fail("Sensitivity must be above 0");
  return a;
}

ButtonBinding ReadButton(const EntryReader& r) {
  r.OnlyFields({"Name", "Keys", "MouseButtons", "GamepadButtons"});
  ButtonBinding b;
  b.Name = r.Name();
  b.Keys = r.KeyList("Keys");
  b.MouseButtons = r.MouseButtonList("MouseButtons");
  b.GamepadButtons = r.PadButtonList("GamepadButtons");
  return b;
}

Json KeyNames(const Keys& keys) {
  // A default Json is null, and a binding without keys would then be written as null, which Texts
  // refuses; starting from an array writes [] instead.
  Json out = Json::array();
  for (KeyCode key : keys) out.push_back(std::string(KeyCodeName(key)));
  return out;
}

Json PadButtonNames(const std::vector<int>& buttons) {
  Json out = Json::array();
  for (int button : buttons) out.push_back(InputMap::GamepadButtonName(button));
  return out;
}

}  // namespace

int InputMap::GamepadButtonFromName(std::string_view name) {
  const std::string text(name);
  // SDL compares without regard to case, so "A" finds the button whose own name is "a". Turning
  // the number back into a name and comparing sets "a" against "A", and the result is -1.
  SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(text.c_str());
  // SDL also takes other spellings ("A", "+a"); data files use its own names only.
  if (button == SDL_CONTROLLER_BUTTON_INVALID || GamepadButtonName(button) != text) return -1;
  return button;
}

int InputMap::GamepadAxisFromName(std::string_view name) {
  const std::string text(name);
  SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(text.c_str());
  if (axis == SDL_CONTROLLER_AXIS_INVALID || GamepadAxisName(axis) != text) return -1;
  return axis;
}

std::string InputMap::GamepadButtonName(int button) {
  // SDL gives a null pointer for a number that is no button; a std::string must not be built from
  // null, so the name becomes empty.
  const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return name ? name : "";
}

std::string InputMap::GamepadAxisName(int axis) {
  const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis));
  return name ? name : "";
}

// Built in code, so it needs no file and Load can fall back on it whatever went wrong with the
// asset. Fields not set here, such as DeadZone and the rates, keep the defaults of AxisBinding.
InputMap InputMap::Defaults() {
  InputMap map;

  // Inversion sets the sign of a pad control. SDL reports a trigger as 0 at rest and positive when
  // pulled, so the inverted left trigger counts as negative; SDL's stick y grows downwards, so
  // inverting it makes up positive.
  AxisBinding vertical;
  vertical.Name = "Vertical";
  vertical.PositiveKeys = {KeyCode::W, KeyCode::Up};
  vertical.NegativeKeys = {KeyCode::S, KeyCode::Down};
  // Throttle on the right trigger, brake on the left one, or the left stick (up is throttle).
  vertical.GamepadAxes = {PadAxis("righttrigger"), PadAxis("lefttrigger", true), PadAxis("lefty", true)};
  map.Axes.push_back(vertical);

  AxisBinding horizontal;
  horizontal.Name = "Horizontal";
  horizontal.PositiveKeys = {KeyCode::D, KeyCode::Right};
  horizontal.NegativeKeys = {KeyCode::A, KeyCode::Left};
  horizontal.GamepadAxes = {PadAxis("leftx")};
  map.Axes.push_back(horizontal);

  // Positive leans forward.
  AxisBinding pitch;
  pitch.Name = "Pitch";
  pitch.PositiveKeys = {KeyCode::E, KeyCode::I};
  pitch.NegativeKeys = {KeyCode::Q, KeyCode::K};
  pitch.GamepadAxes = {PadAxis("righty", true)};
  map.Axes.push_back(pitch);

  map.Buttons = {
      MakeButton("NextGear", {KeyCode::LeftShift}, {"rightshoulder"}),
      MakeButton("PrevGear", {KeyCode::LeftControl}, {"leftshoulder"}),
      MakeButton("ConnectTrailer", {KeyCode::T}, {"y"}),
      MakeButton("ResetCar", {KeyCode::R}, {"back"}),
      MakeButton("ChangeView", {KeyCode::C}, {"rightstick"}),
      MakeButton("HandBrake", {KeyCode::Space}, {"a"}),
      MakeButton("Boost", {KeyCode::B, KeyCode::LeftAlt}, {"x"}),
      MakeButton("SwitchLights", {KeyCode::L}, {"dpup"}),
      MakeButton("LeftTurn", {KeyCode::Z, KeyCode::Comma}, {"dpleft"}),
      MakeButton("RightTurn", {KeyCode::X, KeyCode::Period}, {"dpright"}),
      MakeButton("AlarmTurn", {KeyCode::H}, {"dpdown"}),
  };
  return map;
}

// Both lists are optional, and a missing one stays empty: {} gives a map with no controls, not the
// defaults. The map is local, so a throw part of the way through leaves nothing half read behind.
InputMap InputMap::FromJson(const Json& json, const std::string& label) {
  if (!json.is_object()) throw LoadError(label + ": expected an object with \"Axes\" and \"Buttons\"");
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "Axes" && it.key() != "Buttons")
      throw LoadError(fmt::format("{0}: unknown field \"{1}\"", label, it.key()));
  InputMap map;
  std::set<std::string> names;
  // Shared walk over one list. readOne gets a reader already labelled with the list and index,
  // such as Buttons[3], and the first entry that fails ends the whole read.
  auto readList = [&](const char* field, auto&& readOne) {
    auto it = json.find(field);
    if (it == json.end()) return;
    if (!it->is_array()) throw LoadError(fmt::format("{0}: {1}: expected a list", label, field));
    for (size_t i = 0; i < it->size(); ++i) {
      EntryReader reader((*it)[i], fmt::format("{0}: {1}[{2}]", label, field, i));
      readOne(reader);
    }
  };
  // Axes and buttons share one name space: a name must say which one the game reads.
  auto claim = [&](const EntryReader& reader, const std::string& name) {
    // insert reports false in second when the name is already in the set. Axes are read before
    // buttons, so a name used in both is reported at the button.
    if (!names.insert(name).second) reader.Fail(fmt::format("the name \"{0}\" is used twice", name));
  };
  readList("Axes", [&](const EntryReader& reader) {
    AxisBinding axis = ReadAxis(reader);
    claim(reader, axis.Name);
    map.Axes.push_back(std::move(axis));
  });
  readList("Buttons", [&](const EntryReader& reader) {
    ButtonBinding button = ReadButton(reader);
    claim(reader, button.Name);
    map.Buttons.push_back(std::move(button));
  });
  return map;
}

InputMap InputMap::Load(const std::string& relativePath) {
  const std::string shown = AssetPaths::Resolve(relativePath).value_or(relativePath);
  try {
    return FromJson(JsonFile::ReadAsset(relativePath), relativePath);
  } catch (const std::exception& error) {
    // A load error, or a value of a kind the reader did not expect.
    Log::Error("Input map {0} not used: {1}; the built-in controls apply", shown, error.what());
  }
  return Defaults();
}

Json InputMap::ToJson() const {
  Json axes = Json::array();
  for (const AxisBinding& a : Axes) {
    Json pads = Json::array();
    for (const auto& pad : a.GamepadAxes) {
      Json item = {{"Axis", GamepadAxisName(pad.Axis)}};
      // Left out when false, because ReadAxis takes a missing "Invert" as false.
      if (pad.Invert) item["Invert"] = true;
      pads.push_back(item);
    }
    // The floats widen to double in JSON and narrow back to the same float on reading: 0.15f is
    // stored as about 0.150000006 and comes back as 0.15f.
    axes.push_back({{"Name", a.Name},
                    {"PositiveKeys", KeyNames(a.PositiveKeys)},
                    {"NegativeKeys", KeyNames(a.NegativeKeys)},
                    {"PositiveMouseButtons", a.PositiveMouseButtons},
                    {"NegativeMouseButtons", a.NegativeMouseButtons},
                    {"PositiveGamepadButtons", PadButtonNames(a.PositiveGamepadButtons)},
                    {"NegativeGamepadButtons", PadButtonNames(a.NegativeGamepadButtons)},
                    {"GamepadAxes", pads},
                    {"DeadZone", a.DeadZone},
                    {"Gravity", a.Gravity},
                    {"Sensitivity", a.Sensitivity},
                    {"Snap", a.Snap},
                    {"Invert", a.Invert}});
  }
  Json buttons = Json::array();
  for (const ButtonBinding& b : Buttons)
    buttons.push_back({{"Name", b.Name},
                       {"Keys", KeyNames(b.Keys)},
                       {"MouseButtons", b.MouseButtons},
                       {"GamepadButtons", PadButtonNames(b.GamepadButtons)}});
  return {{"Axes", axes}, {"Buttons", buttons}};
}

// An exact, case-sensitive match in list order. The pointer points into Axes, so adding or
// removing entries can leave it dangling; null means no such axis.
const AxisBinding* InputMap::FindAxis(std::string_view name) const {
  for (const AxisBinding& a : Axes)
    if (a.Name == name) return &a;
  return nullptr;
}

const ButtonBinding* InputMap::FindButton(std::string_view name) const {
  for (const ButtonBinding& b : Buttons)
    if (b.Name == name) return &b;
  return nullptr;
}

}  // namespace sk
