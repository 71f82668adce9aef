/*
 * Turns the wear and death handling of DamageableObject into visible glass breakage.
 * Initialisation caches the renderer's material list and the intact glass material; death and
 * LightObject's switching then both change the look through SetGlassMaterial. InitDamageObject has
 * to run first, since Materials is empty until then and HasGlassSlot answers false.
 */
#include "damage/GlassDO.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

SK_REGISTER_TYPE(GlassDO);

void GlassDO::Reflect(sk::Reflector<GlassDO>& r) {
  r.Base<DamageableObject>();
  r.Field("BrokenGlassMaterial", &GlassDO::BrokenGlassMaterial);
  r.Field("ShardsParticles", &GlassDO::ShardsParticles);
  r.Field("GlassMaterialIndex", &GlassDO::GlassMaterialIndex);
  r.Field("DestroyClip", &GlassDO::DestroyClip);
}

void GlassDO::InitDamageObject() {
  if (IsInited()) return;
  DamageableObject::InitDamageObject();
  // Done before the renderer check, so the shards are hidden even on an object that has no
  // renderer.
  if (ShardsParticles) SetPartShown(*ShardsParticles, false);
  Renderer = GetComponent<sk::Renderer>();
  if (!Renderer) return;
  Materials = Renderer->GetMaterials();
  if (HasGlassSlot()) {
    DefaultGlassMaterial = Materials[static_cast<size_t>(GlassMaterialIndex)];
  } else {
    sk::Log::Error("[{0}] GlassMaterialIndex {1} is not one of the renderer's {2} materials", GetGameObject().Name,
                   GlassMaterialIndex, Materials.size());
  }
}

void GlassDO::DoDeath() {
  DamageableObject::DoDeath();
  if (Renderer) {
    // A slot index outside the list, such as 1 with a single material, takes the hiding branch
    // even when a broken material is authored.
    if (BrokenGlassMaterial && HasGlassSlot())
      SetGlassMaterial(BrokenGlassMaterial.Asset);
    else
      Renderer->SetEnabled(false);
  }
  if (ShardsParticles) {
    SetPartShown(*ShardsParticles, true);
    ShardsParticles->Play();
  }
  if (DestroyClip) sk::AudioSource::PlayClipAtPoint(DestroyClip, GetTransform().Position());
}

bool GlassDO::HasGlassSlot() const {
  return GlassMaterialIndex >= 0 && static_cast<size_t>(GlassMaterialIndex) < Materials.size();
}

void GlassDO::SetGlassMaterial(std::shared_ptr<sk::Material> material) {
  if (!Renderer || !HasGlassSlot()) return;
  // Only one entry changes, but the renderer takes the whole list, so the cached Materials must
  // keep the other slots as they are.
  Materials[static_cast<size_t>(GlassMaterialIndex)] = std::move(material);
  Renderer->SetMaterials(Materials);
}

void GlassDO::SetPartShown(sk::Component& part, bool shown) const {
  sk::GameObject& object = part.GetGameObject();
  if (GetTransform().IsChildOf(&object.GetTransform()))
    part.SetEnabled(shown);
  else
    object.SetActive(shown);
}
