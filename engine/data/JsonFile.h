#pragma once
// Reading JSON data files with errors that say where: "scenes/x.json:12:7: ...".
#include <string>

#include "engine/scene/Reflect.h"

namespace sk {

class JsonFile {
 public:
  // Parses text; a syntax error throws LoadError naming label, line and column.
  static Json Parse(const std::string& text, const std::string& label);
  // Reads and parses an asset ("templates/cars/Sports.json"); throws LoadError.
  static Json ReadAsset(const std::string& relativePath);
  // Reads and parses any file; throws LoadError.
  static Json ReadFile(const std::string& path, const std::string& label);
};

}  // namespace sk
