#pragma once
// The root of a user interface: every element below it is laid out in its rectangle and
// drawn over the 3D frame, in hierarchy order (later siblings on top), after every camera.
//
// A screen-space canvas covers the screen. Its units are those of the reference resolution
// (1920×1080 by default), scaled to the real screen by
//   scale = 2 ^ lerp(log2(width / 1920), log2(height / 1080), MatchWidthOrHeight)
// so 0 keeps the reference width, 1 the reference height, and between trades the two.
// A world-space canvas is placed by its object's Transform (one canvas unit = one unit of its
// object's space) and seen through the main camera; its size is its RectTransform's.
// Canvases draw in order of SortOrder (ties: creation order); a canvas below another canvas
// is part of that one.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/RenderOverlay.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UIPlacement.h"

namespace sk {

class GameObject;
class Graphic;

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };
enum class CanvasScaleMode { ScaleWithScreenSize, ConstantPixelSize };

template <>
struct EnumNames<CanvasRenderMode> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, CanvasRenderMode> Names[] = {
      {"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay}, {"WorldSpace", CanvasRenderMode::WorldSpace}};
};
template <>
struct EnumNames<CanvasScaleMode> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, CanvasScaleMode> Names[] = {
      {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize},
      {"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize}};
};

class Canvas : public Component, public RenderOverlay {
 public:
  CanvasRenderMode RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
  CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 ReferenceResolution{1920.0f, 1080.0f};
  float MatchWidthOrHeight = 0.5f;  // 0 width .. 1 height
  float ScaleFactor = 1.0f;         // ConstantPixelSize: screen pixels per canvas unit
  int SortOrder = 0;

  // Screen pixels per canvas unit on a screen of this size (screen-space canvases).
  float ScaleFor(Vec2 screenSize) const;
  // The screen the interface is laid out on: the render system's surface, else 1280×720.
  static Vec2 ScreenSize();
  // This canvas's own placement on the screen (the root of its elements' layout).
  UIPlacement RootPlacement() const;
  // A canvas with no canvas above it.
  bool IsRootCanvas() const;
  // The root canvas an object is under (the object's own canvas counts); null when none.
  static Canvas* RootCanvasOf(const GameObject& object);
  // Enabled root canvases in drawing order (back to front).
  static std::vector<Canvas*> RootCanvases();

  // Visits the active objects of the tree in drawing order with their placements.
  void VisitElements(const std::function<void(GameObject&, const UIPlacement&)>& visit) const;

  // RenderOverlay.
  int OverlayOrder() const override { return SortOrder; }
  uint64_t OverlayTieOrder() const override { return CreationOrder(); }
  void BuildOverlay(std::vector<UIQuad>& quads, Vec2 screenSize) override;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<Canvas>& r);

 private:
  UIPlacement RootPlacementFor(Vec2 screenSize) const;
};

}  // namespace sk
