#include "engine/data/JsonFile.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "engine/data/AssetPaths.h"
#include "engine/data/LoadError.h"

namespace sk {

namespace {

// Line and column (from 1) of a byte offset.
std::string Where(const std::string& text, size_t offset, const std::string& label) {
  offset = std::min(offset, text.size());
  int line = 1, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fmt::format("{0}:{1}:{2}", label, line, column);
}

// Refuses text nested deeper than the limit before the parser (and every recursive walk of the
// parsed value after it) sees it. Brackets inside strings do not count.
void CheckDepth(const std::string& text, const std::string& label) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > JsonFile::MaxDepth)
        throw LoadError(
            fmt::format("{0}: nested more than {1} levels deep", Where(text, i, label), JsonFile::MaxDepth));
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

}  // namespace

Json JsonFile::Parse(const std::string& text, const std::string& label) {
  CheckDepth(text, label);
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's message already says "parse error at line..": keep only its reason.
    size_t colon = what.rfind(": ");
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    throw LoadError(fmt::format("{0}: malformed JSON: {1}", Where(text, e.byte == 0 ? 0 : e.byte - 1, label), reason));
  } catch (const Json::exception& e) {
    // A number too large for a double (1e400) is thrown as out of range, not as a syntax error.
    throw LoadError(fmt::format("{0}: malformed JSON: {1}", label, e.what()));
  }
}

std::string JsonFile::ReadText(const std::string& path, const std::string& label, size_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) throw LoadError(fmt::format("{0}: cannot open file", label));
  // A folder opens like a file and claims a size of exabytes: look at the type first.
  if (!fs::is_regular_file(status)) throw LoadError(fmt::format("{0}: not a regular file", label));
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw LoadError(fmt::format("{0}: cannot read file", label));
  if (size > maxBytes)
    throw LoadError(
        fmt::format("{0}: the file is {1} bytes, more than the {2} a data file may have", label, size, maxBytes));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(fmt::format("{0}: cannot open file", label));
  std::string text(static_cast<size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
    throw LoadError(fmt::format("{0}: cannot read file", label));
  return text;
}

Json JsonFile::ReadFile(const std::string& path, const std::string& label) {
  return Parse(ReadText(path, label), label);
}

Json JsonFile::ReadAsset(const std::string& relativePath) {
  auto path = AssetPaths::Resolve(relativePath);
  if (!path) throw LoadError(fmt::format("{0}: not a path inside the assets folder", relativePath));
  return ReadFile(*path, relativePath);
}

}  // namespace sk
