#pragma once
// The settings of the drifting driver: the one forward ray that finds a car ahead of it.
#include "engine/scene/Reflect.h"

struct DriftAIConfig {
  // Length (m) of the forward ray, and the distance over which the driver slows to a car ahead.
  float ObstacleHitDistance = 15.0f;
  // Height (m) of the ray origin above the car's pivot, in the car's frame.
  float HitPointHeight = 0.5f;
  // Layers the ray hits (bit n = layer n); 256 is layer 8, the layer of vehicles and obstacles.
  int ObstacleHitMask = 256;
  // Seconds between casts of the ray.
  float HitDellayTime = 0.5f;

  static void Reflect(sk::Reflector<DriftAIConfig>& r) {
    r.Field("ObstacleHitDistance", &DriftAIConfig::ObstacleHitDistance);
    r.Field("HitPointHeight", &DriftAIConfig::HitPointHeight);
    r.Field("ObstacleHitMask", &DriftAIConfig::ObstacleHitMask);
    r.Field("HitDellayTime", &DriftAIConfig::HitDellayTime);
  }
};
