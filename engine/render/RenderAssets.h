#pragma once
// The loaders of the render module's assets, registered with the resource store at start-up:
// meshes ("models/x.obj"), textures ("textures/x.png", or "surface:grass" made at load, see
// SurfaceTexture), materials ("materials/x.json", the
// keys of MaterialDescription) and fonts ("fonts/x.ttf"). A file that cannot be read is
// logged with its path and replaced by a loud stand-in (a box mesh, a magenta checker, the
// magenta material, the box font), so a scene with a broken asset still loads and shows where.
#include <memory>
#include <string>

#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace sk {

class RenderAssets {
 public:
  // Registers the loaders (done once by the engine library itself; calling again is harmless).
  static void RegisterLoaders();

  // The asset path an asset was loaded from by these loaders; empty for one made in code.
  static std::string PathOf(const void* asset);

  static std::shared_ptr<Mesh> LoadMesh(const std::string& relativePath);
  static std::shared_ptr<Texture> LoadTexture(const std::string& relativePath);
  static std::shared_ptr<Material> LoadMaterial(const std::string& relativePath);
  static std::shared_ptr<Font> LoadFont(const std::string& relativePath);
  // The UI's default face, loaded once.
  static std::shared_ptr<Font> DefaultFont();

  // The stand-ins.
  static std::shared_ptr<Texture> MissingTexture(const std::string& path);
  static std::shared_ptr<Mesh> MissingMesh(const std::string& path);
};

}  // namespace sk
