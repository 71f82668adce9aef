/*
 * Mirrors the balance kept by PlayerData, reading it afresh each frame so that changes made
 * elsewhere show too.
 */
#include "game/ItemDisplayer.h"

#include <string>

#include "game/LevelRun.h"
#include "game/PlayerData.h"

void ItemDisplayer::Start() {
  _itemQuantity = PlayerData::TotalCoin();
  Show();
}

void ItemDisplayer::Update() {
  _itemQuantity = PlayerData::TotalCoin();
  Show();
}

void ItemDisplayer::AddItem(int quantity) {
  const int before = PlayerData::TotalCoin();
  PlayerData::AddTotalCoin(quantity);
  _itemQuantity = PlayerData::TotalCoin();
  // Counts the measured change, not quantity: a balance going from 120 to 170 adds 50.
  LevelRun::CoinsAdded += _itemQuantity - before;
  Show();
}

void ItemDisplayer::Show() {
  if (_itemDisplay) _itemDisplay->SetText(std::to_string(_itemQuantity));
}

void ItemDisplayer::Reflect(sk::Reflector<ItemDisplayer>& r) { r.Field("_itemDisplay", &ItemDisplayer::_itemDisplay); }

SK_REGISTER_TYPE(ItemDisplayer);
