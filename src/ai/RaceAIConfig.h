#pragma once
// The settings of the racing driver: how it treats a car ahead and how it casts the rays that
// find obstacles ahead of it and cars alongside it.
#include "engine/scene/Reflect.h"

struct RaceAIConfig {
  // How little the driver gives way to a car ahead: 0 takes on its speed, 1 ignores it.
  float Aggressiveness = 0.5f;
  // Length (m) of the two side forward rays and the base length of the flank rays; the centre
  // forward ray is half as long.
  float ObstacleHitDistance = 15.0f;
  // Height (m) of every ray origin in the car's frame.
  float HitPointHeight = 0.5f;
  // Layers the rays hit (bit n = layer n); 256 is layer 8, the layer of vehicles and obstacles.
  int ObstacleHitMask = 256;
  // Base rate (m/s) at which the sideways offset changes.
  float ChangeHorizontalOffsetSpeed = 3.0f;
  // How far outside the car's sides the two side forward rays start (m), and how strongly they
  // lean inwards.
  float OffsetForMainHitPoints = 0.7f;
  float OffsetForMainHitDirections = 0.8f;
  // How far outside the car's sides the two flank rays start (m).
  float OffsetForAdditionalHitPoints = 1.2f;
  // Seconds between casts of the forward rays and of the flank rays.
  float MainHitDellayTime = 0.4f;
  float AdditionalHitDellayTime = 0.6f;

  static void Reflect(sk::Reflector<RaceAIConfig>& r) {
    r.Field("Aggressiveness", &RaceAIConfig::Aggressiveness);
    r.Field("ObstacleHitDistance", &RaceAIConfig::ObstacleHitDistance);
    r.Field("HitPointHeight", &RaceAIConfig::HitPointHeight);
    r.Field("ObstacleHitMask", &RaceAIConfig::ObstacleHitMask);
    r.Field("ChangeHorizontalOffsetSpeed", &RaceAIConfig::ChangeHorizontalOffsetSpeed);
    r.Field("OffsetForMainHitPoints", &RaceAIConfig::OffsetForMainHitPoints);
    r.Field("OffsetForMainHitDirections", &RaceAIConfig::OffsetForMainHitDirections);
    r.Field("OffsetForAdditionalHitPoints", &RaceAIConfig::OffsetForAdditionalHitPoints);
    r.Field("MainHitDellayTime", &RaceAIConfig::MainHitDellayTime);
    r.Field("AdditionalHitDellayTime", &RaceAIConfig::AdditionalHitDellayTime);
  }
};
