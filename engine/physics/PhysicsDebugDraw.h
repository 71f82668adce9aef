#pragma once
// What the physics world shows while debug drawing is on:
//   - every collider as a wire shape in the pose the last step left it: bodies that move
//     green, static colliders grey, triggers yellow, sleeping bodies blue. Mesh and terrain
//     colliders show only their triangles near a moving body (a level's ground is thousands of
//     them), within NearBodyRadius;
//   - every physics wheel's suspension ray from its mount along the body's down axis:
//     orange to the ground point while grounded (with the ground normal in cyan), grey at full
//     length in the air; and the wheel's rim as a circle where it stands;
//   - the contact points of the last step as red crosses, with their normals.
// It reads the world and draws nothing itself: the lines go to the engine's debug drawing.
#include "engine/core/DebugDrawSource.h"
#include "engine/core/Types.h"

namespace sk {

class PhysicsWorld;

class PhysicsDebugDraw : public DebugDrawSource {
 public:
  static constexpr float NearBodyRadius = 25.0f;  // m around a moving body

  static constexpr Color DynamicColor{0.2f, 0.95f, 0.3f, 1.0f};
  static constexpr Color StaticColor{0.6f, 0.6f, 0.6f, 1.0f};
  static constexpr Color TriggerColor{1.0f, 0.9f, 0.2f, 1.0f};
  static constexpr Color SleepingColor{0.3f, 0.5f, 1.0f, 1.0f};
  static constexpr Color WheelRayColor{1.0f, 0.55f, 0.1f, 1.0f};
  static constexpr Color WheelAirColor{0.7f, 0.7f, 0.7f, 1.0f};
  static constexpr Color GroundNormalColor{0.2f, 0.9f, 1.0f, 1.0f};
  static constexpr Color ContactColor{1.0f, 0.15f, 0.15f, 1.0f};

  explicit PhysicsDebugDraw(PhysicsWorld& world) : world_(world) {}

  void DrawDebug(DebugLines& lines) override;

 private:
  void DrawColliders(DebugLines& lines);
  void DrawWheels(DebugLines& lines);
  void DrawContacts(DebugLines& lines);

  PhysicsWorld& world_;
};

}  // namespace sk
