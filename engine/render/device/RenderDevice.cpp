/*
 * Turns a camera's settings and a stream of submitted items into culled, budgeted lists for a
 * drawing back end. BeginFrame comes first: it fixes the matrices and frustums that later
 * submissions are tested against, and zeroes the counts. What passes is copied into frame_, then
 * EndFrame picks the lights, sorts the draws and calls RenderFrame. When DrawsQueuedItems says no,
 * the visibility tests still run, but of the lists only the lights are filled.
 */
#include "engine/render/device/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace sk {

// Index 1 is Medium in the default list.
RenderDevice::RenderDevice() : qualityLevels_(QualityLevel::DefaultLevels()), qualityIndex_(1) {}

void RenderDevice::BeginFrame(const FrameSettings& settings) {
  if (inFrame_) {
    Log::Warning("render: BeginFrame without EndFrame; the unfinished frame is dropped");
  }
  settings_ = settings;
  // The far plane has to be settled before anything below, since the projection, the culling
  // frustum and the shadow distance all derive from it. Only the device's copy of the settings is
  // altered.
  LimitDrawDistance();
  inFrame_ = true;
  frame_.Clear();
  submittedLights_.clear();
  stats_ = FrameStats{};

  float aspect = Aspect();
  view_ = settings_.Camera.ViewMatrix();
  projection_ = settings_.Camera.ProjectionMatrix(aspect);
  viewProjection_ = projection_ * view_;
  // Culling may use another field of view than drawing does; zero or less means the camera's own.
  // Only the culling frustum is affected, not projection_.
  float cullFov = settings_.CullingFieldOfView > 0.0f ? settings_.CullingFieldOfView : settings_.Camera.FieldOfView;
  cullingFrustum_ = Frustum(settings_.Camera.ProjectionMatrix(aspect, cullFov) * view_);
  FitShadow();
}

// Example with a limit of 220 and a camera that sees 1000: the far plane becomes 220, and a scene
// without fog gets linear fog from 110 to 220. Linear fog that already ends within the new far
// plane, and fog of another mode, stay as they are.
void RenderDevice::LimitDrawDistance() {
  const float limit = Quality().DrawDistance;
  CameraView& camera = settings_.Camera;
  if (limit <= 0.0f || camera.FarClip <= limit) return;
  // Twice the near plane is the floor, so a very small limit does not put the far plane on or
  // before the near one.
  camera.FarClip = std::max(limit, camera.NearClip * 2.0f);
  // Fog closes in with the far plane, so what is cut off fades into the horizon rather than
  // popping: linear fog ends there, and a scene without fog gets a haze of its horizon colour.
  if (settings_.Fog == FogMode::None) {
    settings_.Fog = FogMode::Linear;
    settings_.FogColor = settings_.SkyHorizonColor;
    settings_.FogStart = camera.FarClip * 0.5f;
    settings_.FogEnd = camera.FarClip;
  } else if (settings_.Fog == FogMode::Linear && settings_.FogEnd > camera.FarClip) {
    // The fog keeps its length where it fits, but covers at least 40% of the range so it does not
    // become a wall. With a far plane of 220, fog from 300 to 400 moves to 120 to 220, and fog
    // from 300 to 350 is stretched to 132 to 220.
    const float span = settings_.FogEnd - settings_.FogStart;
    settings_.FogEnd = camera.FarClip;
    settings_.FogStart = std::max(0.0f, camera.FarClip - std::max(span, camera.FarClip * 0.4f));
  }
}

void RenderDevice::FrameData::Clear() {
  Opaque.clear();
  Transparent.clear();
  Casters.clear();
  Lights.clear();
  Particles.clear();
  Ribbons.clear();
  UI.clear();
  Lines.clear();
}

