#pragma once
// The farm tractor's meshes, made from a handful of measurements: a bonnet over the engine, an
// open cab on four posts with a roof, mudguards over big lugged rear tyres, small steered front
// tyres on wheel holders, and a steering wheel. Coordinates are the tractor's: y up, z forward,
// x right, the ground at y = 0 and the rear axle at z = RearAxleZ.
#include "engine/core/Types.h"
#include "engine/render/Mesh.h"

struct TractorModel {
  // Sub-meshes: paint, trim (frame, grille, seat), glass, lamps, rim paint.
  sk::Mesh Body;
  // Axle along x, centred on the wheel's middle. Sub-meshes: tyre, rim.
  sk::Mesh RearWheel;
  sk::Mesh FrontWheel;
  sk::Mesh SteeringWheel;  // in its object's x-y plane, turning about z
  sk::Mesh WheelHolder;    // the stub axle and kingpin of one front wheel, turning about y
};

class TractorGenerator {
 public:
  static constexpr float RearRadius = 0.78f;
  static constexpr float RearWidth = 0.46f;
  static constexpr float RearTrack = 1.86f;  // between the rear tyres' middles
  static constexpr float RearAxleZ = -0.9f;
  static constexpr float FrontRadius = 0.44f;
  static constexpr float FrontWidth = 0.26f;
  static constexpr float FrontTrack = 1.5f;
  static constexpr float FrontAxleZ = 1.45f;
  // Where the steering wheel sits and its rake (degrees about x, top tipped back).
  static constexpr float SteeringX = 0.0f, SteeringY = 1.72f, SteeringZ = -0.28f, SteeringRake = -35.0f;

  static TractorModel Generate();
};
