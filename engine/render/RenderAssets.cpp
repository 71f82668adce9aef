#include "engine/render/RenderAssets.h"

#include <cctype>
#include <map>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"
#include "engine/data/Resources.h"
#include "engine/render/MaterialDescription.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SurfaceTexture.h"

namespace sk {

namespace {

// Where each loaded asset came from, so a material written back to data can name its texture.
struct PathRecord {
  // Weak, so that the table does not keep an asset alive; after the last owner lets go, PathOf
  // finds the record expired.
  std::weak_ptr<const void> Asset;
  std::string Path;
};

// A function-local static is built on first use, so the table is ready even for a call made during
// static initialization.
std::map<const void*, PathRecord>& Paths() {
  static std::map<const void*, PathRecord> paths;
  return paths;
}

// Files the path under the asset's address and returns the same pointer, which lets a loader wrap
// its return value. A second record for the same address replaces the first.
template <typename T>
std::shared_ptr<T> Remember(std::shared_ptr<T> asset, const std::string& path) {
  Paths()[asset.get()] = PathRecord{std::static_pointer_cast<const void>(asset), path};
  return asset;
}

// Reading a material file: errors become one LoadError that names the file and the key.
class MaterialFileContext : public ReadContext {
 public:
  explicit MaterialFileContext(std::string label) : label_(std::move(label)) {}
  [[noreturn]] void Fail(const std::string& message) override {
    // The throw ends the read at its first error. With label "materials/x.json", field path
    // "Color" and message "bad value" the text is "materials/x.json: Color: bad value"; without a
    // field path the middle part drops out.
    throw LoadError(FieldPath.empty() ? label_ + ": " + message : label_ + ": " + FieldPath + ": " + message);
  }
  // A reference is refused at once instead of being kept for later, so its three arguments are not
  // needed.
  void DeferRef(const Json&, const TypeInfo*, std::function<void(Object*)>) override {
    Fail("a material cannot point at a scene object");
  }

 private:
  std::string label_;
};

std::optional<std::string> ResolveOrLog(const std::string& relativePath, const char* kind) {
  auto resolved = AssetPaths::Resolve(relativePath);
  if (!resolved) Log::Error("render: cannot load {0} '{1}': the path is outside the assets folder", kind, relativePath);
  return resolved;
}

// The comma expression calls RegisterLoaders for its effect and stores true; the constant exists
// so that its initialization makes that call.
const bool LoadersRegistered = (RenderAssets::RegisterLoaders(), true);

}  // namespace

void RenderAssets::RegisterLoaders() {
  (void)LoadersRegistered;
  // The cast to shared_ptr<void> shares ownership and keeps the original deleter, so the asset is
  // still destroyed as its real type. The void pointer carries no type, so the typeid must name
  // exactly what the lambda's loader returns.
  Resources::RegisterLoader(typeid(Mesh),
                            [](const std::string& path) { return std::static_pointer_cast<void>(LoadMesh(path)); });
  Resources::RegisterLoader(typeid(Texture),
                            [](const std::string& path) { return std::static_pointer_cast<void>(LoadTexture(path)); });
  Resources::RegisterLoader(typeid(Material),
                            [](const std::string& path) { return std::static_pointer_cast<void>(LoadMaterial(path)); });
  Resources::RegisterLoader(typeid(Font),
                            [](const std::string& path) { return std::static_pointer_cast<void>(LoadFont(path)); });
}

std::string RenderAssets::PathOf(const void* asset) {
  auto found = Paths().find(asset);
  // An expired record counts as no record: the asset it described is gone.
  if (found == Paths().end() || found->second.Asset.expired()) return {};
  return found->second.Path;
}

std::shared_ptr<Mesh> RenderAssets::LoadMesh(const std::string& relativePath) {
  auto resolved = ResolveOrLog(relativePath, "mesh");
  if (!resolved) return MissingMesh(relativePath);
  // The last four characters, lowercased below: "models/Tree.OBJ" has 15, so substr(11) gives
  // ".OBJ" and then ".obj". A path of four characters or fewer yields an empty extension and is
  // turned away.
  std::string extension = relativePath.size() > 4 ? relativePath.substr(relativePath.size() - 4) : "";
  for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".obj") {
    Log::Error("render: cannot load mesh '{0}': only Wavefront OBJ files are read", relativePath);
    return MissingMesh(relativePath);
  }
  std::string error;
  auto mesh = Mesh::LoadObj(*resolved, error);
  if (!mesh) {
    Log::Error("render: {0}", error);
    return MissingMesh(relativePath);
  }
  mesh->Name = relativePath;
  return Remember(std::make_shared<Mesh>(std::move(*mesh)), relativePath);
}

