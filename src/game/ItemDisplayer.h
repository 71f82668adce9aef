#pragma once
// The coin counter: shows the stored balance "Total_Coin" every frame, and adds coins to it
// as they arrive from the coin effect.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"

class ItemDisplayer : public sk::Component {
 public:
  sk::Ref<sk::Text> _itemDisplay;
  int _itemQuantity = 0;  // the balance shown

  // Adds to the stored balance (read just before) and shows the new one.
  void AddItem(int quantity);

  void Start() override;
  void Update() override;

  static void Reflect(sk::Reflector<ItemDisplayer>& r);

 private:
  void Show();
};
