/*
 * Records where a moving object has been and turns the record into a strip for drawing. LateUpdate
 * drops expired points and then appends the current position, so points_ stays ordered from oldest
 * to newest; Expire relies on that order and looks at the front alone. BuildRibbon reads the
 * points without changing them and adds the object's live position as the newest end. Enabling and
 * disabling registers the component with the current render system, if there is one.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(TrailRenderer);

void TrailRenderer::Reflect(Reflector<TrailRenderer>& r) {
  r.Field("Time", &TrailRenderer::Time, sk::Range(0, 3600));
  r.Field("Width", &TrailRenderer::Width, sk::Range(0, 1e3));
  r.Field("WidthCurve", &TrailRenderer::WidthCurve, sk::Range(-1e3, 1e3));
  r.Field("Color", &TrailRenderer::Color);
  r.Field("FadeOut", &TrailRenderer::FadeOut);
  r.Field("MinVertexDistance", &TrailRenderer::MinVertexDistance, sk::Range(0, 1e3));
  r.Field("Emitting", &TrailRenderer::Emitting);
  r.Field("Alignment", &TrailRenderer::Alignment);
  r.Field("Texture", &TrailRenderer::TrailTexture);
  r.Field("Blend", &TrailRenderer::Blend);
}

void TrailRenderer::OnEnable() {
  if (auto* system = RenderSystem::Current()) system->Register(this);
}

void TrailRenderer::OnDisable() {
  if (auto* system = RenderSystem::Current()) system->Unregister(this);
}

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::Expire(float now) {
  while (!points_.empty() && now - points_.front().Laid >= Time) points_.pop_front();
}

void TrailRenderer::LateUpdate() {
  float now = Engine::Clock().GameTime();
  Expire(now);
  // Expiry ran above, so a trail that stops emitting still empties.
  if (!Emitting) return;
  Vec3 position = GetTransform().Position();
  float spacing = std::max(MinVertexDistance, 0.0f);
  if (points_.empty() || glm::distance(points_.back().Position, position) >= spacing)
    points_.push_back(Point{position, now});
}

// Appends to out, and with fewer than two points restores its former length, so what was there
// before survives.
bool TrailRenderer::BuildRibbon(std::vector<RibbonPoint>& out, Vec3& normal) const {
  float now = Engine::Exists() ? Engine::Clock().GameTime() : 0.0f;
  size_t first = out.size();
  bool curve = !WidthCurve.Keys().empty();
  auto add = [&](Vec3 position, float laid) {
    // Age runs from 0 when laid to 1 at expiry: with Time 5, a point laid 2 seconds ago has age
    // 0.4, and FadeOut leaves 0.6 of its alpha.
    float age = Time > 0.0f ? std::clamp((now - laid) / Time, 0.0f, 1.0f) : 1.0f;
    RibbonPoint point;
    point.Position = position;
    point.Width = Width * (curve ? WidthCurve.Evaluate(age) : 1.0f);
    point.PointColor = Color;
    if (FadeOut) point.PointColor.w *= 1.0f - age;
    out.push_back(point);
  };
  for (const auto& p : points_)
    if (now - p.Laid < Time) add(p.Position, p.Laid);
  // The newest end reaches the object while it lays points.
  Vec3 head = GetTransform().Position();
  if (Emitting && out.size() > first && glm::distance(out.back().Position, head) > 1e-4f) add(head, now);
  normal = Alignment == TrailAlignment::TransformUp ? GetTransform().Up() : Vec3(0.0f);
  if (out.size() - first < 2) {
    out.resize(first);
    return false;
  }
  return true;
}

}  // namespace sk
