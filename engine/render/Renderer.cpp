/*
 * Keeps a drawable component's material list and its place in the render system. Materials stay
 * shared until GetMaterials swaps them for private copies, whose addresses go into ownCopies_ so
 * that later calls leave those slots alone. Enabling registers the component with the current
 * render system and disabling takes it out, which also resets the visibility answer.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/Frustum.h"
#include "engine/render/RenderSystem.h"

namespace sk {

SK_REGISTER_TYPE(Renderer);

void Renderer::Reflect(Reflector<Renderer>& r) {
  r.Field("Materials", &Renderer::Materials);
  r.Field("CastShadows", &Renderer::CastShadows);
  r.Field("ReceiveShadows", &Renderer::ReceiveShadows);
}

const Material* Renderer::SharedMaterial() const { return Materials.empty() ? nullptr : Materials.front().Get(); }

std::vector<std::shared_ptr<Material>> Renderer::SharedMaterials() const {
  std::vector<std::shared_ptr<Material>> result;
  for (const auto& slot : Materials) result.push_back(slot.Asset);
  return result;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  Materials.clear();
  for (auto& material : materials) Materials.push_back(AssetRef<Material>(std::move(material)));
  // Forgets copies that are no longer in a slot. The list holds bare addresses, so a stale one
  // could match a later material placed at the same address and make a shared material pass for an
  // own copy.
  std::erase_if(ownCopies_, [&](const Material* own) {
    return std::none_of(Materials.begin(), Materials.end(), [&](const auto& slot) { return slot.Get() == own; });
  });
}

std::vector<std::shared_ptr<Material>> Renderer::GetMaterials() {
  for (auto& slot : Materials) {
    if (!slot.Asset) continue;
    if (std::find(ownCopies_.begin(), ownCopies_.end(), slot.Get()) != ownCopies_.end()) continue;
    // A shared material that fills two slots becomes two separate copies, one for each slot.
    slot = AssetRef<Material>(std::make_shared<Material>(*slot.Asset));
    ownCopies_.push_back(slot.Get());
  }
  return SharedMaterials();
}

std::shared_ptr<Material> Renderer::GetMaterial() {
  auto materials = GetMaterials();
  return materials.empty() ? nullptr : materials.front();
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
  // Copies handed back stay this renderer's own; anything else is shared.
  SetSharedMaterials(std::move(materials));
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

const Material* Renderer::MaterialForSlot(int index) const {
  if (Materials.empty()) return nullptr;
  // With 3 materials, index 5 gives the last one (2) and index -1 gives the first.
  return Materials[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(Materials.size()) - 1))].Get();
}

bool Renderer::IsVisible() const {
  if (watched_ || !IsActiveAndEnabled()) return visible_;
  // The first question changes state behind a const method: it turns watching on, then fills
  // visible_ from the last frame.
  auto* self = const_cast<Renderer*>(this);
  self->WatchVisibility();
  if (RenderSystem* system = RenderSystem::Current(); system && !system->LastFrameCulledAll())
    self->visible_ = system->SeenInLastFrame(*this);
  return visible_;
}

void Renderer::WatchVisibility() {
  if (watched_) return;
  watched_ = true;
  if (!IsActiveAndEnabled()) return;  // OnEnable registers it as watched
  if (auto* system = RenderSystem::Current()) system->Watch(this);
}

bool Renderer::InView(const Frustum& frustum) const { return frustum.Intersects(Bounds()); }

void Renderer::OnEnable() {
  if (auto* system = RenderSystem::Current()) system->Register(this);
}

void Renderer::OnDisable() {
  visible_ = false;
  if (auto* system = RenderSystem::Current()) system->Unregister(this);
}

}  // namespace sk
