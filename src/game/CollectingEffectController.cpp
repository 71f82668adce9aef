/*
 * Pops a row of coins with a pause between them, drawing each from a list of coins made earlier.
 * The button, Call_collectItem and CollectItemAtPosition all end in CollectItem, which starts the
 * Pop routine. Pop asks CoinFor for a coin, sets it up and starts it; from then on the coin runs
 * by itself and comes back here only for its sound.
 */
#include "game/CollectingEffectController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

void CollectingEffectController::Awake() {
  _instance = this;
  _audioSource = GetGameObject().GetComponent<sk::AudioSource>();
}

void CollectingEffectController::Start() {
  if (!CollectButton) return;
  collectToken_ = CollectButton->OnClick.Add([this] {
    // One reward per panel: the button is spent once pressed.
    if (CollectButton) CollectButton->Interactable = false;
    Call_collectItem();
  });
}

void CollectingEffectController::OnDestroy() {
  // The click handler captures this, so it must not outlive the controller. A zero token means
  // that nothing was bound.
  if (CollectButton && collectToken_) CollectButton->OnClick.Remove(collectToken_);
}

void CollectingEffectController::CollectItem(int quantity) { StartRoutine(Pop(quantity)); }

void CollectingEffectController::CollectItemAtPosition(int quantity, sk::Vec2 screenPosition) {
  if (_popPosition) {
    sk::Transform* parent = _popPosition->Parent();
    auto* rect = _popPosition->GetGameObject().GetComponent<sk::RectTransform>();
    const sk::UIPlacement placement =
        parent ? sk::RectTransform::PlacementOf(parent->GetGameObject()) : sk::UIPlacement{};
    // If the pixel cannot be converted the pop point stays where it was, and the coins still pop.
    // A moved point stays moved for later pops.
    if (rect && placement.Valid)
      if (auto local = placement.ToLocal(screenPosition)) rect->SetLocalPosition(*local);
  }
  CollectItem(quantity);
}

void CollectingEffectController::PlayCollectingSound() {
  if (_audioSource) _audioSource->PlayOneShot(_audioSource->Clip);
}

void CollectingEffectController::Call_collectItem() {
  // CallQuantity is read when the second is over, not at the press.
  Invoke([this] { CollectItem(CallQuantity); }, 1.0f);
}

sk::Routine CollectingEffectController::Pop(int quantity) {
  for (int i = 0; i < quantity; ++i) {
    CollectingAnimation* coin = CoinFor(i);
    // A template that yields no coin ends the whole pop, so the error is logged once and not for
    // every coin.
    if (!coin) co_return;
    coin->Initialize(_itemDisplayer.Get(), _popPosition.Get(), sk::Vec3(0.0f), sk::Vec3(1.0f), _playSoundMode,
                     _expansionMode, this);
    coin->StartAnimation();
    co_await sk::WaitForSeconds{_emissionRate};
  }
}

// Reuses slot index if its coin is idle, otherwise appends a new one. With five coins in flight in
// slots 0 to 4, a second pop of five adds slots 5 to 9; once all have landed, the next pop of five
// takes 0 to 4 again.
CollectingAnimation* CollectingEffectController::CoinFor(int index) {
  if (index < static_cast<int>(_itemList.size()) && _itemList[index] && !_itemList[index]->_animationRunning)
    return _itemList[index].Get();
  sk::GameObject* made = _itemTemplate.Instantiate(_popPosition.Get());
  CollectingAnimation* coin = made ? made->GetComponent<CollectingAnimation>() : nullptr;
  if (!coin) {
    sk::Log::Error("[{0}] the coin template {1} has no CollectingAnimation", GetGameObject().Name, _itemTemplate.Path);
    if (made) sk::GameObject::Destroy(made);
    return nullptr;
  }
  _itemList.emplace_back(coin);
  return coin;
}

void CollectingEffectController::Reflect(sk::Reflector<CollectingEffectController>& r) {
  r.Field("_playSoundMode", &CollectingEffectController::_playSoundMode);
  r.Field("_expansionMode", &CollectingEffectController::_expansionMode);
  r.Field("_emissionRate", &CollectingEffectController::_emissionRate);
  r.Field("_itemDisplayer", &CollectingEffectController::_itemDisplayer);
  r.Field("_popPosition", &CollectingEffectController::_popPosition);
  r.Field("_itemTemplate", &CollectingEffectController::_itemTemplate);
  r.Field("CallQuantity", &CollectingEffectController::CallQuantity);
  r.Field("CollectButton", &CollectingEffectController::CollectButton);
}

SK_REGISTER_TYPE(CollectingEffectController);
