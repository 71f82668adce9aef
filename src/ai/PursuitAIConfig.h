#pragma once
// The settings of the chasing driver: how near and how far it sees its target, and how often
// it looks.
#include "engine/scene/Reflect.h"

struct PursuitAIConfig {
  // Layers the sight ray hits (bit n = layer n): 179457 is layers 0, 8, 10, 11, 12, 13, 15 and
  // 17, the ground, the vehicles and the scenery that can stand between the two cars.
  int ObstacleHitMask = 179457;
  // Height (m) added to the sight ray's origin, along the world's vertical.
  float HitPointHeight = 0.5f;
  // Length (m) of the sight ray.
  float VisibilityArea = 150.0f;
  // Distance (m) at which the target is noticed whatever lies between.
  float VisibilityAreaIgnoreObstacle = 30.0f;
  // Seconds between sight checks.
  float HitDellayTime = 5.0f;

  static void Reflect(sk::Reflector<PursuitAIConfig>& r) {
    r.Field("ObstacleHitMask", &PursuitAIConfig::ObstacleHitMask);
    r.Field("HitPointHeight", &PursuitAIConfig::HitPointHeight);
    r.Field("VisibilityArea", &PursuitAIConfig::VisibilityArea);
    r.Field("VisibilityAreaIgnoreObstacle", &PursuitAIConfig::VisibilityAreaIgnoreObstacle);
    r.Field("HitDellayTime", &PursuitAIConfig::HitDellayTime);
  }
};
