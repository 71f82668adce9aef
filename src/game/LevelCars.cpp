/*
 * Looks cars up by name on each call and caches nothing, so results follow cars being switched or
 * rebuilt.
 */
#include "game/LevelCars.h"

sk::GameObject* LevelCars::ActiveCar(int index) {
  sk::GameObject* car = sk::GameObject::Find(CarName(index));
  return car && car->ActiveInHierarchy() ? car : nullptr;
}

int LevelCars::DrivenCar(int count) {
  for (int i = 0; i < count; ++i)
    if (ActiveCar(i) && sk::GameObject::Find(RigName(i))) return i;
  return -1;
}
