#pragma once
// A service that takes part in the engine's frame (physics, rendering, input, audio...).
// Modules are called in the order they were added.
namespace sk {

class Scene;

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  // Before anything else of a frame: devices are sampled here.
  virtual void OnFrameBegin() {}
  // Inside each physics step, after every FixedUpdate: simulate and report collisions.
  virtual void OnFixedStep() {}
  // After every LateUpdate of the frame.
  virtual void OnRender() {}
  // After the frame's destruction.
  virtual void OnFrameEnd() {}
  // A scene is about to be torn down.
  virtual void OnSceneUnloading(Scene&) {}
};

}  // namespace sk
