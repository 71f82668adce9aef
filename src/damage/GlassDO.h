#pragma once
// A breakable piece of glass on a vehicle (a window, the glass of a light). Collisions wear it
// down like any part; when it breaks, its glass slot shows the broken material (or the whole
// renderer is hidden when there is none), shards fly and a breaking sound plays where it was.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/data/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialDescription.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "vehicle/DamageableObject.h"

class GlassDO : public DamageableObject {
 public:
  // --- authored ------------------------------------------------------------------------------
  // Shown in the glass slot once broken; empty: the renderer is hidden instead.
  sk::AssetRef<sk::Material> BrokenGlassMaterial;
  // The shards effect: hidden until the glass breaks, then shown and played. May be empty.
  sk::Ref<sk::ParticleSystem> ShardsParticles;
  // Which slot of the renderer's material list is the glass.
  int GlassMaterialIndex = 0;
  // Played once where the glass breaks. May be empty.
  sk::AssetRef<sk::AudioClip> DestroyClip;

  // --- found at initialisation ---------------------------------------------------------------
  // The renderer on the same object (empty without one).
  sk::Ref<sk::Renderer> Renderer;
  // The renderer's own copies of its materials; changed slots are given back to it.
  std::vector<std::shared_ptr<sk::Material>> Materials;
  // The glass slot's material at start: the look of unbroken (and unlit) glass.
  std::shared_ptr<sk::Material> DefaultGlassMaterial;

  // Once only: the health marks, the shards hidden, the renderer and its glass slot found.
  void InitDamageObject() override;
  // Broken: the broken look, the shards and the sound.
  void DoDeath() override;

  // Whether the renderer has the glass slot GlassMaterialIndex names.
  bool HasGlassSlot() const;
  // Puts a material into the glass slot and gives the list back to the renderer.
  void SetGlassMaterial(std::shared_ptr<sk::Material> material);

  static void Reflect(sk::Reflector<GlassDO>& r);

 protected:
  // Shows or hides a part that belongs to this glass (the shards, a light source) by its
  // object; a part on this object itself, or on one above it, is switched by its component
  // instead, so hiding it never switches the glass itself off.
  void SetPartShown(sk::Component& part, bool shown) const;
};
