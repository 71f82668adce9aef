#pragma once
// Where the game's data lives, and safe resolution of the relative paths data files use.
#include <optional>
#include <string>

namespace sk {

class AssetPaths {
 public:
  // The assets folder: SKIDLINE_ASSETS from the environment, else the one built in.
  static const std::string& Root();
  static void SetRoot(std::string root);
  // "scenes/01_level.json" -> an absolute path inside the assets folder; nothing for a path
  // that is absolute or climbs out of the folder.
  static std::optional<std::string> Resolve(const std::string& relative);
};

}  // namespace sk
