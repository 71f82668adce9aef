#pragma once
// The rendering device: a frame is BeginFrame, any number of submissions of plain data, and
// EndFrame, which draws it. Culling, shadow fitting, light selection and budgets are done
// here, the same for every device, so the null device answers "is it visible" exactly as
// the GL device does; the GL device then draws what was collected.
//
// Several cameras may draw in one displayed frame: each is its own Begin/EndFrame, the later
// ones clearing only depth or nothing.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/DebugLines.h"
#include "engine/render/Bounds.h"
#include "engine/render/Frustum.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/device/DrawItem.h"
#include "engine/render/device/FrameSettings.h"
#include "engine/render/device/LightItem.h"
#include "engine/render/device/ParticleBatch.h"
#include "engine/render/device/QualityLevel.h"
#include "engine/render/device/Ribbon.h"
#include "engine/render/device/UIQuad.h"

namespace sk {

class RenderDevice {
 public:
  static constexpr int MaxLights = 8;

  // Counts of the last frame (or of the frame being collected).
  struct FrameStats {
    int Submitted = 0;         // draw items handed in
    int Visible = 0;           // of them inside the camera's view
    int ShadowCasters = 0;     // items drawn into the shadow map
    int Lights = 0;            // point/spot lights used
    int LightsDropped = 0;     // submitted but over MaxLights or out of view
    int Particles = 0;         // particle quads accepted
    int ParticlesDropped = 0;  // over the quality level's budget
    int RibbonPoints = 0;
    int UIQuads = 0;
    int DebugLines = 0;     // debug lines handed in
    int DrawCalls = 0;      // GL draw calls (0 on the null device)
    int64_t Triangles = 0;  // triangles of the visible items
    int MeshUploads = 0;    // meshes sent to the GPU because they were new or changed
    int TextureUploads = 0;
  };

  virtual ~RenderDevice() = default;
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // "null", or the GL renderer's description.
  virtual std::string Name() const = 0;
  // Size of the drawing surface in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  float Aspect() const { return Height() > 0 ? static_cast<float>(Width()) / static_cast<float>(Height()) : 1.0f; }

  // --- one frame ---------------------------------------------------------------------------
  void BeginFrame(const FrameSettings& settings);
  // Queues a mesh; returns whether it is inside the camera's (culling) view. Items outside
  // may still be drawn into the shadow map. A sub-mesh index past the mesh's last sub-mesh
  // draws the last one (a renderer with more materials than sub-meshes).
  bool Submit(const DrawItem& item);
  // The same with the item's world box already known (a renderer that keeps it while its
  // pose stays); item.World is then read only by a device that draws.
  bool Submit(const DrawItem& item, const Bounds& worldBounds);
  // Returns whether the light may light something in view.
  bool SubmitLight(const LightItem& light);
  // Returns how many of the quads were accepted within the particle budget.
  int SubmitParticles(const ParticleBatch& batch);
  void SubmitRibbon(const Ribbon& ribbon);
  void SubmitUI(std::span<const UIQuad> quads);
  // World-space debug lines, drawn over the world (no depth test) and under the interface.
  void SubmitDebugLines(std::span<const DebugLine> lines);
  void EndFrame();
  bool InFrame() const { return inFrame_; }
  // Whether the frame's items are queued for drawing. A device that draws nothing (the null
  // device in a headless run) says no: its frames keep the visibility answers and the counts
  // of the meshes submitted and seen, but queue and sort nothing and count no shadow casters
  // (there is no shadow map), and submitters may leave out what only drawing reads (the
  // render system then hands it no lights, particles, trails or interface).
  virtual bool DrawsQueuedItems() const { return true; }

  // --- what the current (or last) frame sees -------------------------------------------------
  const FrameSettings& Settings() const { return settings_; }
  const Mat4& ViewMatrix() const { return view_; }
  const Mat4& ProjectionMatrix() const { return projection_; }
  const Mat4& ViewProjection() const { return viewProjection_; }
  const Frustum& CullingFrustum() const { return cullingFrustum_; }
  bool IsVisible(const Bounds& worldBounds) const { return cullingFrustum_.Intersects(worldBounds); }
  // Light-space view-projection of the sun's shadow map; meaningful when ShadowsActive().
  const Mat4& ShadowMatrix() const { return shadowMatrix_; }
  bool ShadowsActive() const { return shadowsActive_; }
  const FrameStats& Stats() const { return stats_; }

