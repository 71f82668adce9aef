/*
 * Works out where a canvas lies on the screen and walks the objects below it, handing each active
 * one its own placement. That one walk, VisitElements, serves both drawing (BuildOverlay) and hit
 * testing (EventSystem::RaycastAll), so what is drawn and what catches pointers follow the same
 * layout. Both start only at root canvases and reach a nested canvas as part of its root's tree.
 * OnEnable and OnDisable keep the canvas listed with the render system and the event system,
 * whichever of them exist.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace sk {

SK_REGISTER_TYPE(Canvas);

void Canvas::Reflect(Reflector<Canvas>& r) {
  r.Field("RenderMode", &Canvas::RenderMode);
  r.Field("ScaleMode", &Canvas::ScaleMode);
  r.Field("ReferenceResolution", &Canvas::ReferenceResolution, sk::Positive().UpTo(1e5));
  r.Field("MatchWidthOrHeight", &Canvas::MatchWidthOrHeight, sk::Range(0, 1));
  r.Field("ScaleFactor", &Canvas::ScaleFactor, sk::Positive().UpTo(100));
  r.Field("SortOrder", &Canvas::SortOrder);
}

// Either system may be absent. A canvas enabled before the event system exists is picked up later
// by that module's constructor.
void Canvas::OnEnable() {
  if (auto* system = RenderSystem::Current()) system->AddOverlay(this);
  if (auto* events = EventSystem::Current()) events->Register(this);
}

void Canvas::OnDisable() {
  if (auto* system = RenderSystem::Current()) system->RemoveOverlay(this);
  if (auto* events = EventSystem::Current()) events->Unregister(this);
}

Vec2 Canvas::ScreenSize() {
  if (auto* system = RenderSystem::Current()) return system->ScreenSize();
  return Vec2(1280.0f, 720.0f);
}

float Canvas::ScaleFor(Vec2 screen) const {
  if (ScaleMode == CanvasScaleMode::ConstantPixelSize) return ScaleFactor > 0.0f ? ScaleFactor : 1.0f;
  // The fields are public and can be set from code, so zero or negative sizes are caught here,
  // before the division and the logarithm.
  if (ReferenceResolution.x <= 0.0f || ReferenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
    return 1.0f;
  float byWidth = std::log2(screen.x / ReferenceResolution.x);
  float byHeight = std::log2(screen.y / ReferenceResolution.y);
  // Blending the logarithms makes doubling one side and halving the other cancel out at 0.5. With
  // a 1920×1080 reference, a 3840×1080 screen gives byWidth 1 and byHeight 0, so a match of 0.5
  // yields 2^0.5, about 1.41.
  return std::exp2(byWidth + (byHeight - byWidth) * std::clamp(MatchWidthOrHeight, 0.0f, 1.0f));
}

bool Canvas::IsRootCanvas() const {
  for (GameObject* parent = GetGameObject().ParentObject(); parent; parent = parent->ParentObject())
    if (parent->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::RootCanvasOf(const GameObject& object) {
  Canvas* root = nullptr;
  // Climbs all the way up and lets each canvas found replace the last, so the outermost one wins.
  for (const GameObject* o = &object; o; o = o->ParentObject())
    if (auto* canvas = o->GetComponent<Canvas>()) root = canvas;
  return root;
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> canvases;
  if (auto* events = EventSystem::Current()) {
    // This is a copy, so the filtering and sorting below leave the event system's own list as it
    // was.
    canvases = events->Canvases();
  } else if (Engine::Exists()) {
    canvases = GameObject::FindObjectsOfType<Canvas>();
  }
  std::erase_if(canvases, [](const Canvas* c) { return !c->IsActiveAndEnabled() || !c->IsRootCanvas(); });
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    if (a->SortOrder != b->SortOrder) return a->SortOrder < b->SortOrder;
    // Creation order settles equal SortOrders, matching OverlayOrder and OverlayTieOrder, so hit
    // testing sees canvases in the order they report for drawing.
    return a->CreationOrder() < b->CreationOrder();
  });
  return canvases;
}

UIPlacement Canvas::RootPlacement() const { return RootPlacementFor(ScreenSize()); }

UIPlacement Canvas::RootPlacementFor(Vec2 screen) const {
  UIPlacement placement;
  if (RenderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    float scale = ScaleFor(screen);
    // Size in canvas units: a 1280×720 screen at scale 2/3 is 1920×1080 units.
    Vec2 size = screen / scale;
    placement.Origin = screen * 0.5f;
    placement.AxisX = Vec2(scale, 0.0f);
    // Canvas y points up while screen y points down, hence the minus: at scale 2, the canvas point
    // (0, 100) lies 200 pixels above the screen centre.
    placement.AxisY = Vec2(0.0f, -scale);
    placement.Rect = Vec4(-size * 0.5f, size);
    placement.Valid = true;
    return placement;
  }
  // World space: the canvas rectangle lies in its object's x/y plane, seen by the main camera.
  const RectTransform* rect = GetComponent<RectTransform>();
  Vec2 size = rect ? rect->SizeDelta : Vec2(100.0f);
  Vec2 pivot = rect ? rect->Pivot : Vec2(0.5f);
  // The rectangle is relative to the pivot, which sits at the object's origin: a 100×100 canvas
  // with pivot (0.5, 0.5) starts at (-50, -50).
  placement.Rect = Vec4(-size * pivot, size);
  Camera* camera = Camera::Main();
  if (!camera) return placement;
  const Transform& transform = GetTransform();
  Vec3 origin = camera->WorldToScreenPoint(transform.TransformPoint(Vec3(0.0f)));
  if (origin.z <= camera->NearClipPlane) return placement;  // behind the camera
  // The projection near the pivot, one unit each way.
  Vec3 alongX = camera->WorldToScreenPoint(transform.TransformPoint(Vec3(1.0f, 0.0f, 0.0f)));
  Vec3 alongY = camera->WorldToScreenPoint(transform.TransformPoint(Vec3(0.0f, 1.0f, 0.0f)));
  placement.Origin = Vec2(origin);
  // Each axis is the screen offset of one canvas unit, measured at the pivot and used for the
  // whole canvas, so perspective does not change across its surface.
  placement.AxisX = Vec2(alongX) - Vec2(origin);
  placement.AxisY = Vec2(alongY) - Vec2(origin);
  placement.Valid = true;
  return placement;
}

void Canvas::VisitElements(const std::function<void(GameObject&, const UIPlacement&)>& visit) const {
  struct Walker {
    const std::function<void(GameObject&, const UIPlacement&)>& Visit;
    void Down(GameObject& object, const UIPlacement& placement) const {
      // Parents are visited before their children and siblings in order, which is back to front.
      Visit(object, placement);
      for (Transform* child : object.GetTransform().Children()) {
        GameObject& childObject = child->GetGameObject();
        // Skipping an object skips everything below it too.
        if (!childObject.ActiveInHierarchy() || childObject.IsDestroyed()) continue;
        Down(childObject, RectTransform::ChildPlacement(placement, childObject));
      }
    }
  };
  GameObject& root = GetGameObject();
  if (!root.ActiveInHierarchy()) return;
  UIPlacement placement = RootPlacement();
  // A world-space canvas with no main camera, or with its pivot behind the near plane, has nothing
  // to visit.
  if (!placement.Valid) return;
  Walker{visit}.Down(root, placement);
}

// The screen size handed in is the render system's surface, the one RootPlacement lays out on.
void Canvas::BuildOverlay(std::vector<UIQuad>& quads, Vec2 /*screenSize*/) {
  // Nested canvases register as overlays too; without this check their elements would be built
  // once by the root's walk and again here.
  if (!IsRootCanvas() || !IsActiveAndEnabled()) return;
  GameObject& root = GetGameObject();
  // Interactive elements bring their tints and fills up to date first: a button may tint a
  // graphic drawn before it.
  for (Selectable* selectable : root.GetComponentsInChildren<Selectable>(false))
    if (selectable->IsActiveAndEnabled()) selectable->RefreshVisuals();
  VisitElements([&](GameObject& object, const UIPlacement& placement) {
    for (const auto& component : object.Components())
      if (auto* graphic = dynamic_cast<Graphic*>(component.get());
          graphic && !graphic->IsDestroyed() && graphic->IsActiveAndEnabled())
        graphic->Populate(placement, quads);
  });
}

}  // namespace sk
