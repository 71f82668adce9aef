#pragma once
// The settings of the game, loaded from the resource store at first use and kept.
#include "core/GameSettings.h"
#include "core/ResourcesSettings.h"
#include "core/Settings.h"
#include "engine/scene/Ref.h"

class B {
 public:
  // The "Settings" asset. When nothing is cached (never loaded, or the cached asset has since
  // been destroyed) it is loaded again; null, with an error line, when the asset is missing
  // or unreadable.
  static ::Settings* Settings();
  // Its parts; null when the settings or that part are missing.
  static ::GameSettings* GameSettings();
  static ::ResourcesSettings* ResourcesSettings();

 private:
  // The resource store owns the asset; this handle only remembers it.
  static sk::Ref<::Settings> cached_;
};