// Fits an orthographic light view around the part of the camera's view that receives shadow.
// Resolution and distance are set even without shadows; the matrix, frustum and radius then keep
// their earlier values, so they may be read only while shadowsActive_ is true.
void RenderDevice::FitShadow() {
  const QualityLevel& quality = Quality();
  const ShadowSettings& shadows = settings_.Shadows;
  shadowsActive_ = shadows.Enabled && quality.Shadows && settings_.SunIntensity > 0.0f;
  // A scene's own resolution, if above zero, wins over the level's. A scene with 0 on a level of
  // 2048 gets 2048; a scene with 16 gets 64.
  shadowResolution_ = std::clamp(shadows.Resolution > 0 ? shadows.Resolution : quality.ShadowResolution, 64, 8192);
  const CameraView& camera = settings_.Camera;
  // A scene may ask for shadows nearer than its quality level draws them, never farther: the
  // level's map is spread over the level's distance, so a lower level keeps its texels as
  // small instead of smearing the same map over the scene's whole range.
  const float wanted =
      shadows.Distance > 0.0f ? std::min(shadows.Distance, quality.ShadowDistance) : quality.ShadowDistance;
  // A scene distance of 100 on a level of 50 gives 50, and a camera that sees only 40 lowers that
  // to 40.
  shadowDistance_ = std::min(wanted, camera.FarClip);
  if (!shadowsActive_) return;

  // Bounding sphere of the camera's view between the near plane and the shadow distance:
  // its size does not change as the camera turns, so the shadow does not swim.
  float tanHalf = std::tan(glm::radians(std::clamp(camera.FieldOfView, 1.0f, 179.0f)) * 0.5f);
  float aspect = Aspect();
  Vec3 forward = camera.Forward(), right = camera.Right(), up = camera.Up();
  Vec3 corners[8];
  int count = 0;
  // Four corners at the near plane and four at the shadow distance, which fill the array exactly.
  for (float depth : {camera.NearClip, shadowDistance_}) {
    float halfHeight = depth * tanHalf, halfWidth = halfHeight * aspect;
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sy = -1; sy <= 1; sy += 2)
        corners[count++] = camera.Position + forward * depth + right * (halfWidth * static_cast<float>(sx)) +
                           up * (halfHeight * static_cast<float>(sy));
  }
  Vec3 center(0.0f);
  for (const auto& c : corners) center += c;
  center /= 8.0f;
  float radius = 0.0f;
  for (const auto& c : corners) radius = std::max(radius, glm::length(c - center));
  // Rounded up to a quarter metre, so float noise from a turning camera does not change the texel
  // size: 41.13 becomes 41.25.
  radius = std::ceil(radius * 4.0f) / 4.0f;
  shadowRadius_ = radius;

  Vec3 lightDir = settings_.SunDirection;
  lightDir = glm::length(lightDir) > 1e-6f ? glm::normalize(lightDir) : Vec3(0.0f, -1.0f, 0.0f);
  // lookAt needs an up vector that is not parallel to the view direction, so a sun within about 8
  // degrees of vertical takes the Z axis instead.
  Vec3 lightUp = std::abs(lightDir.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
  // Casters between the sun and the lit volume (a tall building) must still be in the map.
  float behind = std::max(radius, 100.0f);
  // The eye sits far enough back that the depth range holds the casters and then the whole sphere.
  // With a radius of 40, behind is 100, the eye is 140 from the centre and the range is 0 to 180,
  // of which the sphere takes 100 to 180.
  Mat4 lightView = glm::lookAt(center - lightDir * (radius + behind), center, lightUp);
  Mat4 lightProjection = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + behind);
  // Snap the map to whole texels so still geometry keeps the same shadow edges.
  Mat4 matrix = lightProjection * lightView;
  // The world origin serves as the fixed point: wherever the camera goes, it must land on a whole
  // texel. The projection is orthographic, so w is 1 and no divide is needed. At 2048 texels an x
  // of 0.3003 is texel 307.51, which is shifted to 308 by an offset of about 0.00048.
  Vec4 origin = matrix * Vec4(0.0f, 0.0f, 0.0f, 1.0f);
  float halfRes = static_cast<float>(shadowResolution_) * 0.5f;
  Vec2 texel = Vec2(origin) * halfRes;
  Vec2 offset = (glm::round(texel) - texel) / halfRes;
  lightProjection[3][0] += offset.x;
  lightProjection[3][1] += offset.y;
  shadowMatrix_ = lightProjection * lightView;
  shadowFrustum_ = Frustum(shadowMatrix_);
}

// A null mesh is passed on as well, so that it is still counted as submitted; the other overload
// returns before it reads the empty box.
bool RenderDevice::Submit(const DrawItem& item) {
  if (!item.MeshData) return Submit(item, Bounds());
  return Submit(item, item.MeshData->GetBounds().Transformed(item.World));
}

