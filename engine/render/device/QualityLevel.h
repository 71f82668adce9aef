#pragma once
// One graphics quality level: what the device may spend on a frame. The list of levels is
// the platform's configuration; the game steps through it by index.
#include <string>
#include <vector>

namespace sk {

struct QualityLevel {
  std::string Name;
  bool Shadows = true;
  int ShadowResolution = 1024;   // texels along each side of the sun's shadow map
  float ShadowDistance = 60.0f;  // metres from the camera that receive the sun's shadow
  int ParticleBudget = 2000;     // particles drawn per frame; more are dropped
  int Msaa = 1;                  // samples per pixel (1: none)
  float DrawDistance = 0.0f;     // metres the camera sees at most (its far plane); 0: the camera's own
  int PixelLights = 8;           // point and spot lights shading each pixel, the nearest first

  // Low, Medium, High and Ultra.
  static std::vector<QualityLevel> DefaultLevels();
};

}  // namespace sk