std::shared_ptr<Texture> RenderAssets::LoadTexture(const std::string& relativePath) {
  if (SurfaceTexture::IsSurfacePath(relativePath)) {
    // Made at once where it will be drawn; where nothing is drawn, only if something reads it.
    const auto* render = RenderSystem::Current();
    // Cutting off the prefix is valid only because IsSurfacePath has accepted the path. The view
    // points into relativePath and copies nothing.
    const std::string_view name = std::string_view(relativePath).substr(SurfaceTexture::Prefix.size());
    auto surface = render && !render->Device().DrawsQueuedItems() ? SurfaceTexture::MakeDeferred(name)
                                                                  : SurfaceTexture::Make(name);
    if (!surface) {
      Log::Error("render: cannot make texture '{0}': there is no such surface", relativePath);
      return MissingTexture(relativePath);
    }
    return Remember(std::make_shared<Texture>(std::move(*surface)), relativePath);
  }
  auto resolved = ResolveOrLog(relativePath, "texture");
  if (!resolved) return MissingTexture(relativePath);
  std::string error;
  auto texture = Texture::LoadFromFile(*resolved, error);
  if (!texture) {
    Log::Error("render: {0}", error);
    return MissingTexture(relativePath);
  }
  texture->Name = relativePath;
  return Remember(std::make_shared<Texture>(std::move(*texture)), relativePath);
}

std::shared_ptr<Material> RenderAssets::LoadMaterial(const std::string& relativePath) {
  auto material = std::make_shared<Material>();
  try {
    // ReadAsset takes the relative path itself, so ResolveOrLog is not used here; whatever it
    // throws lands in the same catch as a bad key.
    Json description = JsonFile::ReadAsset(relativePath);
    MaterialFileContext context(relativePath);
    MaterialDescription::Read(description, *material, context);
  } catch (const std::exception& e) {
    // Read fills the material in place, so an error may leave it half set. Assigning the
    // placeholder replaces the whole value, and the early return keeps the path out of the table.
    Log::Error("render: cannot load material {0}: {1}", relativePath, e.what());
    *material = Material::MissingPlaceholder(relativePath);
    return material;
  }
  // A name that is still "Material" after reading tells nobody which file it was, so the path
  // takes its place.
  if (material->Name == "Material") material->Name = relativePath;
  return Remember(material, relativePath);
}

std::shared_ptr<Font> RenderAssets::LoadFont(const std::string& relativePath) {
  auto resolved = ResolveOrLog(relativePath, "font");
  // Font::Load logs a file it cannot read and returns the box font.
  return Remember(resolved ? Font::Load(*resolved) : Font::Fallback(), relativePath);
}

// Loaded on the first call and shared by later ones. It does not go through Remember, so no path
// is recorded here.
std::shared_ptr<Font> RenderAssets::DefaultFont() {
  static std::shared_ptr<Font> font = Font::Load(Font::DefaultPath());
  return font;
}

std::shared_ptr<Texture> RenderAssets::MissingTexture(const std::string& path) {
  // A magenta and black checker: impossible to mistake for intended art.
  const int size = 8;
  // 8 * 8 pixels of 4 bytes make 256 bytes, all starting at 255; the loop writes only the first
  // three of each pixel, so alpha stays opaque.
  std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &pixels[static_cast<size_t>((y * size + x) * 4)];
      // Halving the coordinates makes cells of 2 by 2 pixels. Pixel (0,0) gives 0 and is magenta,
      // (2,0) gives 1 and is black, (2,2) gives 2 and is magenta again.
      bool magenta = ((x / 2) + (y / 2)) % 2 == 0;
      p[0] = magenta ? 255 : 0;
      p[1] = 0;
      p[2] = magenta ? 255 : 0;
    }
  auto texture = std::make_shared<Texture>(Texture::FromPixels(size, size, std::move(pixels)));
  texture->Name = "Missing (" + path + ")";
  // Nearest filtering keeps the cell edges hard when the small image is stretched.
  texture->Filter = TextureFilter::Nearest;
  return texture;
}

std::shared_ptr<Mesh> RenderAssets::MissingMesh(const std::string& path) {
  auto mesh = std::make_shared<Mesh>(Mesh::Box(Vec3(1.0f)));
  mesh->Name = "Missing (" + path + ")";
  return mesh;
}

}  // namespace sk
