/*
 * Gathers debug lines into one shared buffer: listed sources draw first, in the order they were
 * added, then the live scene components that can draw. Each Collect clears that buffer, so the
 * reference it returned earlier shows the new lines.
 */
#include "engine/scene/DebugDraw.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace sk {

DebugDraw* DebugDraw::Current() { return Engine::Exists() ? Engine::Get().GetModule<DebugDraw>() : nullptr; }

void DebugDraw::AddSource(DebugDrawSource* source) {
  // A source is listed once however often it is added; a second entry would draw its lines twice.
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void DebugDraw::RemoveSource(DebugDrawSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

DebugDrawSource& DebugDraw::AddOwnedSource(std::unique_ptr<DebugDrawSource> source) {
  // Taken before the move, which leaves the parameter null.
  DebugDrawSource& added = *source;
  owned_.push_back(std::move(source));
  AddSource(&added);
  return added;
}

const DebugLines& DebugDraw::Collect() {
  lines_.Clear();
  for (DebugDrawSource* source : sources_) source->DrawDebug(lines_);
  // Without an engine there are no scenes to walk, but listed sources have still drawn.
  if (!Engine::Exists()) return lines_;
  for (Scene* scene : Engine::Get().LoadedScenes())
    for (GameObject* object : scene->AllObjects()) {
      if (!object->ActiveInHierarchy()) continue;
      for (const auto& component : object->Components())
        if (component->Enabled() && !component->IsDestroyed())
          if (auto* source = dynamic_cast<DebugDrawSource*>(component.get())) source->DrawDebug(lines_);
    }
  return lines_;
}

}  // namespace sk