// The result answers the camera test alone: an item that returns false may still have been queued
// as a shadow caster.
bool RenderDevice::Submit(const DrawItem& item, const Bounds& worldBounds) {
  if (!inFrame_) {
    if (!warnedOutsideFrame_) Log::Error("render: Submit outside BeginFrame/EndFrame is ignored");
    // BeginFrame does not reset this flag, so the error is logged once per device however many
    // stray calls follow.
    warnedOutsideFrame_ = true;
    return false;
  }
  ++stats_.Submitted;
  if (!item.MeshData || item.MeshData->VertexCount() == 0 || item.MeshData->Triangles().empty()) return false;
  // Clamping keeps the shift below within 32 bits; layer 40 is tested as layer 31.
  int layer = std::clamp(item.Layer, 0, 31);
  if (!((settings_.CullingMask >> layer) & 1u)) return false;

  const bool queue = DrawsQueuedItems();
  // A negative index passes through and stands for the whole mesh, as the triangle count below
  // shows. Index 7 in a mesh with three sub-meshes becomes 2.
  const int subMesh = std::min(item.SubMesh, item.MeshData->SubMeshCount() - 1);
  auto queued = [&] {
    QueuedDraw draw{item, worldBounds, glm::length(worldBounds.Center - settings_.Camera.Position)};
    draw.Item.SubMesh = subMesh;
    return draw;
  };
  bool visible = cullingFrustum_.Intersects(worldBounds);
  if (visible) {
    ++stats_.Visible;
    const Material* material = item.MaterialData;
    if (queue) {
      const QueuedDraw draw = queued();
      if (material && material->IsTransparent())
        frame_.Transparent.push_back(draw);
      else
        frame_.Opaque.push_back(draw);
    }
    // Counted before the early return below, so the figure is the same whether or not items are
    // queued.
    int64_t triangles = subMesh >= 0 ? item.MeshData->GetSubMesh(subMesh).IndexCount / 3
                                     : static_cast<int64_t>(item.MeshData->TriangleCount());
    stats_.Triangles += triangles;
  }
  // Shadow casters matter only to a shadow map that is drawn.
  if (!queue) return visible;
  // An item without a material counts as opaque, here as in the lists above.
  bool castsShadow = item.CastShadows && (!item.MaterialData || !item.MaterialData->IsTransparent());
  // Tested apart from the camera's view, because something behind the camera can throw its shadow
  // into the picture.
  if (shadowsActive_ && castsShadow && shadowFrustum_.Intersects(worldBounds)) {
    frame_.Casters.push_back(queued());
    ++stats_.ShadowCasters;
  }
  return visible;
}

// Only lights that cannot matter are refused here. The limit on their number waits for
// SelectLights, as the nearest are known only once all are in.
bool RenderDevice::SubmitLight(const LightItem& light) {
  if (!inFrame_) return false;
  if (light.Intensity <= 0.0f || light.Range <= 0.0f ||
      !cullingFrustum_.IntersectsSphere(light.Position, light.Range)) {
    ++stats_.LightsDropped;
    return false;
  }
  submittedLights_.push_back(light);
  return true;
}

int RenderDevice::SubmitParticles(const ParticleBatch& batch) {
  if (!inFrame_ || batch.Particles.empty()) return 0;
  int layer = std::clamp(batch.Layer, 0, 31);
  if (!((settings_.CullingMask >> layer) & 1u)) return 0;
  // Batches share one budget in order of submission, and a batch that does not fit keeps its first
  // quads. With a budget of 1000 and 900 already taken, a batch of 300 gets 100 accepted and 200
  // dropped.
  int room = std::max(0, Quality().ParticleBudget - stats_.Particles);
  int accepted = std::min(room, static_cast<int>(batch.Particles.size()));
  stats_.ParticlesDropped += static_cast<int>(batch.Particles.size()) - accepted;
  if (accepted == 0) return 0;
  // Added even when nothing is queued, so the budget runs out at the same point on every device.
  stats_.Particles += accepted;
  if (!DrawsQueuedItems()) return accepted;
  QueuedParticles queued;
  queued.Quads.assign(batch.Particles.begin(), batch.Particles.begin() + accepted);
  // The quads are copied but the texture is held by pointer, so it has to outlive the frame.
  queued.QuadTexture = batch.QuadTexture;
  queued.Blend = batch.Blend;
  frame_.Particles.push_back(std::move(queued));
  return accepted;
}

void RenderDevice::SubmitRibbon(const Ribbon& ribbon) {
  // A strip needs two points to have any length.
  if (!inFrame_ || ribbon.Points.size() < 2) return;
  int layer = std::clamp(ribbon.Layer, 0, 31);
  if (!((settings_.CullingMask >> layer) & 1u)) return;
  if (!DrawsQueuedItems()) {
    stats_.RibbonPoints += static_cast<int>(ribbon.Points.size());
    return;
  }
  QueuedRibbon queued;
  queued.Points.assign(ribbon.Points.begin(), ribbon.Points.end());
  queued.RibbonTexture = ribbon.RibbonTexture;
  queued.Blend = ribbon.Blend;
  // A zero normal stays zero, as it marks a ribbon that faces the camera; normalizing it would
  // yield NaN.
  queued.Normal = glm::length(ribbon.Normal) > 1e-6f ? glm::normalize(ribbon.Normal) : Vec3(0.0f);
  queued.Lift = ribbon.LiftAlongNormal;
  stats_.RibbonPoints += static_cast<int>(queued.Points.size());
  frame_.Ribbons.push_back(std::move(queued));
}

void RenderDevice::SubmitUI(std::span<const UIQuad> quads) {
  if (!inFrame_) return;
  if (DrawsQueuedItems()) frame_.UI.insert(frame_.UI.end(), quads.begin(), quads.end());
  stats_.UIQuads += static_cast<int>(quads.size());
}

