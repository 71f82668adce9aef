#pragma once
// The finish cinematic's camera: when it is shown it takes its place at the "CameraPath"
// anchor of the car the player drives (which the camera path then leaves behind on the
// road), and from there it keeps turning to watch the car go by.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class PathCamera : public sk::Component {
 public:
  // Height above the car's origin that the camera looks at, metres.
  float LookHeight = 0.8f;

  void OnEnable() override;
  void LateUpdate() override;

  static void Reflect(sk::Reflector<PathCamera>& r);

 private:
  sk::Ref<sk::GameObject> anchor_;
  sk::Ref<sk::GameObject> car_;
};
