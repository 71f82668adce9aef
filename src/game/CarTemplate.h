#pragma once
// One vehicle of the garage, at the vehicle index of its place in Car_Select's list: its
// display model in the showroom, its price and the four stats its bars show (0 to 100 each,
// derived from the vehicle's measured top speed, braking, engine power and boost).
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

struct CarTemplate {
  // The display model; every model but the shown one is inactive.
  sk::Ref<sk::GameObject> vehicle;
  // Price in coins (the starter vehicle, index 0, is never sold).
  int price = 0;
  int Speed = 0;
  int Break = 0;
  int Engine = 0;
  int Nitro = 0;
  // The name the garage shows for it.
  std::string Title;

  static void Reflect(sk::Reflector<CarTemplate>& r) {
    r.Field("vehicle", &CarTemplate::vehicle);
    r.Field("price", &CarTemplate::price);
    r.Field("Speed", &CarTemplate::Speed);
    r.Field("Break", &CarTemplate::Break);
    r.Field("Engine", &CarTemplate::Engine);
    r.Field("Nitro", &CarTemplate::Nitro);
    r.Field("Title", &CarTemplate::Title);
  }
};
