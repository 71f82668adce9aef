#pragma once
// The debug keys of a running game:
//   F9   opens or closes the inspector (the scene's objects, their components and fields,
//        edited live and written back to their templates);
//   F10  switches the debug drawing of physics and AI on or off.
// The inspector draws in the game's window; a run without one (headless with the null
// device) still switches the debug drawing. While the inspector is open it takes the clicks
// and keys aimed at its window before the game sees them.
//
// This folder is the only user of Dear ImGui; it reads input and the window from their
// modules and draws through the render system's screen passes.
#include <memory>

#include "engine/debug/InspectorPanel.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/EngineModule.h"

union SDL_Event;

namespace sk {

class ImGuiLayer;

class DebugTools : public EngineModule {
 public:
  static constexpr KeyCode InspectorKey = KeyCode::F9;
  static constexpr KeyCode DebugDrawKey = KeyCode::F10;

  DebugTools();
  ~DebugTools() override;

  static DebugTools* Current();

  // Reads the debug keys (after Input has sampled the frame).
  void OnFrameBegin() override;

  bool InspectorOpen() const { return open_; }
  void SetInspectorOpen(bool open);
  InspectorPanel& Panel() { return panel_; }

  // A window event; true when the open inspector takes it.
  bool HandleEvent(const SDL_Event& event);

 private:
  InspectorPanel panel_;
  std::unique_ptr<ImGuiLayer> layer_;
  bool open_ = false;
  bool layerFailed_ = false;
};

}  // namespace sk
