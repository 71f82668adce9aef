/*
 * Eases an object between its rest pose and the offsets of its tracks, one weight per track held
 * at the same index. SetBool changes a parameter and clears settled_; Update then moves the
 * weights each frame and rewrites the local transform until all have arrived. While settled,
 * Update returns at once and leaves the transform alone.
 */
#include "engine/scene/Animator.h"

#include <algorithm>

#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(Animator);

void Animator::Reflect(Reflector<Animator>& r) {
  r.Field("Parameters", &Animator::Parameters);
  r.Field("Tracks", &Animator::Tracks);
}

// Bytes are read as unsigned so that non-ASCII names hash alike whatever the sign of char. The
// resulting id may be negative.
int Animator::StringToHash(const std::string& name) {
  // FNV-1a: stable across runs and builds, so saved or authored ids keep their meaning.
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return static_cast<int>(hash);
}

// Hashes each name in turn; with duplicate names or colliding hashes the first parameter wins.
Animator::Parameter* Animator::Find(int id) {
  for (Parameter& p : Parameters)
    if (StringToHash(p.Name) == id) return &p;
  return nullptr;
}

const Animator::Parameter* Animator::Find(int id) const {
  for (const Parameter& p : Parameters)
    if (StringToHash(p.Name) == id) return &p;
  return nullptr;
}

void Animator::SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }

// Only a real change wakes Update; a Value written straight into Parameters while settled goes
// unnoticed.
void Animator::SetBool(int id, bool value) {
  Parameter* p = Find(id);
  if (!p || p->Value == value) return;
  p->Value = value;
  settled_ = false;
}

bool Animator::GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }

bool Animator::GetBool(int id) const {
  const Parameter* p = Find(id);
  return p && p->Value;
}

// Runs once only. Capturing again in mid-animation would take the offset pose for the rest pose
// and let offsets pile up.
void Animator::CaptureRest() {
  if (hasRest_) return;
  const Transform& t = GetTransform();
  restPosition_ = t.LocalPosition();
  restRotation_ = t.LocalRotation();
  restScale_ = t.LocalScale();
  hasRest_ = true;
}

void Animator::Start() {
  CaptureRest();
  weights_.assign(Tracks.size(), 0.0f);
  // Parameters authored true start at their pose.
  for (size_t i = 0; i < Tracks.size(); ++i) weights_[i] = GetBool(Tracks[i].Parameter) ? 1.0f : 0.0f;
  ApplyPose();
}

void Animator::Update() {
  if (settled_) return;
  CaptureRest();
  // Tracks added after Start begin at weight 0.
  weights_.resize(Tracks.size(), 0.0f);
  const float dt = Engine::Clock().DeltaTime();
  bool moving = false;
  for (size_t i = 0; i < Tracks.size(); ++i) {
    const float target = GetBool(Tracks[i].Parameter) ? 1.0f : 0.0f;
    const float speed = Tracks[i].Speed;
    // Speed 6 at 1/60 s closes a tenth of the gap per frame: 0, 0.1, 0.19. The cap at 1 stops a
    // long frame from overshooting.
    weights_[i] = speed > 0.0f ? weights_[i] + (target - weights_[i]) * std::min(1.0f, speed * dt) : target;
    // Close enough to be still: snap, so a settled animator costs nothing.
    if (std::abs(target - weights_[i]) < 1e-3f)
      weights_[i] = target;
    else
      moving = true;
  }
  ApplyPose();
  settled_ = !moving;
}

// Always starts from the rest pose, so nothing accumulates between frames. Scales multiply: two
// tracks of factor 2 at weight 0.5 give 1.5 × 1.5 = 2.25.
void Animator::ApplyPose() {
  Vec3 position = restPosition_, scale = restScale_, euler(0.0f);
  for (size_t i = 0; i < Tracks.size() && i < weights_.size(); ++i) {
    const float w = weights_[i];
    if (w == 0.0f) continue;
    position += Tracks[i].Position * w;
    euler += Tracks[i].Rotation * w;
    scale *= glm::mix(Vec3(1.0f), Tracks[i].Scale, w);
  }
  Transform& t = GetTransform();
  t.SetLocalPosition(position);
  t.SetLocalRotation(restRotation_ * VecMath::Euler(euler));
  t.SetLocalScale(scale);
}

}  // namespace sk
