#pragma once
// What the body generator makes of a car's numbers: the meshes and where each part sits.
#include <string>
#include <vector>

#include "CarBodyParams.h"
#include "engine/core/Types.h"
#include "engine/render/Mesh.h"

// One hinge a loose panel may hang on, in the panel's local space.
struct PanelHinge {
  sk::Vec3 Anchor{0.0f};
  sk::Vec3 Axis{1.0f, 0.0f, 0.0f};
  float MinLimit = 0.0f;
  float MaxLimit = 0.0f;
};

// A detachable panel (bumper, bonnet, door, boot lid, spoiler) on its own object.
struct BodyPanel {
  std::string Name;
  sk::Vec3 Origin{0.0f};  // the object's position in the model; the mesh is relative to it
  sk::Mesh Mesh;
  bool Painted = true;  // paint, else trim
  float Mass = 10.0f;
  float LooseForce = 10.0f;
  float BreakForce = 2500.0f;
  std::vector<PanelHinge> Hinges;
  std::vector<sk::Vec3> DamageCheckPoints;  // local
  sk::Vec3 ColliderCenter{0.0f};
  sk::Vec3 ColliderSize{0.1f};
};

// A window (GlassDO) or a light lens (LightObject).
struct BodyGlass {
  std::string Name;
  sk::Vec3 Origin{0.0f};
  sk::Mesh Mesh;
  const CarLightSpot* Light = nullptr;  // set for a lens
  std::string Parent;                   // panel it is mounted on; empty: the model itself
};

struct CarBodyModel {
  sk::Mesh Shell;  // sub-meshes: paint, bare metal under panels and windows, wheel wells
  std::vector<BodyPanel> Panels;
  std::vector<BodyGlass> Windows;
  std::vector<BodyGlass> Lenses;
  sk::Mesh Wheel;          // axle along x; sub-meshes: tyre, rim, rim face
  sk::Mesh SteeringWheel;  // in its object's x-y plane, turning about z
};
