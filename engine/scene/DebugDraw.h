#pragma once
// The engine's debug drawing switch and the lines it gathers. While it is on, every frame the
// renderer asks it for lines: it asks each registered service (the physics world) and every
// active, enabled component of the loaded scenes that is a DebugDrawSource (an AI driver), in
// creation order, and hands the renderer the result. While it is off nobody is asked.
#include <memory>
#include <vector>

#include "engine/core/DebugDrawSource.h"
#include "engine/core/DebugLines.h"
#include "engine/scene/EngineModule.h"

namespace sk {

class DebugDraw : public EngineModule {
 public:
  // The running engine's debug drawing, or null when it has none.
  static DebugDraw* Current();

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void Toggle() { enabled_ = !enabled_; }

  // Services that are no component (the physics world); they must outlive this module or be
  // removed first.
  void AddSource(DebugDrawSource* source);
  void RemoveSource(DebugDrawSource* source);
  // The same for a source this module keeps for its whole life.
  DebugDrawSource& AddOwnedSource(std::unique_ptr<DebugDrawSource> source);

  // Asks every source for this frame's lines (whether enabled or not) and returns them.
  const DebugLines& Collect();
  // The lines of the last Collect.
  const DebugLines& Lines() const { return lines_; }

 private:
  std::vector<DebugDrawSource*> sources_;
  std::vector<std::unique_ptr<DebugDrawSource>> owned_;
  DebugLines lines_;
  bool enabled_ = false;
};

}  // namespace sk
