#pragma once
// Scenes heard through the audio module on a loopback device: the engine runs frame by
// frame and after every frame the frame's length of sound is mixed and kept, so what is
// measured is what a player would have heard while the frames ran.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "AudioTestSupport.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk::audiotest {

constexpr float Audible = 0.01f;  // RMS above this is a sound
constexpr float Silent = 1e-4f;   // RMS below this is nothing
constexpr int FramesPerSecond = 60;
constexpr int SamplesPerFrame = Rate / FramesPerSecond;

inline Quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0.0f, 1.0f, 0.0f)); }

// An engine with the audio module on a stereo loopback device, and a listener at the
// origin facing +z.
class AudioSceneTest : public ::testing::Test {
 protected:
  AudioSceneTest() : Audio(TheEngine.AddModule<AudioSystem>(AudioSystem::Options::Loopback(Rate))) {}

  void SetUp() override {
    ASSERT_EQ(Audio.Device().Backend(), AudioBackend::Loopback);
    ListenerObject = GameObject::Create("Listener");
    Listener = ListenerObject->AddComponent<AudioListener>();
  }

  // Runs the engine for `seconds` in frames of 1/60 s; returns the sound of those frames.
  Recording Run(float seconds) {
    Recording heard;
    const int frames = static_cast<int>(std::lround(seconds * FramesPerSecond));
    heard.Samples.assign(size_t(frames) * SamplesPerFrame * 2, 0.0f);
    for (int i = 0; i < frames; ++i) {
      TheEngine.Frame(1.0 / FramesPerSecond);
      EXPECT_TRUE(
          Audio.Device().RenderSamples(heard.Samples.data() + size_t(i) * SamplesPerFrame * 2, SamplesPerFrame));
    }
    return heard;
  }

  // An object at `position` with a source playing `clip` fully 3D, looping.
  AudioSource* Source3D(const std::string& clip, const Vec3& position, const std::string& name = "Speaker") {
    GameObject* object = GameObject::Create(name);
    object->GetTransform().SetPosition(position);
    auto* source = object->AddComponent<AudioSource>();
    source->Clip = AudioSystem::Asset(clip);
    source->SpatialBlend = 1.0f;
    source->Loop = true;
    return source;
  }

  sk::Engine TheEngine;
  AudioSystem& Audio;
  GameObject* ListenerObject = nullptr;
  AudioListener* Listener = nullptr;
};

}  // namespace sk::audiotest
