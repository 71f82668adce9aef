#pragma once
// One coin of the coin effect: it pops out from where it was placed, drifts apart from the
// others for a moment (slowing down), then flies to the coin counter while it shrinks, and
// pays 50 coins when it arrives. It advances once per physics step.
//
// Positions are the coin's place in its parent's units (its RectTransform's local position);
// the counter's place is read in the same units at every step, so a counter that moves is
// still reached.
#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIImage.h"

class CollectingEffectController;
class ItemDisplayer;

enum class PLAY_SOUND_MODE { NONE = 0, AT_BEGINNING = 1, AT_THE_END = 2 };
enum class EXPANSION_MODE { UPWARD = 0, EXPLOSION = 1 };

class CollectingAnimation : public sk::Component {
 public:
  static constexpr int CoinValue = 50;

  float _moveUpFactor = 8.0f;           // units per step of the pop
  float _moveHorizontalFactor = 3.0f;   // units per step of the sideways drift
  float _scaleDiminutionFactor = 2.0f;  // the coin ends at its scale divided by this
  float _expansionDuration = 1.0f;      // length of the pop, animation time
  float _animationSpeed = 2.0f;         // animation time per second
  sk::Ref<sk::UIImage> _image;
  bool _animationRunning = false;

  sk::Ref<CollectingEffectController> _collectinEffectController;
  sk::Ref<sk::Transform> _itemDisplayerTransform;
  sk::Ref<ItemDisplayer> _itemDisplayer;
  PLAY_SOUND_MODE _playSoundMode = PLAY_SOUND_MODE::NONE;
  EXPANSION_MODE _expansionMode = EXPANSION_MODE::UPWARD;

  void Initialize(sk::Transform* destination, sk::Transform* parent, sk::Vec3 localPosition, sk::Vec3 localScale,
                  PLAY_SOUND_MODE playSoundMode, EXPANSION_MODE expansionMode,
                  CollectingEffectController* collectingEffectController);
  void StartAnimation();

  static void Reflect(sk::Reflector<CollectingAnimation>& r);

 private:
  sk::Routine Animate();
  sk::Vec2 Position() const;
  void SetPosition(sk::Vec2 position);
  sk::Vec2 DestinationPosition() const;
  void PlaySound() const;
};

template <>
struct sk::EnumNames<PLAY_SOUND_MODE> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, PLAY_SOUND_MODE> Names[] = {{"NONE", PLAY_SOUND_MODE::NONE},
                                                                      {"AT_BEGINNING", PLAY_SOUND_MODE::AT_BEGINNING},
                                                                      {"AT_THE_END", PLAY_SOUND_MODE::AT_THE_END}};
};

template <>
struct sk::EnumNames<EXPANSION_MODE> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, EXPANSION_MODE> Names[] = {{"UPWARD", EXPANSION_MODE::UPWARD},
                                                                     {"EXPLOSION", EXPANSION_MODE::EXPLOSION}};
};
