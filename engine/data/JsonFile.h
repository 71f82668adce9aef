#pragma once
// Reading JSON data files with errors that say where: "scenes/x.json:12:7: ...". Every file is
// bounded before it is parsed: a regular file of at most MaxFileBytes, nested at most MaxDepth
// arrays and objects deep; a number JSON can write but no double can hold (1e400) is an error
// of the file, like a syntax error.
#include <cstddef>
#include <string>

#include "engine/scene/Reflect.h"

namespace sk {

class JsonFile {
 public:
  // Largest data file read (bytes): every scene, template and setting is far below it.
  static constexpr size_t MaxFileBytes = 16u * 1024u * 1024u;
  // Deepest nesting of arrays and objects in one file; an object hierarchy uses about two
  // levels per generation of children.
  static constexpr int MaxDepth = 128;

  // Parses text; a syntax error or a number out of range throws LoadError naming label, line
  // and column.
  static Json Parse(const std::string& text, const std::string& label);
  // Reads and parses an asset ("templates/cars/Sports.json"); throws LoadError.
  static Json ReadAsset(const std::string& relativePath);
  // Reads and parses any file; throws LoadError.
  static Json ReadFile(const std::string& path, const std::string& label);
  // Reads a whole regular file of at most maxBytes into text; throws LoadError (a folder, a
  // device, a file too large).
  static std::string ReadText(const std::string& path, const std::string& label, size_t maxBytes = MaxFileBytes);
};

}  // namespace sk
