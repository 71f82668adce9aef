#pragma once
// Base of the components that draw meshes (MeshRenderer, TerrainRenderer): the material
// list, a per-renderer property block, shadow flags, world bounds, and whether some camera
// saw it in the last rendered frame. Disabling the component hides it.
#include <memory>
#include <vector>

#include "engine/data/AssetRef.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialDescription.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Frustum;
class RenderDevice;

class Renderer : public Component {
 public:
  // One material per sub-mesh, inline descriptions or {"asset": "materials/x.json"}.
  // Sub-meshes past the end of the list use the last material; none at all draws magenta.
  std::vector<AssetRef<Material>> Materials;
  bool CastShadows = true;
  bool ReceiveShadows = true;

  // Materials as they are, possibly shared with other renderers.
  const Material* SharedMaterial() const;
  std::vector<std::shared_ptr<Material>> SharedMaterials() const;
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // This renderer's own copies: the first call copies every slot it does not own yet, so
  // changing them changes this renderer alone. Give a changed list back with SetMaterials.
  std::vector<std::shared_ptr<Material>> GetMaterials();
  std::shared_ptr<Material> GetMaterial();  // slot 0 (own copy); null without materials
  void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
  int MaterialCount() const { return static_cast<int>(Materials.size()); }

  // Per-renderer overrides ("_EmissionColor"...) drawn on top of the materials.
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  bool HasPropertyBlock() const { return !block_.IsEmpty(); }

  // Seen by at least one camera in the last rendered frame (false while disabled). Frames that
  // only cull (the null device of a headless run) work visibility out for the watched
  // renderers alone: the first ask of one that is not watched watches it and answers from the
  // views of the last frame.
  bool IsVisible() const;
  // Keeps this renderer's visibility worked out every frame, also in frames that only cull,
  // so that IsVisible answers headless exactly as it does in a window. Components that read
  // IsVisible call this when they start.
  void WatchVisibility();
  bool WatchesVisibility() const { return watched_; }
  // The world-space box around what it draws.
  virtual sk::Bounds Bounds() const = 0;

  // Hands this frame's draw items to the device; true when any of them is in view.
  virtual bool SubmitTo(RenderDevice& device) = 0;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<Renderer>& r);

 protected:
  // Whether it has something to draw inside the frustum (its world box, by default).
  virtual bool InView(const Frustum& frustum) const;
  const Material* MaterialForSlot(int index) const;
  const MaterialPropertyBlock* Block() const { return block_.IsEmpty() ? nullptr : &block_; }

 private:
  friend class RenderSystem;
  MaterialPropertyBlock block_;
  std::vector<const Material*> ownCopies_;  // slots this renderer copied for itself
  bool visible_ = false;
  bool watched_ = false;
};

}  // namespace sk
