/*
 * Keeps lists of the enabled render components and turns them into device frames. OnRender resets
 * visibility, builds the shared settings once, then runs DrawCamera for each camera in a snapshot;
 * that submits the world and, for the last camera, debug lines and overlays. If the last camera
 * did not draw, a separate frame carries the overlays. Screen passes and the buffer swap follow
 * after the device frames have ended. The lists hold plain pointers and own nothing, so a
 * component must leave before it is destroyed.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenPass.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/device/Window.h"
#include "engine/scene/DebugDraw.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace sk {

namespace {

// Ignores null and duplicates and appends at the end, so a list keeps its order of arrival.
template <typename T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Does nothing for an item that is not listed. Erasing in place keeps the order of the rest, which
// decides for instance which RenderSettings comes first.
template <typename T>
void RemoveFrom(std::vector<T*>& list, T* item) {
  auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderDevice> device, std::unique_ptr<Window> window)
    : window_(std::move(window)), device_(std::move(device)) {
  // Fills the lists directly instead of waiting for OnEnable, which has already run for these
  // components.
  AdoptExisting();
}

RenderSystem::~RenderSystem() {
  // The device's GL objects belong to the window's context.
  device_.reset();
  window_.reset();
}

RenderSystem* RenderSystem::Current() { return Engine::Exists() ? Engine::Get().GetModule<RenderSystem>() : nullptr; }

void RenderSystem::AdoptExisting() {
  // Components enabled before this module was added (a scene loaded first).
  if (!Engine::Exists()) return;
  for (Scene* scene : Engine::Get().LoadedScenes())
    for (GameObject* object : scene->AllObjects())
      for (const auto& component : object->Components()) {
        Component* c = component.get();
        // Skips what would not be registered if the module had been there from the start.
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (auto* camera = dynamic_cast<Camera*>(c)) AddOnce(cameras_, camera);
        if (auto* renderer = dynamic_cast<Renderer*>(c)) {
          AddOnce(renderers_, renderer);
          // The flag lives in the renderer, so a wish to be watched that was made before this
          // system existed is honoured here.
          if (renderer->watched_) AddOnce(watched_, renderer);
        }
        if (auto* light = dynamic_cast<Light*>(c)) AddOnce(lights_, light);
        if (auto* system = dynamic_cast<ParticleSystem*>(c)) AddOnce(particles_, system);
        if (auto* trail = dynamic_cast<TrailRenderer*>(c)) AddOnce(trails_, trail);
        if (auto* settings = dynamic_cast<RenderSettings*>(c)) AddOnce(settings_, settings);
        // RenderOverlay is not a Component; the dynamic_cast works across, finding components
        // whose class also derives from it.
        if (auto* overlay = dynamic_cast<RenderOverlay*>(c)) AddOnce(overlays_, overlay);
      }
}

Vec2 RenderSystem::ScreenSize() const {
  return Vec2(static_cast<float>(device_->Width()), static_cast<float>(device_->Height()));
}

void RenderSystem::Register(Camera* camera) { AddOnce(cameras_, camera); }
void RenderSystem::Unregister(Camera* camera) { RemoveFrom(cameras_, camera); }
// The renderer must not be null, since its flag is read. One that asked to be watched earlier
// joins both lists.
void RenderSystem::Register(Renderer* renderer) {
  AddOnce(renderers_, renderer);
  if (renderer->watched_) AddOnce(watched_, renderer);
}
void RenderSystem::Unregister(Renderer* renderer) {
  RemoveFrom(renderers_, renderer);
  if (renderer->watched_) RemoveFrom(watched_, renderer);
}
// A renderer that is not enabled is passed over, which keeps watched_ a subset of renderers_;
// Register adds it later if its flag is set.
void RenderSystem::Watch(Renderer* renderer) {
  if (std::find(renderers_.begin(), renderers_.end(), renderer) != renderers_.end()) AddOnce(watched_, renderer);
}

bool RenderSystem::SeenInLastFrame(const Renderer& renderer) const {
  // The clamp keeps the shift below within the 32 bits of the mask. For layer 3 and mask 8, 8 >> 3
  // is 1, so that camera sees the layer.
  const int layer = std::clamp(renderer.GetGameObject().Layer(), 0, 31);
  for (const CullingView& view : lastViews_)
    if (((view.Mask >> layer) & 1u) && renderer.InView(view.Culling)) return true;
  // Also the answer before the first frame and after a frame without cameras, when there are no
  // views to test.
  return false;
}
void RenderSystem::Register(Light* light) { AddOnce(lights_, light); }
void RenderSystem::Unregister(Light* light) { RemoveFrom(lights_, light); }
void RenderSystem::Register(ParticleSystem* system) { AddOnce(particles_, system); }
void RenderSystem::Unregister(ParticleSystem* system) { RemoveFrom(particles_, system); }
void RenderSystem::Register(TrailRenderer* trail) { AddOnce(trails_, trail); }
void RenderSystem::Unregister(TrailRenderer* trail) { RemoveFrom(trails_, trail); }
void RenderSystem::Register(RenderSettings* settings) { AddOnce(settings_, settings); }
void RenderSystem::Unregister(RenderSettings* settings) { RemoveFrom(settings_, settings); }
void RenderSystem::AddOverlay(RenderOverlay* overlay) { AddOnce(overlays_, overlay); }
void RenderSystem::RemoveOverlay(RenderOverlay* overlay) { RemoveFrom(overlays_, overlay); }

// The strict comparison lets the earlier light win a tie: with intensities 1, 2 and 2 the second
// one is the sun.
Light* RenderSystem::Sun() const {
  Light* sun = nullptr;
  for (Light* light : lights_)
    if (light->Type == LightSourceType::Directional && (!sun || light->Intensity > sun->Intensity)) sun = light;
  return sun;
}

FrameSettings RenderSystem::BaseSettings() const {
  FrameSettings settings;
  // Must come before the sun's part, which overwrites some of the same struct. Shadow distance and
  // strength come from the scene, while whether there are shadows at all is the light's decision.
  if (RenderSettings* scene = ActiveSettings()) scene->ApplyTo(settings);
  if (Light* sun = Sun()) {
    settings.SunDirection = sun->GetTransform().Forward();
    settings.SunColor = sun->Color;
    // A directional light with negative intensity can still be chosen when it is the only one; it
    // then counts as 0.
    settings.SunIntensity = std::max(0.0f, sun->Intensity);
    settings.Shadows.Enabled = sun->Shadows;
  } else {
    // No sun in the scene: only ambient light, point lights and emission.
    settings.SunIntensity = 0.0f;
    settings.DrawSun = false;
    settings.Shadows.Enabled = false;
  }
  return settings;
}

// Runs once per camera, between BeginFrame and EndFrame. It only ever sets visible_ to true, so a
// renderer seen by any camera stays visible for the frame; OnRender does the clearing. The lists
// are walked in place, so SubmitTo must not enable or disable renderers.
void RenderSystem::SubmitWorld() {
  RenderDevice& device = *device_;
  // A frame that only culls tests the renderers whose visibility is read, each exactly as a
  // drawing frame would.
  for (Renderer* renderer : device.DrawsQueuedItems() ? renderers_ : watched_)
    if (renderer->SubmitTo(device)) renderer->visible_ = true;
  // Lights, particles and trails only make the picture: a device that draws nothing needs
  // the renderers' visibility alone.
  if (!device.DrawsQueuedItems()) return;
  // Directional lights are left out altogether: the sun travels in the frame settings, and further
  // directional lights are not submitted.
  for (Light* light : lights_)
    if (light->Type != LightSourceType::Directional) device.SubmitLight(light->ToItem());
  // One buffer serves all systems and is cleared for each, so quads of one system do not end up in
  // the next one's batch.
  std::vector<ParticleQuad> quads;
  for (ParticleSystem* system : particles_) {
    quads.clear();
    system->BuildQuads(quads);
    if (quads.empty()) continue;
    ParticleBatch batch;
    batch.Particles = quads;
    batch.QuadTexture = system->ParticleTexture.Get();
    batch.Blend = system->Blend;
    batch.Layer = system->GetGameObject().Layer();
    device.SubmitParticles(batch);
  }
  std::vector<RibbonPoint> points;
  for (TrailRenderer* trail : trails_) {
    points.clear();
    Ribbon ribbon;
    // BuildRibbon fills both the points and the normal; when it returns false there is nothing to
    // draw and the trail is skipped.
    if (!trail->BuildRibbon(points, ribbon.Normal)) continue;
    ribbon.Points = points;
    ribbon.RibbonTexture = trail->TrailTexture.Get();
    ribbon.Blend = trail->Blend;
    ribbon.Layer = trail->GetGameObject().Layer();
    device.SubmitRibbon(ribbon);
  }
}

void RenderSystem::SubmitOverlays() {
  // Building the interface's quads is drawing work (tints, glyph layout, fills); a device that
  // draws nothing has no use for them.
  if (!device_->DrawsQueuedItems()) return;
  // Sorting a copy leaves overlays_ in registration order, which the stable sort uses to settle
  // full ties.
  std::vector<RenderOverlay*> overlays = overlays_;
  // Compares order first, then tie order: (1,5), (0,9), (1,2) become (0,9), (1,2), (1,5).
  std::stable_sort(overlays.begin(), overlays.end(), [](const RenderOverlay* a, const RenderOverlay* b) {
    if (a->OverlayOrder() != b->OverlayOrder()) return a->OverlayOrder() < b->OverlayOrder();
    return a->OverlayTieOrder() < b->OverlayTieOrder();
  });
  // All overlays append to one list, so the order of the calls becomes the order of the quads.
  std::vector<UIQuad> quads;
  Vec2 screen = ScreenSize();
  for (RenderOverlay* overlay : overlays) overlay->BuildOverlay(quads, screen);
  if (!quads.empty()) device_->SubmitUI(quads);
}

// Takes the settings by value, so what one camera writes does not leak into the next.
bool RenderSystem::DrawCamera(Camera& camera, FrameSettings settings, bool last) {
  // The hooks run game code that may destroy or disable the camera. The Ref turns null on
  // destruction, and it is tested after each hook before the camera is touched again. Leaving
  // early is fine because BeginFrame has not been called yet.
  Ref<Camera> alive(&camera);
  // The hooks may change the field of view: the culling one is read after OnPreCull, the
  // drawing one after OnPreRender.
  camera.CallPreCull();
  if (!alive || !camera.IsActiveAndEnabled()) return false;
  float cullingFov = camera.FieldOfView;
  camera.CallPreRender();
  if (!alive || !camera.IsActiveAndEnabled()) return false;
  settings.Camera = camera.View();
  // Set only when the two angles differ: 60 for culling and 75 for drawing passes 60, while 60 and
  // 60 passes 0.
  settings.CullingFieldOfView = cullingFov != camera.FieldOfView ? cullingFov : 0.0f;
  settings.CullingMask = camera.CullingMask;
  settings.Clear = camera.ClearFlags;
  settings.ClearColor = camera.BackgroundColor;
  device_->BeginFrame(settings);
  // Read after BeginFrame, so that the frustum belongs to this camera; SeenInLastFrame tests
  // against it later.
  lastViews_.push_back({device_->CullingFrustum(), settings.CullingMask});
  SubmitWorld();
  // Only the last camera does this, so lines and overlays appear once per frame; the lines go
  // first to lie underneath.
  if (last) {
    SubmitDebugLines();
    SubmitOverlays();
  }
  device_->EndFrame();
  return true;
}

void RenderSystem::OnRender() {
  ++frames_;
  // The flag is never reset, so the warning comes once in the life of the system and not every
  // frame.
  if (settings_.size() > 1 && !warnedSettings_) {
    Log::Warning("render: {0} RenderSettings are enabled; the first one ({1}) is used", settings_.size(),
                 settings_.front()->GetGameObject().Path());
    warnedSettings_ = true;
  }
  lastFrameCulledAll_ = device_->DrawsQueuedItems();
  // Clears just the renderers this frame will test; on a device that only culls, the others keep
  // their old flag.
  for (Renderer* renderer : lastFrameCulledAll_ ? renderers_ : watched_) renderer->visible_ = false;
  lastViews_.clear();
  FrameSettings base = BaseSettings();

  // A snapshot of Refs, because a camera's hooks may create, destroy or disable cameras during the
  // loop. A destroyed one reads as null and is skipped.
  std::vector<Ref<Camera>> cameras;
  for (Camera* camera : Camera::AllCameras()) cameras.emplace_back(camera);
  bool drewAny = false, overlaysDrawn = false;
  for (size_t i = 0; i < cameras.size(); ++i) {
    // Decided by position in the snapshot, not by success. If the third of three cameras disables
    // itself in a hook, the first two have drawn without overlays: drewAny is true, overlaysDrawn
    // stays false, and the block below adds the interface without clearing their picture.
    bool last = i + 1 == cameras.size();
    if (cameras[i] && DrawCamera(*cameras[i], base, last)) {
      drewAny = true;
      overlaysDrawn = last;
    }
  }
  if (!overlaysDrawn) {
    // No camera, or the last one went away in its hooks: the interface still shows, over a
    // cleared screen when nothing looked at the world.
    FrameSettings overlayOnly = base;
    overlayOnly.Clear = drewAny ? ClearMode::Nothing : ClearMode::SolidColor;
    overlayOnly.ClearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    // No world is submitted in this frame, so there is nothing to cast a shadow.
    overlayOnly.Shadows.Enabled = false;
    device_->BeginFrame(overlayOnly);
    SubmitOverlays();
    device_->EndFrame();
  }
  DrawScreenPasses();
  // Comes last, after the screen passes, so the window shows the finished picture; without a
  // window there is nothing to swap.
  if (window_) window_->SwapBuffers();
}

void RenderSystem::SubmitDebugLines() {
  DebugDraw* debug = DebugDraw::Current();
  if (!debug || !debug->Enabled()) return;
  device_->SubmitDebugLines(debug->Collect().Lines());
}

void RenderSystem::DrawScreenPasses() {
  if (screenPasses_.empty()) return;
  // A copy: a pass may remove itself while drawing.
  std::vector<ScreenPass*> passes = screenPasses_;
  // The callback refers to the local copy, so it has to run before this method returns. A pass
  // removed by another during the run is still called, so it must stay alive until the drawing
  // ends.
  device_->DrawOverFrame([&passes](int width, int height) {
    for (ScreenPass* pass : passes) pass->DrawScreenPass(width, height);
  });
}

void RenderSystem::AddScreenPass(ScreenPass* pass) {
  if (pass && std::find(screenPasses_.begin(), screenPasses_.end(), pass) == screenPasses_.end())
    screenPasses_.push_back(pass);
}

// Removing a pass that is not listed changes nothing, and the others keep their drawing order.
void RenderSystem::RemoveScreenPass(ScreenPass* pass) {
  screenPasses_.erase(std::remove(screenPasses_.begin(), screenPasses_.end(), pass), screenPasses_.end());
}

bool RenderSystem::Screenshot(const std::string& path) { return device_->Screenshot(path); }

void RenderSystem::SetGlobalFloat(std::string_view name, float value) {
  if (auto* system = Current()) system->device_->Globals().SetFloat(name, value);
}

float RenderSystem::GetGlobalFloat(std::string_view name, float fallback) {
  if (auto* system = Current()) return system->device_->Globals().GetFloat(name, fallback);
  return fallback;
}

int RenderSystem::SetQuality(int index) { return device_->SetQuality(index); }

}  // namespace sk