void RenderDevice::SubmitDebugLines(std::span<const DebugLine> lines) {
  if (!inFrame_) return;
  if (DrawsQueuedItems()) frame_.Lines.insert(frame_.Lines.end(), lines.begin(), lines.end());
  stats_.DebugLines += static_cast<int>(lines.size());
}

void RenderDevice::SelectLights() {
  // Nearest reach first, stronger lights winning ties of distance.
  Vec3 eye = settings_.Camera.Position;
  auto score = [&](const LightItem& light) {
    // Distance from the eye to the edge of the light's range, 0 when the eye is inside it. A light
    // 30 away with range 10 and intensity 2 scores 20 / 2 = 10. Lights that reach the eye all
    // score 0 and keep their submission order.
    float gap = std::max(0.0f, glm::length(light.Position - eye) - light.Range);
    return gap / std::max(light.Intensity, 0.01f);
  };
  std::stable_sort(submittedLights_.begin(), submittedLights_.end(),
                   [&](const LightItem& a, const LightItem& b) { return score(a) < score(b); });
  // A lower quality level shades each pixel with fewer of them: on a software rasteriser the
  // light loop is a large part of every pixel's cost.
  const size_t limit = static_cast<size_t>(std::clamp(Quality().PixelLights, 0, MaxLights));
  // With 11 lights and a limit of 4, the last 7 are dropped and added to those SubmitLight
  // refused.
  if (submittedLights_.size() > limit) {
    stats_.LightsDropped += static_cast<int>(submittedLights_.size() - limit);
    submittedLights_.resize(limit);
  }
  frame_.Lights = submittedLights_;
  stats_.Lights = static_cast<int>(frame_.Lights.size());
}

// inFrame_ stays true until RenderFrame returns, so InFrame() still holds while the back end
// draws.
void RenderDevice::EndFrame() {
  if (!inFrame_) {
    Log::Warning("render: EndFrame without BeginFrame");
    return;
  }
  SelectLights();
  if (DrawsQueuedItems()) {
    // Opaque: group by material then mesh to save state changes; stable so equal keys keep
    // submission order and frames are reproducible.
    std::stable_sort(frame_.Opaque.begin(), frame_.Opaque.end(), [](const QueuedDraw& a, const QueuedDraw& b) {
      // The addresses serve only as keys that bring equal materials together; their order has no
      // meaning of its own.
      if (a.Item.MaterialData != b.Item.MaterialData) return a.Item.MaterialData < b.Item.MaterialData;
      return a.Item.MeshData < b.Item.MeshData;
    });
    // Blending needs what lies behind to be drawn first. The distance is to the box centre, so
    // large overlapping items are ordered only roughly.
    std::stable_sort(frame_.Transparent.begin(), frame_.Transparent.end(),
                     [](const QueuedDraw& a, const QueuedDraw& b) { return a.CameraDistance > b.CameraDistance; });
  }
  RenderFrame();
  inFrame_ = false;
}

bool RenderDevice::Screenshot(const std::string& path) {
  Image image;
  if (!ReadPixels(image)) {
    Log::Error("render: cannot write screenshot '{0}': the {1} device has no pixels to read", path, Name());
    return false;
  }
  std::string error;
  if (!image.SavePng(path, error)) {
    Log::Error("render: {0}", error);
    return false;
  }
  return true;
}

std::vector<std::string> RenderDevice::QualityNames() const {
  std::vector<std::string> names;
  for (const auto& level : qualityLevels_) names.push_back(level.Name);
  return names;
}

// An empty list is refused because Quality() indexes the list without a check.
void RenderDevice::SetQualityLevels(std::vector<QualityLevel> levels) {
  if (levels.empty()) {
    Log::Error("render: an empty list of quality levels is ignored");
    return;
  }
  qualityLevels_ = std::move(levels);
  // Clamped before the hook runs, so an override can already read Quality(). Index 3 with a new
  // list of two becomes 1. The hook is called even if the index stays, since the level behind it
  // may differ.
  qualityIndex_ = std::clamp(qualityIndex_, 0, static_cast<int>(qualityLevels_.size()) - 1);
  OnQualityChanged();
}

int RenderDevice::SetQuality(int index) {
  int clamped = std::clamp(index, 0, static_cast<int>(qualityLevels_.size()) - 1);
  if (clamped != index)
    Log::Warning("render: quality level {0} does not exist; using {1} ({2})", index, clamped,
                 qualityLevels_[static_cast<size_t>(clamped)].Name);
  // Choosing the current level again does not call the hook.
  if (clamped != qualityIndex_) {
    qualityIndex_ = clamped;
    OnQualityChanged();
  }
  return qualityIndex_;
}

}  // namespace sk
