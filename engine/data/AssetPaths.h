#pragma once
// Where the game's data lives, and the one resolver every path from data goes through: a
// relative path becomes a file inside the assets folder, or nothing. Links are followed before
// the answer is given, so a symbolic link inside the folder that points out of it is refused
// like "../../" is.
#include <optional>
#include <string>

namespace sk {

class AssetPaths {
 public:
  // The assets folder: SKIDLINE_ASSETS from the environment, else the one built in.
  static const std::string& Root();
  static void SetRoot(std::string root);
  // "scenes/01_level.json" -> the file's real path inside the assets folder; nothing for a path
  // that is empty, absolute, climbs out of the folder, or leads out of it through a link.
  static std::optional<std::string> Resolve(const std::string& relative);
  // The same rule inside another folder (a model's material library beside the model): the
  // real path of folder/relative when it stays inside that folder.
  static std::optional<std::string> ResolveIn(const std::string& folder, const std::string& relative);
};

}  // namespace sk
