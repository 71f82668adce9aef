#pragma once
// The few numbers a car body is made from, read from assets/data/bodies/NAME.json. Every
// length is in metres in the car's own frame (y up, z forward, x right, the origin on the
// ground between the axles); heights are above the ground.
//
//   side view                 RoofFront      RoofRear
//                         ___________________________
//   WindscreenBase ->    /                           \   <- RearWindowBase
//     BonnetHeight _____/      glasshouse             \______ BootHeight
//     NoseHeight  |    ( )     BeltHeight         ( )       | TailHeight
//                  \__/   \_____________________/   \__/___/   GroundClearance
//                   FrontOverhang   WheelBase    RearOverhang
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Types.h"

struct CarLightSpot {
  std::string Name;           // object name ("HeadL")
  std::string Type;           // CarLightType of the light ("Main", "Brake", ...)
  sk::Vec2 Position{0.0f};    // x and y on the nose (front lights) or tail (rear lights)
  sk::Vec2 HalfSize{0.1f};    // half width and half height of the lens
  bool Rear = false;          // on the tail instead of the nose
  bool OnBumper = false;      // mounted on the bumper: it dies when the bumper comes loose
  sk::Color Glass{1.0f};      // unlit lens
  sk::Color Lit{1.0f};        // lit lens
  sk::Vec3 Emission{1.0f};    // glow of the lit lens
  nlohmann::json Glow;        // the Light component of its glow (Type, Color, Intensity...)
  sk::Vec3 GlowOffset{0.0f};  // where the glow sits relative to the lens
  sk::Vec3 GlowRotation{0.0f};
};

struct CarBodyParams {
  std::string Name;  // file and folder name of the generated model
  float Length = 4.3f;
  float Width = 1.8f;
  float CentreZ = 0.0f;  // middle of the body along z
  float GroundClearance = 0.3f;
  float NoseHeight = 0.6f;
  float BonnetHeight = 0.85f;
  float BeltHeight = 0.86f;
  float RoofHeight = 1.22f;
  float BootHeight = 0.9f;
  float TailHeight = 0.78f;
  float WindscreenBase = 0.95f;  // z of the bottom of the windscreen
  float RoofFront = 0.15f;       // z where the roof begins
  float RoofRear = -0.9f;        // z where the roof ends
  float RearWindowBase = -1.5f;  // z of the bottom of the rear window
  float Tumblehome = 0.22f;      // share of the half width the glasshouse narrows by at the roof
  float SectionExponent = 4.0f;  // squareness of the cross-section (2 round, higher boxier)
  float EndRounding = 0.3f;      // length over which nose and tail round off
  float CornerRadius = 0.28f;    // how far the corners of nose and tail round in, seen from above

  float WheelBase = 2.6f;
  float Track = 1.6f;  // between the wheel centres
  float WheelRadius = 0.33f;
  float WheelWidth = 0.24f;
  float WheelCentreHeight = 0.48f;
  float ArchRadius = 0.4f;
  float RimShare = 0.64f;  // rim radius as a share of the wheel radius

  float BumperDepth = 0.3f;   // length of each bumper from its end of the body
  float BumperHeight = 0.6f;  // top of the bumpers
  float DoorFront = 0.9f;     // z of the doors' front edge (hinge side)
  float DoorRear = -0.3f;     // z of their rear edge
  float BonnetRear = 0.95f;   // z of the bonnet's rear edge (its hinge)
  float BootFront = -1.5f;    // z of the boot lid's front edge (its hinge)

  bool HasSpoiler = false;
  float SpoilerZ = -1.95f;
  float SpoilerHeight = 0.2f;  // of the wing above the boot
  float SpoilerWidth = 1.6f;
  float SpoilerChord = 0.3f;

  sk::Vec3 SteeringWheel{-0.37f, 0.98f, 0.3f};
  float SteeringWheelRadius = 0.18f;

  sk::Color Paint{0.8f, 0.1f, 0.07f, 1.0f};
  float PaintMetallic = 0.35f;
  float PaintRoughness = 0.3f;
  sk::Color Trim{0.07f, 0.07f, 0.08f, 1.0f};
  sk::Color Bare{0.16f, 0.16f, 0.17f, 1.0f};  // the body under a panel that came off
  sk::Color Glass{0.12f, 0.16f, 0.2f, 0.6f};
  sk::Color Rim{0.78f, 0.79f, 0.82f, 1.0f};
  bool PaintedBumpers = true;

  std::vector<CarLightSpot> Lights;

  // Reads a body file; on a missing or wrong field throws std::runtime_error naming it.
  static CarBodyParams FromJson(const nlohmann::json& json);
};