  // --- read back -----------------------------------------------------------------------------
  // The pixels of the last finished frame, row 0 at the top. False where there are none.
  virtual bool ReadPixels(Image& out) = 0;
  // Writes the last finished frame as PNG; errors are logged with the path.
  bool Screenshot(const std::string& path);

  // Draws over the finished frame, after the interface: `draw` gets the frame's size in pixels
  // with the frame's pixels as the GL target, and the result is what the window shows and
  // ReadPixels reads (the debug tools' windows). A device without pixels does nothing.
  virtual void DrawOverFrame(const std::function<void(int width, int height)>& draw) { (void)draw; }

  // Global shader floats every draw reads.
  ShaderGlobals& Globals() { return globals_; }
  const ShaderGlobals& Globals() const { return globals_; }

  // --- quality levels --------------------------------------------------------------------------
  const std::vector<QualityLevel>& QualityLevels() const { return qualityLevels_; }
  std::vector<std::string> QualityNames() const;
  // Replaces the list (at least one level); the current index is clamped into it.
  void SetQualityLevels(std::vector<QualityLevel> levels);
  // Applies a level from the next frame on; an index outside the list is clamped into it.
  // Returns the index applied.
  int SetQuality(int index);
  int QualityIndex() const { return qualityIndex_; }
  const QualityLevel& Quality() const { return qualityLevels_[static_cast<size_t>(qualityIndex_)]; }

 protected:
  RenderDevice();

  struct QueuedDraw {
    DrawItem Item;
    Bounds WorldBounds;
    float CameraDistance = 0.0f;  // from the camera to the box centre
  };
  struct QueuedParticles {
    std::vector<ParticleQuad> Quads;
    const Texture* QuadTexture = nullptr;
    BlendMode Blend = BlendMode::Alpha;
  };
  struct QueuedRibbon {
    std::vector<RibbonPoint> Points;
    const Texture* RibbonTexture = nullptr;
    BlendMode Blend = BlendMode::Alpha;
    Vec3 Normal{0.0f};
    float Lift = 0.0f;
  };
  // What EndFrame hands to RenderFrame. Emptied, not freed, at every BeginFrame: the lists
  // keep their room from frame to frame.
  struct FrameData {
    std::vector<QueuedDraw> Opaque;       // visible, sorted by material and mesh
    std::vector<QueuedDraw> Transparent;  // visible, sorted far to near
    std::vector<QueuedDraw> Casters;      // inside the shadow volume
    std::vector<LightItem> Lights;        // at most MaxLights
    std::vector<QueuedParticles> Particles;
    std::vector<QueuedRibbon> Ribbons;
    std::vector<UIQuad> UI;
    std::vector<DebugLine> Lines;
    void Clear();
  };

  // Draws frame_ (called by EndFrame after selection and sorting).
  virtual void RenderFrame() = 0;
  // Called when a new quality level is applied.
  virtual void OnQualityChanged() {}

  FrameData frame_;
  FrameStats stats_;
  int shadowResolution_ = 1024;
  float shadowDistance_ = 60.0f;
  float shadowRadius_ = 1.0f;  // half the side of the shadow map's square, metres

 private:
  void FitShadow();
  // The quality level's draw distance: the far plane pulled in to it, with fog to hide the cut.
  void LimitDrawDistance();
  void SelectLights();

  FrameSettings settings_;
  Mat4 view_{1.0f};
  Mat4 projection_{1.0f};
  Mat4 viewProjection_{1.0f};
  Frustum cullingFrustum_;
  Frustum shadowFrustum_;
  Mat4 shadowMatrix_{1.0f};
  bool shadowsActive_ = false;
  bool inFrame_ = false;
  bool warnedOutsideFrame_ = false;
  std::vector<LightItem> submittedLights_;
  ShaderGlobals globals_;
  std::vector<QualityLevel> qualityLevels_;
  int qualityIndex_ = 0;
};

}  // namespace sk
