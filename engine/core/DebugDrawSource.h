#pragma once
// Something that can show what it does as debug lines: the physics world (colliders, wheel
// rays, contacts), a game component (an AI driver's target point and sight rays). Asked once a
// frame while debug drawing is on, never otherwise.
namespace sk {

class DebugLines;

class DebugDrawSource {
 public:
  virtual ~DebugDrawSource() = default;
  virtual void DrawDebug(DebugLines& lines) = 0;
};

}  // namespace sk
