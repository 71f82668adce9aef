#pragma once
// Cars heard and seen: the car tests' flat road with the audio module on a stereo loopback
// device (every frame's length of sound is mixed and kept, so what is measured is what a
// player would have heard), a null render device and a camera that sees the car (the effects
// of a car off screen are skipped), and the game's own car templates with their sounds and
// particles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "../../engine/audio/AudioTestSupport.h"
#include "../vehicle/CarTestSupport.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "fx/CarSFX.h"
#include "fx/CarVFX.h"
#include "vehicle/CarController.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/ObjectGroundEntity.h"
#include "vehicle/Wheel.h"

namespace fxtest {

using sk::audiotest::Left;
using sk::audiotest::Rate;
using sk::audiotest::Recording;
using sk::audiotest::Right;
constexpr float Audible = 0.01f;  // RMS above this is a sound
constexpr float Silent = 1e-4f;   // RMS below this is nothing

// Level of the sound above `corner` Hz (two one-pole high-passes): what a squeal, a hiss or
// a crash adds above the engine and the rolling rumble.
inline float HighBandLevel(const Recording& heard, float corner, float from, float to) {
  auto [first, last] = heard.Window(from, to);
  const double pull = 1.0 - std::exp(-2.0 * std::numbers::pi * corner / Rate);
  double low1 = 0.0, low2 = 0.0, sum = 0.0;
  for (int i = first; i < last; ++i) {
    const double x = 0.5 * (heard.Samples[size_t(i) * 2] + heard.Samples[size_t(i) * 2 + 1]);
    low1 += pull * (x - low1);
    const double high1 = x - low1;
    low2 += pull * (high1 - low2);
    const double high = high1 - low2;
    sum += high * high;
  }
  return last > first ? static_cast<float>(std::sqrt(sum / (last - first))) : 0.0f;
}

// The strongest frequency of the left channel in [from, to) seconds between lo and hi Hz.
inline float DominantFrequency(const Recording& heard, float from, float to, float lo, float hi) {
  float best = lo, strongest = 0.0f;
  for (float hz = lo; hz <= hi; hz += 1.0f) {
    const float a = heard.Amplitude(Left, hz, from, to);
    if (a > strongest) strongest = a, best = hz;
  }
  return best;
}

class FxWorld : public cartest::CarScene {
 public:
  static constexpr int SamplesPerStep = static_cast<int>(Rate * Step);

  sk::AudioSystem& Audio = engine.AddModule<sk::AudioSystem>(sk::AudioSystem::Options::Loopback(Rate));
  sk::RenderSystem& Render = engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>());
  sk::GameObject* Eye = nullptr;  // the camera, which is also the listener
  Recording Heard;

  FxWorld() {
    Eye = sk::GameObject::Create("Eye");
    Eye->GetTransform().SetPosition(sk::Vec3(0.0f, 2.0f, -8.0f));
    Eye->AddComponent<sk::Camera>()->FarClipPlane = 2000.0f;
    Eye->AddComponent<sk::AudioListener>();
  }

  // A surface of the game's ("data/grounds/asphalt.json") on the whole road.
  std::shared_ptr<GroundConfig> Surface(const std::string& path) {
    auto config = std::dynamic_pointer_cast<GroundConfig>(
        sk::Resources::LoadDataAsset(path, &sk::TypeRegistry::InfoOf<GroundConfig>()));
    EXPECT_TRUE(config) << path;
    return config;
  }
  void PaveRoad(const std::string& path) {
    Ground->AddComponent<ObjectGroundEntity>()->GroundConfig = sk::AssetRef<GroundConfig>(Surface(path), path);
  }

  // Puts the listener (and the camera) on the car, looking along it from behind: no Doppler
  // shift, always the same distance.
  void RideAlong(CarController& car) {
    Eye->GetTransform().SetParent(&car.GetTransform(), false);
    Eye->GetTransform().SetLocalPosition(sk::Vec3(0.0f, 2.0f, -7.0f));
    Eye->GetTransform().SetLocalRotation(sk::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  }

  // Runs `seconds` in physics-step frames, keeping the sound; `each` runs before every frame
  // with the seconds recorded so far.
  void Listen(double seconds, const std::function<void(double)>& each = {}) {
    const int steps = static_cast<int>(std::lround(seconds / Step));
    for (int i = 0; i < steps; ++i) {
      if (each) each(Heard.Seconds());
      engine.Frame(Step);
      const size_t at = Heard.Samples.size();
      Heard.Samples.resize(at + size_t(SamplesPerStep) * 2);
      EXPECT_TRUE(Audio.Device().RenderSamples(Heard.Samples.data() + at, SamplesPerStep));
    }
  }
};

template <typename T>
T* FxOf(CarController& car) {
  return car.GetGameObject().GetComponentInChildren<T>();
}

}  // namespace fxtest
