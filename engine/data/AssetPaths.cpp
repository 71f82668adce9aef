#include "engine/data/AssetPaths.h"

#include <cstdlib>
#include <filesystem>

namespace sk {

namespace {
std::string& RootStorage() {
  static std::string root = [] {
    const char* env = std::getenv("SKIDLINE_ASSETS");
    return std::string(env && *env ? env : SKIDLINE_ASSET_DIR);
  }();
  return root;
}
}  // namespace

const std::string& AssetPaths::Root() { return RootStorage(); }

void AssetPaths::SetRoot(std::string root) { RootStorage() = std::move(root); }

std::optional<std::string> AssetPaths::Resolve(const std::string& relative) {
  namespace fs = std::filesystem;
  fs::path rel(relative);
  if (relative.empty() || rel.is_absolute()) return std::nullopt;
  fs::path normal = rel.lexically_normal();
  if (normal.empty() || *normal.begin() == "..") return std::nullopt;
  return (fs::path(Root()) / normal).string();
}

}  // namespace sk
