#pragma once
// Reflected types of the data-layer tests: one field of every kind the loader reads, a
// component that points at others, and a data asset.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Types.h"
#include "engine/data/AssetRef.h"
#include "engine/data/DataAsset.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Serializers.h"

namespace sktest {

enum class TestGear { Reverse = -1, Neutral = 0, Drive = 1 };

// A nested record.
struct TestRatio {
  float Ratio = 1.0f;
  int Teeth = 10;
  static void Reflect(sk::Reflector<TestRatio>& r) {
    r.Field("Ratio", &TestRatio::Ratio);
    r.Field("Teeth", &TestRatio::Teeth);
  }
};

class TestTuningAsset : public sk::DataAsset {
 public:
  float Grip = 1.0f;
  std::string Label;
  std::vector<float> Ratios;
  static void Reflect(sk::Reflector<TestTuningAsset>& r) {
    r.Field("Grip", &TestTuningAsset::Grip);
    r.Field("Label", &TestTuningAsset::Label);
    r.Field("Ratios", &TestTuningAsset::Ratios);
  }
};

// Another data asset type, pointing at a tuning asset of its own.
class TestTrackAsset : public sk::DataAsset {
 public:
  std::string Surface;
  sk::AssetRef<TestTuningAsset> Tuning;
  static void Reflect(sk::Reflector<TestTrackAsset>& r) {
    r.Field("Surface", &TestTrackAsset::Surface);
    r.Field("Tuning", &TestTrackAsset::Tuning);
  }
};

// An asset kind that is not data: read by a loader a module registers (as meshes or sounds are).
struct TestBlob {
  std::string Text;
};

// Points at other objects and components; used inside templates.
class LinkComponent : public sk::Component {
 public:
  int Id = 0;
  sk::Ref<sk::GameObject> Other;
  sk::Ref<LinkComponent> Peer;
  sk::Ref<sk::Transform> Pivot;
  static void Reflect(sk::Reflector<LinkComponent>& r) {
    r.Field("Id", &LinkComponent::Id);
    r.Field("Other", &LinkComponent::Other);
    r.Field("Peer", &LinkComponent::Peer);
    r.Field("Pivot", &LinkComponent::Pivot);
  }
};

// Counts its moments and notes whether its reference was there when it woke.
class AwakeProbeComponent : public sk::Component {
 public:
  sk::Ref<sk::GameObject> Target;
  int Awakes = 0;
  int Enables = 0;
  bool TargetSetInAwake = false;
  void Awake() override {
    ++Awakes;
    TargetSetInAwake = static_cast<bool>(Target);
  }
  void OnEnable() override { ++Enables; }
  static void Reflect(sk::Reflector<AwakeProbeComponent>& r) { r.Field("Target", &AwakeProbeComponent::Target); }
};

// A component type the copier knows nothing of (not registered).
class UnlistedComponent : public sk::Component {};

class FieldsComponent : public sk::Component {
 public:
  bool Flag = false;
  int Count = 0;
  uint8_t Small = 0;
  float Speed = 0.0f;
  double Precise = 0.0;
  std::string Title;
  TestGear Gear = TestGear::Neutral;
  TestGear GearByNumber = TestGear::Neutral;
  sk::Vec3 Offset{0.0f};
  sk::Quat Tilt{1.0f, 0.0f, 0.0f, 0.0f};
  sk::Color Tint{1.0f};
  std::vector<int> Numbers;
  std::vector<bool> Switches;
  std::vector<TestRatio> Ratios;
  sk::AnimationCurve Curve;
  TestRatio Main;
  std::optional<float> Limit;
  std::optional<sk::Ref<sk::GameObject>> MaybeTarget;
  sk::Ref<sk::GameObject> Target;
  sk::Ref<LinkComponent> Link;
  std::vector<sk::Ref<LinkComponent>> Links;
  sk::AssetRef<TestTuningAsset> Tuning;
  sk::AssetRef<TestTuningAsset> InlineTuning;
  // Fields with declared ranges.
  float Weight = 1.0f;
  std::vector<float> Spokes;
  sk::Vec3 Extent{1.0f};

  static void Reflect(sk::Reflector<FieldsComponent>& r) {
    r.Field("Flag", &FieldsComponent::Flag);
    r.Field("Count", &FieldsComponent::Count);
    r.Field("Small", &FieldsComponent::Small);
    r.Field("Speed", &FieldsComponent::Speed);
    r.Field("Precise", &FieldsComponent::Precise);
    r.Field("Title", &FieldsComponent::Title);
    r.Field("Gear", &FieldsComponent::Gear);
    r.Field("GearByNumber", &FieldsComponent::GearByNumber);
    r.Field("Offset", &FieldsComponent::Offset);
    r.Field("Tilt", &FieldsComponent::Tilt);
    r.Field("Tint", &FieldsComponent::Tint);
    r.Field("Numbers", &FieldsComponent::Numbers);
    r.Field("Switches", &FieldsComponent::Switches);
    r.Field("Ratios", &FieldsComponent::Ratios);
    r.Field("Curve", &FieldsComponent::Curve);
    r.Field("Main", &FieldsComponent::Main);
    r.Field("Limit", &FieldsComponent::Limit);
    r.Field("MaybeTarget", &FieldsComponent::MaybeTarget);
    r.Field("Target", &FieldsComponent::Target);
    r.Field("Link", &FieldsComponent::Link);
    r.Field("Links", &FieldsComponent::Links);
    r.Field("Tuning", &FieldsComponent::Tuning);
    r.Field("InlineTuning", &FieldsComponent::InlineTuning);
    r.Field("Weight", &FieldsComponent::Weight, sk::Positive().UpTo(100));
    r.Field("Spokes", &FieldsComponent::Spokes, sk::Range(0, 10));
    r.Field("Extent", &FieldsComponent::Extent, sk::NonNegative());
  }
};

// A derived component: base fields are read through the base's Reflect.
class DerivedLinkComponent : public LinkComponent {
 public:
  float Extra = 0.0f;
  static void Reflect(sk::Reflector<DerivedLinkComponent>& r) {
    r.Base<LinkComponent>();
    r.Field("Extra", &DerivedLinkComponent::Extra);
  }
};

}  // namespace sktest

template <>
struct sk::EnumNames<sktest::TestGear> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, sktest::TestGear> Names[] = {{"Reverse", sktest::TestGear::Reverse},
                                                                       {"Neutral", sktest::TestGear::Neutral},
                                                                       {"Drive", sktest::TestGear::Drive}};
};
