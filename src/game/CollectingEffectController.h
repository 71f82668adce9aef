#pragma once
// The coin reward effect of the interface: pops coin images at a point of the screen, one
// every _emissionRate seconds, each flying on to the counter (CollectingAnimation). Coins are
// made on first need and reused once they have landed; a coin still flying is never taken
// over, so a second pop while the first flies makes new coins.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/data/TemplateRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "game/CollectingAnimation.h"

class CollectingEffectController : public sk::Component {
 public:
  // The controller created last.
  static inline sk::Ref<CollectingEffectController> _instance;

  PLAY_SOUND_MODE _playSoundMode = PLAY_SOUND_MODE::NONE;
  EXPANSION_MODE _expansionMode = EXPANSION_MODE::UPWARD;
  float _emissionRate = 0.1f;             // seconds between two coins
  sk::Ref<sk::Transform> _itemDisplayer;  // the counter, with its ItemDisplayer
  sk::Ref<sk::Transform> _popPosition;    // where coins appear (their parent)
  sk::TemplateRef<> _itemTemplate;        // one coin
  std::vector<sk::Ref<CollectingAnimation>> _itemList;
  sk::Ref<sk::AudioSource> _audioSource;
  // What a pop started by Call_collectItem pops.
  int CallQuantity = 5;
  // A button that calls Call_collectItem once and then stops being interactable.
  sk::Ref<sk::Button> CollectButton;

  void CollectItem(int quantity);
  // Moves the pop point to a screen pixel (y down) first.
  void CollectItemAtPosition(int quantity, sk::Vec2 screenPosition);
  void PlayCollectingSound();
  // The coin panel's button: pops CallQuantity coins 1 s later.
  void Call_collectItem();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<CollectingEffectController>& r);

 private:
  sk::Routine Pop(int quantity);
  CollectingAnimation* CoinFor(int index);
  sk::EventToken collectToken_ = 0;
};
