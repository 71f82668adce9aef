/*
 * Both part getters go through Settings(), so the first call to either loads the asset.
 */
#include "core/B.h"

#include "engine/data/Resources.h"

sk::Ref<::Settings> B::cached_;

::Settings* B::Settings() {
  // A failed load leaves the handle empty, so the next call tries again.
  if (!cached_) cached_ = sk::Resources::Load<::Settings>("Settings").get();
  return cached_.Get();
}

::GameSettings* B::GameSettings() {
  ::Settings* settings = Settings();
  return settings ? settings->GameSettings.Get() : nullptr;
}

::ResourcesSettings* B::ResourcesSettings() {
  ::Settings* settings = Settings();
  return settings ? settings->ResourcesSettings.Get() : nullptr;
}
