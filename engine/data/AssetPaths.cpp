#include "engine/data/AssetPaths.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace sk {

namespace fs = std::filesystem;

namespace {

std::string& RootStorage() {
  static std::string root = [] {
    const char* env = std::getenv("SKIDLINE_ASSETS");
    return std::string(env && *env ? env : SKIDLINE_ASSET_DIR);
  }();
  return root;
}

// The assets folder with its links followed, worked out again when the folder changes.
const fs::path& RealRoot() {
  static std::pair<std::string, fs::path> cached;
  if (cached.second.empty() || cached.first != RootStorage()) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(RootStorage(), ec), ec);
    cached = {RootStorage(), ec ? fs::path(RootStorage()).lexically_normal() : real};
  }
  return cached.second;
}

// Whether `path` is `folder` or below it (both already free of links and dots).
bool IsWithin(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of "assets/"
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

const std::string& AssetPaths::Root() { return RootStorage(); }

void AssetPaths::SetRoot(std::string root) { RootStorage() = std::move(root); }

std::optional<std::string> AssetPaths::Resolve(const std::string& relative) { return ResolveIn(RealRoot(), relative); }

std::optional<std::string> AssetPaths::ResolveIn(const std::string& folder, const std::string& relative) {
  fs::path rel(relative);
  if (relative.empty() || rel.is_absolute() || relative.find('\0') != std::string::npos) return std::nullopt;
  fs::path normal = rel.lexically_normal();
  if (normal.empty() || *normal.begin() == "..") return std::nullopt;
  std::error_code ec;
  const fs::path realFolder =
      folder == RealRoot().native() ? RealRoot() : fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return std::nullopt;
  // Follow the links of the part that exists; what does not exist yet is taken as written.
  const fs::path real = fs::weakly_canonical(realFolder / normal, ec);
  if (ec || !IsWithin(real, realFolder)) return std::nullopt;
  return real.string();
}

}  // namespace sk
