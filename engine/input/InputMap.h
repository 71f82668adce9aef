#pragma once
// The named axes and buttons of the game and the devices bound to them, read from
// assets/resources/input.json:
//   {"Axes": [{"Name": "Vertical", "PositiveKeys": ["W", "Up"], "NegativeKeys": ["S", "Down"],
//              "GamepadAxes": [{"Axis": "righttrigger"}, {"Axis": "lefttrigger", "Invert": true}],
//              "DeadZone": 0.15, "Gravity": 3, "Sensitivity": 3, "Snap": true, "Invert": false}],
//    "Buttons": [{"Name": "HandBrake", "Keys": ["Space"], "MouseButtons": [], "GamepadButtons": ["a"]}]}
// Axes also take PositiveMouseButtons/NegativeMouseButtons and PositiveGamepadButtons/
// NegativeGamepadButtons. Keys are KeyCode names, gamepad controls SDL game controller names.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/AxisBinding.h"
#include "engine/input/ButtonBinding.h"
#include "engine/scene/Reflect.h"

namespace sk {

class InputMap {
 public:
  static constexpr const char* DefaultPath = "resources/input.json";
  static constexpr int MouseButtonCount = 5;

  // The game's built-in map (also what resources/input.json ships with).
  static InputMap Defaults();
  // The map in a file of the assets folder. A missing or broken file gives the defaults, after
  // an error line that names the file and what is wrong with it.
  static InputMap Load(const std::string& relativePath = DefaultPath);
  // Reads a map; throws LoadError naming `label`, the entry and the field.
  static InputMap FromJson(const Json& json, const std::string& label);
  Json ToJson() const;

  // SDL game controller names ("a", "dpup", "leftx", "righttrigger") and back; -1 for a
  // name that is none.
  static int GamepadButtonFromName(std::string_view name);
  static int GamepadAxisFromName(std::string_view name);
  static std::string GamepadButtonName(int button);
  static std::string GamepadAxisName(int axis);

  const AxisBinding* FindAxis(std::string_view name) const;
  const ButtonBinding* FindButton(std::string_view name) const;

  std::vector<AxisBinding> Axes;
  std::vector<ButtonBinding> Buttons;

  bool operator==(const InputMap&) const = default;
};

}  // namespace sk
