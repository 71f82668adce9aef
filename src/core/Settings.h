#pragma once
// The root settings asset, "resources/Settings.json", reached through B. Its two parts are data
// assets of their own, written inline ({"type": "GameSettings", ...}) or named by path
// ({"asset": "resources/GameSettings.json"}).
#include "core/GameSettings.h"
#include "core/ResourcesSettings.h"
#include "engine/data/AssetRef.h"
#include "engine/data/DataAsset.h"
#include "engine/scene/Reflect.h"

class Settings : public sk::DataAsset {
 public:
  sk::AssetRef<::GameSettings> GameSettings;
  sk::AssetRef<::ResourcesSettings> ResourcesSettings;

  static void Reflect(sk::Reflector<Settings>& r) {
    r.Base<sk::DataAsset>();
    r.Field("GameSettings", &Settings::GameSettings);
    r.Field("ResourcesSettings", &Settings::ResourcesSettings);
  }
};
