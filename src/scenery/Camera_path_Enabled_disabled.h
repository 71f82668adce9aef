#pragma once
// Makes sure the finish camera path starts hidden, whatever state it was authored in.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class Camera_path_Enabled_disabled : public sk::Component {
 public:
  sk::Ref<sk::GameObject> Camera_path_object;

  void Start() override;

  static void Reflect(sk::Reflector<Camera_path_Enabled_disabled>& r);
};
