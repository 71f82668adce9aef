#pragma once
// The renderer of the engine: owns the render device (GL drawing into a window, or the null
// device when headless; the application chooses) and draws every frame after LateUpdate.
//
// A frame: for every enabled camera in order of Depth (ties: creation order) the camera's
// object hears OnPreCull (the field of view then is the culling one) and OnPreRender (the
// field of view then is the drawing one); the device frame is set up from the camera, the
// scene's RenderSettings (or defaults) and the brightest directional light (the sun); every
// enabled renderer, light, particle system and trail is submitted; the overlays (UI canvases)
// go over the last camera, with the engine's debug lines (while debug drawing is on) under
// them; the screen passes (debug windows) draw over the finished frame. Then the window shows
// the frame. Which renderers some camera saw
// is kept for Renderer::IsVisible until the next frame. A device that draws nothing (the null
// device of a headless run, DrawsQueuedItems false) culls only the renderers whose visibility
// is read (Renderer::WatchVisibility), with the same test a drawing frame makes, and is handed
// no lights, particles, trails or interface quads.
//
// Components register themselves here in OnEnable and leave in OnDisable; ones that were
// enabled before this module existed are picked up when it is created.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/RenderOverlay.h"
#include "engine/render/device/RenderDevice.h"
#include "engine/render/device/Window.h"
#include "engine/scene/EngineModule.h"

namespace sk {

class Camera;
class Light;
class ParticleSystem;
class Renderer;
class RenderSettings;
class ScreenPass;
class TrailRenderer;

class RenderSystem : public EngineModule {
 public:
  // The device draws into the window when there is one (destroyed before it).
  explicit RenderSystem(std::unique_ptr<RenderDevice> device, std::unique_ptr<Window> window = nullptr);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The engine's render system, or null when there is no engine or it has none.
  static RenderSystem* Current();

  RenderDevice& Device() { return *device_; }
  const RenderDevice& Device() const { return *device_; }
  Window* GetWindow() const { return window_.get(); }
  // The drawing surface in pixels.
  Vec2 ScreenSize() const;
  // Frames drawn so far.
  uint64_t FrameCount() const { return frames_; }

  void OnRender() override;

  // Writes the last drawn frame as PNG; false (and an error line naming the path) when the
  // device has no pixels (the null device) or the file cannot be written.
  bool Screenshot(const std::string& path);

  // Global shader floats ("_CurvatureX", "_CurvatureY", "_Dist"); without a render system
  // setting does nothing and reading gives the fallback.
  static void SetGlobalFloat(std::string_view name, float value);
  static float GetGlobalFloat(std::string_view name, float fallback = 0.0f);

  // Graphics quality levels of the platform, by index.
  int SetQuality(int index);
  int QualityIndex() const { return device_->QualityIndex(); }
  int QualityCount() const { return static_cast<int>(device_->QualityLevels().size()); }
  std::vector<std::string> QualityNames() const { return device_->QualityNames(); }

  // The frame-rate cap the application's loop keeps to; 0 or less: unlimited.
  void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
  int TargetFrameRate() const { return targetFrameRate_; }
  // Seconds one frame should last under the cap; 0 when unlimited.
  double TargetFrameSeconds() const { return targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 0.0; }

  // Enabled components, in the order they were enabled.
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  const std::vector<Renderer*>& Renderers() const { return renderers_; }
  const std::vector<Light*>& Lights() const { return lights_; }
  // The settings the frames use: the first enabled RenderSettings, or null for the defaults.
  RenderSettings* ActiveSettings() const { return settings_.empty() ? nullptr : settings_.front(); }
  // The brightest enabled directional light, or null.
  Light* Sun() const;

  // Registration (components call these from OnEnable / OnDisable).
  void Register(Camera* camera);
  void Unregister(Camera* camera);
  void Register(Renderer* renderer);
  void Unregister(Renderer* renderer);
  // Culls the renderer in every frame, also in frames that only cull.
  void Watch(Renderer* renderer);
  const std::vector<Renderer*>& WatchedRenderers() const { return watched_; }
  // Whether the last frame culled every enabled renderer (a drawing device) rather than only
  // the watched ones.
  bool LastFrameCulledAll() const { return lastFrameCulledAll_; }
  // Whether the renderer, where it is now, is inside the culling view of a camera of the last
  // frame (the answer for a renderer that frame did not cull).
  bool SeenInLastFrame(const Renderer& renderer) const;
  void Register(Light* light);
  void Unregister(Light* light);
  void Register(ParticleSystem* system);
  void Unregister(ParticleSystem* system);
  void Register(TrailRenderer* trail);
  void Unregister(TrailRenderer* trail);
  void Register(RenderSettings* settings);
  void Unregister(RenderSettings* settings);
  void AddOverlay(RenderOverlay* overlay);
  void RemoveOverlay(RenderOverlay* overlay);
  void AddScreenPass(ScreenPass* pass);
  void RemoveScreenPass(ScreenPass* pass);

 private:
  FrameSettings BaseSettings() const;
  // False when the camera went away in its own hooks.
  bool DrawCamera(Camera& camera, FrameSettings settings, bool last);
  void SubmitWorld();
  void SubmitOverlays();
  // The engine's debug lines while debug drawing is on.
  void SubmitDebugLines();
  void DrawScreenPasses();
  void AdoptExisting();

  std::unique_ptr<Window> window_;  // declared first: outlives the device
  std::unique_ptr<RenderDevice> device_;
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<Renderer*> watched_;  // enabled renderers whose visibility is read
  struct CullingView {
    Frustum Culling;
    uint32_t Mask = ~0u;
  };
  std::vector<CullingView> lastViews_;  // the cameras of the last frame
  bool lastFrameCulledAll_ = true;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particles_;
  std::vector<TrailRenderer*> trails_;
  std::vector<RenderSettings*> settings_;
  std::vector<RenderOverlay*> overlays_;
  std::vector<ScreenPass*> screenPasses_;
  uint64_t frames_ = 0;
  int targetFrameRate_ = -1;
  bool warnedSettings_ = false;
};

}  // namespace sk
