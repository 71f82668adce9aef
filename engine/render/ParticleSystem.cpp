/*
 * Emits, moves and expires particles on the CPU and turns them into quads for drawing. Update()
 * calls Simulate(), which first ages and moves the living particles, then walks through the
 * emission cycle and sends new ones through Emit() to SpawnOne(), the single place where particles
 * are added. Play() rewinds the clock, the emission carry and the burst index that this walk
 * advances. BuildQuads() reads the particles without changing them. Awake() has to seed the random
 * stream before anything is spawned.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(ParticleSystem);

namespace {
constexpr float Gravity = 9.81f;
}

void ParticleSystem::Burst::Reflect(Reflector<Burst>& r) {
  r.Field("Time", &Burst::Time, sk::Range(0, 3600));
  r.Field("Count", &Burst::Count, sk::Range(0, 10000));
}

void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
  r.Field("Duration", &ParticleSystem::Duration, sk::Range(0, 3600));
  r.Field("Looping", &ParticleSystem::Looping);
  r.Field("PlayOnAwake", &ParticleSystem::PlayOnAwake);
  r.Field("StartLifetime", &ParticleSystem::StartLifetime, sk::Range(0, 3600));
  r.Field("StartSpeed", &ParticleSystem::StartSpeed);
  r.Field("StartSize", &ParticleSystem::StartSize, sk::Range(0, 1e4));
  r.Field("StartColor", &ParticleSystem::StartColor);
  r.Field("StartRotation", &ParticleSystem::StartRotation);
  r.Field("GravityModifier", &ParticleSystem::GravityModifier);
  r.Field("Drag", &ParticleSystem::Drag, sk::Range(0, 1e4));
  r.Field("MaxParticles", &ParticleSystem::MaxParticles, sk::Range(0, 100000));
  r.Field("Simulation", &ParticleSystem::Simulation);
  r.Field("Shape", &ParticleSystem::Shape);
  r.Field("ShapeRadius", &ParticleSystem::ShapeRadius, sk::Range(0, 1e4));
  r.Field("ShapeAngle", &ParticleSystem::ShapeAngle, sk::Range(0, 180));
  r.Field("EmissionRate", &ParticleSystem::EmissionRate, sk::Range(0, 1e5));
  r.Field("Bursts", &ParticleSystem::Bursts);
  r.Field("SizeOverLifetime", &ParticleSystem::SizeOverLifetime);
  r.Field("ColorOverLifetime", &ParticleSystem::ColorOverLifetime);
  r.Field("Texture", &ParticleSystem::ParticleTexture);
  r.Field("Blend", &ParticleSystem::Blend);
}

void ParticleSystem::Awake() {
  // A stream of our own, fixed by the creation order: the same scene gives the same particles,
  // and the game's own random sequence is left alone.
  random_.Seed(Random::DefaultSeed, CreationOrder());
}

void ParticleSystem::OnEnable() {
  if (auto* system = RenderSystem::Current()) system->Register(this);
  if (PlayOnAwake) Play(false);
}

// Particles and playback state are kept, so a system enabled again without PlayOnAwake goes on
// from where it was.
void ParticleSystem::OnDisable() {
  if (auto* system = RenderSystem::Current()) system->Unregister(this);
}

void ParticleSystem::Update() { Simulate(Engine::Clock().DeltaTime()); }

void ParticleSystem::Play(bool withChildren) {
  if (withChildren) {
    // This branch returns without starting the system itself, so the list has to contain it too.
    // Passing false keeps the calls from descending again and playing a system twice.
    for (ParticleSystem* system : GetComponentsInChildren<ParticleSystem>(false)) system->Play(false);
    return;
  }
  // Simulate() walks the bursts with one index and stops at the first that is not yet due, so they
  // must be in time order. Bursts changed during playback stay unsorted until the next Play().
  std::stable_sort(Bursts.begin(), Bursts.end(), [](const Burst& a, const Burst& b) { return a.Time < b.Time; });
  time_ = 0.0f;
  emitCarry_ = 0.0f;
  nextBurst_ = 0;
  emitting_ = true;
  played_ = true;
  // Bursts at the very start show in the frame that asked for them.
  Simulate(0.0f);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  if (withChildren) {
    for (ParticleSystem* system : GetComponentsInChildren<ParticleSystem>(true)) system->Stop(false, clear);
    return;
  }
  emitting_ = false;
  if (clear) Clear(false);
}

void ParticleSystem::Clear(bool withChildren) {
  if (withChildren) {
    for (ParticleSystem* system : GetComponentsInChildren<ParticleSystem>(true)) system->Clear(false);
    return;
  }
  particles_.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (!withChildren) return emitting_ || !particles_.empty();
  for (ParticleSystem* system : GetComponentsInChildren<ParticleSystem>(true))
    if (system->IsAlive(false)) return true;
  return false;
}

Vec3 ParticleSystem::ShapeDirection() {
  switch (Shape) {
    case EmitterShape::Sphere:
      return random_.OnUnitSphere();
    case EmitterShape::Cone: {
      // Uniform over the spherical cap around +z.
      float maxAngle = glm::radians(std::clamp(ShapeAngle, 0.0f, 180.0f));
      // Bands of equal height on a sphere have equal area, so the cosine is drawn evenly, not the
      // angle. With ShapeAngle 60 it lies between 0.5 and 1; drawing the angle evenly would crowd
      // the particles around the axis.
      float cosTheta = 1.0f - random_.Value() * (1.0f - std::cos(maxAngle));
      // The max keeps a rounding error from handing sqrt a negative number.
      float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
      float phi = random_.Value() * glm::two_pi<float>();
      return Vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    }
    case EmitterShape::Point:
      break;
  }
  return Vec3(0.0f, 0.0f, 1.0f);
}

void ParticleSystem::SpawnOne(const EmitParams& params) {
  // At the limit the particle is dropped, not postponed, and takes nothing from the random stream.
  // A negative MaxParticles counts as 0.
  if (static_cast<int>(particles_.size()) >= std::max(0, MaxParticles)) return;
  const Transform& transform = GetTransform();
  bool world = Simulation == SimulationSpace::World;
  // Shape values in the object's space; world simulation turns them into the world.
  Vec3 localDirection = ShapeDirection();
  Vec3 localOffset(0.0f);
  if (ShapeRadius > 0.0f) {
    if (Shape == EmitterShape::Sphere) {
      localOffset = random_.InsideUnitSphere() * ShapeRadius;
    } else if (Shape == EmitterShape::Cone) {
      Vec2 disc = random_.InsideUnitCircle() * ShapeRadius;
      localOffset = Vec3(disc.x, disc.y, 0.0f);
    }
  }
  Particle p;
  if (params.Position) {
    p.Position = *params.Position;
  } else {
    p.Position = world ? transform.TransformPoint(localOffset) : localOffset;
  }
  if (params.Velocity) {
    p.Velocity = *params.Velocity;
  } else {
    Vec3 direction = world ? transform.TransformDirection(localDirection) : localDirection;
    p.Velocity = direction * StartSpeed;
  }
  p.StartSize = params.StartSize.value_or(StartSize);
  p.Lifetime = params.StartLifetime.value_or(StartLifetime);
  p.StartColor = params.StartColor.value_or(StartColor);
  p.Rotation = StartRotation != 0.0f ? random_.Range(-StartRotation, StartRotation) : 0.0f;
  // A particle with no life is gone before it could be drawn.
  if (!(p.Lifetime > 0.0f)) return;
  particles_.push_back(p);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
  for (int i = 0; i < count; ++i) SpawnOne(params);
}

void ParticleSystem::Emit(int count) { Emit(EmitParams{}, count); }

void ParticleSystem::Simulate(float dt) {
  dt = std::max(0.0f, dt);
  // Living particles move before new ones are added, so a new one leaves this call at age 0, where
  // it was spawned.
  if (dt > 0.0f && !particles_.empty()) {
    Vec3 gravity(0.0f, -Gravity * GravityModifier, 0.0f);
    // Local particles turn with the object when drawn, so gravity is turned the opposite way here
    // to keep pulling down in the world.
    if (Simulation == SimulationSpace::Local) gravity = GetTransform().InverseTransformDirection(gravity);
    // Drag 2 with dt 0.1 keeps 0.8 of the velocity. Drag 20 would give -1 and is held at 0: drag
    // can stop a particle but not reverse it.
    float keep = Drag > 0.0f ? std::max(0.0f, 1.0f - Drag * dt) : 1.0f;
    for (auto& p : particles_) {
      p.Age += dt;
      p.Velocity = (p.Velocity + gravity * dt) * keep;
      p.Position += p.Velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.Age >= p.Lifetime; });
  }

  float remaining = dt;
  // The minimum keeps a looping system with Duration 0 from repeating steps of length 0 forever.
  const float cycle = std::max(Duration, 1e-3f);
  // Each pass runs to the end of dt or of the cycle, whichever comes first. With a looping cycle
  // of 1, time_ 0.75 and dt 0.5, the first pass covers 0.25 and wraps, and the second leaves time_
  // at 0.25.
  while (emitting_) {
    float step = std::min(remaining, cycle - time_);
    // Bursts due up to and including this moment go off below. It stays within the cycle, so a
    // burst timed later than the cycle's length does not fire.
    float end = time_ + step;
    if (EmissionRate > 0.0f) {
      // The fraction left over is carried on so that slow rates still emit: at 10 a second and
      // steps of 0.25, the first step owes 2.5 and emits 2, the next owes 3 and emits 3.
      emitCarry_ += EmissionRate * step;
      int count = static_cast<int>(std::floor(emitCarry_));
      emitCarry_ -= static_cast<float>(count);
      Emit(count);
    }
    while (nextBurst_ < Bursts.size() && Bursts[nextBurst_].Time <= end) Emit(std::max(0, Bursts[nextBurst_++].Count));
    time_ = end;
    remaining -= step;
    if (time_ < cycle) break;
    if (!Looping) {
      emitting_ = false;
      break;
    }
    // The next cycle starts now: its bursts at 0 go off in this same step.
    time_ = 0.0f;
    nextBurst_ = 0;
  }
}

// Appends to out without clearing it, so several systems can fill one list.
void ParticleSystem::BuildQuads(std::vector<ParticleQuad>& out) const {
  bool local = Simulation == SimulationSpace::Local;
  const Mat4* toWorld = local ? &GetTransform().LocalToWorld() : nullptr;
  bool sizeCurve = !SizeOverLifetime.Keys().empty();
  for (const auto& p : particles_) {
    // SpawnOne() keeps no particle without a positive lifetime, so this never divides by zero.
    float t = std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
    ParticleQuad quad;
    quad.Size = p.StartSize * (sizeCurve ? SizeOverLifetime.Evaluate(t) : 1.0f);
    quad.QuadColor = p.StartColor * ColorOverLifetime.Evaluate(t);
    // Quads that would be invisible, by size or by alpha, are left out before the transform is
    // spent on them.
    if (quad.Size <= 0.0f || quad.QuadColor.w <= 0.0f) continue;
    quad.Position = local ? Vec3(*toWorld * Vec4(p.Position, 1.0f)) : p.Position;
    quad.Rotation = p.Rotation;
    out.push_back(quad);
  }
}

}  // namespace sk
