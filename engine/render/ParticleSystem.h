#pragma once
// Simple CPU particles: camera-facing quads that move, fall and fade. A system emits
//  - single particles with given parameters (Emit(EmitParams)): dust at a wheel, a spark;
//  - its authored effect when played: a stream of EmissionRate particles a second and the
//    Bursts, for Duration seconds (again and again when Looping); Play also plays the
//    systems on the children, so an impact effect made of several systems starts as one.
// Particles live in the world (or follow the object with Simulation "Local"), age with game
// time, and are drawn with the size and colour curves over their life. Lifetime 0 means the
// particle is gone before it is drawn.
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Random.h"
#include "engine/core/Types.h"
#include "engine/data/AssetRef.h"
#include "engine/render/ColorGradient.h"
#include "engine/render/RenderEnumNames.h"
#include "engine/render/Texture.h"
#include "engine/render/device/ParticleBatch.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

enum class SimulationSpace { World, Local };
enum class EmitterShape { Point, Sphere, Cone };

template <>
struct EnumNames<SimulationSpace> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, SimulationSpace> Names[] = {{"World", SimulationSpace::World},
                                                                      {"Local", SimulationSpace::Local}};
};
template <>
struct EnumNames<EmitterShape> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, EmitterShape> Names[] = {
      {"Point", EmitterShape::Point}, {"Sphere", EmitterShape::Sphere}, {"Cone", EmitterShape::Cone}};
};

// What one emitted particle starts with; what is left out comes from the system's settings
// (and its shape, for the position and the direction of the start speed).
struct EmitParams {
  std::optional<Vec3> Position;  // in the simulation space (world by default)
  std::optional<Vec3> Velocity;
  std::optional<float> StartSize;
  std::optional<float> StartLifetime;
  std::optional<Color> StartColor;
};

class ParticleSystem : public Component {
 public:
  struct Burst {
    float Time = 0.0f;  // seconds after the start of each cycle
    int Count = 10;
    static void Reflect(Reflector<Burst>& r);
  };
  struct Particle {
    Vec3 Position{0.0f};
    Vec3 Velocity{0.0f};
    float Age = 0.0f;
    float Lifetime = 1.0f;
    float StartSize = 1.0f;
    Color StartColor{1.0f};
    float Rotation = 0.0f;
  };

  // --- authored settings ---------------------------------------------------------------
  float Duration = 1.0f;  // seconds of one cycle of the effect
  bool Looping = false;
  bool PlayOnAwake = true;     // plays when enabled
  float StartLifetime = 1.0f;  // seconds
  float StartSpeed = 5.0f;     // metres per second, along the shape's direction
  float StartSize = 1.0f;      // metres
  sk::Color StartColor{1.0f};
  float StartRotation = 0.0f;    // degrees; random in ±StartRotation
  float GravityModifier = 0.0f;  // share of the world's gravity (9.81 m/s² down)
  float Drag = 0.0f;             // per second, slows the particles
  int MaxParticles = 1000;       // alive at once; further emissions are dropped
  SimulationSpace Simulation = SimulationSpace::World;
  EmitterShape Shape = EmitterShape::Cone;
  float ShapeRadius = 0.0f;   // metres the particles start around the object
  float ShapeAngle = 25.0f;   // Cone: half angle of the directions about the forward axis
  float EmissionRate = 0.0f;  // particles a second while playing
  std::vector<Burst> Bursts;
  AnimationCurve SizeOverLifetime;    // multiplier over 0..1 of the life; no keys: 1
  ColorGradient ColorOverLifetime;    // multiplier over 0..1 of the life; no keys: white
  AssetRef<Texture> ParticleTexture;  // "Texture" in the data; none: a soft round dot
  BlendMode Blend = BlendMode::Alpha;

  // --- control -----------------------------------------------------------------------------
  // Starts the effect from its beginning (and the child systems' effects).
  void Play(bool withChildren = true);
  // Stops emitting; particles alive live on unless clear is set.
  void Stop(bool withChildren = true, bool clear = false);
  // Removes every particle alive.
  void Clear(bool withChildren = true);
  // One particle with the given start values (the rest from the settings).
  void Emit(const EmitParams& params, int count = 1);
  // Particles with the authored start values, from the shape.
  void Emit(int count);
  // Emitting, or played and with particles still alive.
  bool IsPlaying() const { return emitting_ || (played_ && !particles_.empty()); }
  bool IsEmitting() const { return emitting_; }
  bool IsAlive(bool withChildren = true) const;
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }
  // Seconds into the current cycle.
  float PlaybackTime() const { return time_; }

  // Moves the effect on by dt seconds (the engine calls it with the frame's game time).
  void Simulate(float dt);
  // This frame's quads in world space (the render system draws them).
  void BuildQuads(std::vector<ParticleQuad>& out) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Reflect(Reflector<ParticleSystem>& r);

 private:
  void SpawnOne(const EmitParams& params);
  Vec3 ShapeDirection();

  std::vector<Particle> particles_;
  Random random_;
  float time_ = 0.0f;
  float emitCarry_ = 0.0f;  // fraction of a particle owed by the emission rate
  size_t nextBurst_ = 0;
  bool emitting_ = false;
  bool played_ = false;
};

}  // namespace sk
