#include "engine/data/JsonFile.h"

#include <fmt/format.h>

#include <fstream>

#include "engine/data/AssetPaths.h"
#include "engine/data/LoadError.h"

namespace sk {

Json JsonFile::Parse(const std::string& text, const std::string& label) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // Turn the byte offset into a line and column.
    size_t offset = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    // nlohmann's message already says "parse error at line..": keep only its reason.
    size_t colon = what.rfind(": ");
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    throw LoadError(fmt::format("{0}:{1}:{2}: malformed JSON: {3}", label, line, column, reason));
  }
}

Json JsonFile::ReadFile(const std::string& path, const std::string& label) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw LoadError(fmt::format("{0}: cannot open file", label));
  const std::streamoff size = in.tellg();
  if (size < 0) throw LoadError(fmt::format("{0}: cannot read file", label));  // a folder, say
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
    throw LoadError(fmt::format("{0}: cannot read file", label));
  return Parse(text, label);
}

Json JsonFile::ReadAsset(const std::string& relativePath) {
  auto path = AssetPaths::Resolve(relativePath);
  if (!path) throw LoadError(fmt::format("{0}: not a path inside the assets folder", relativePath));
  return ReadFile(*path, relativePath);
}

}  // namespace sk
