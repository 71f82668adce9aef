#pragma once
// Shows, hides or toggles an object when the button on the same object is clicked: how a
// settings button opens its panel and the panel's close button hides it, without a component
// of their own.
#include <utility>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Button;

enum class ActivateMode { Show, Hide, Toggle };

template <>
struct EnumNames<ActivateMode> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, ActivateMode> Names[] = {
      {"Show", ActivateMode::Show}, {"Hide", ActivateMode::Hide}, {"Toggle", ActivateMode::Toggle}};
};

class ActivateOnClick : public Component {
 public:
  Ref<GameObject> Target;
  ActivateMode Mode = ActivateMode::Toggle;

  // Does to Target what Mode says.
  void Apply();

  // Listens to the Button of its object (an error line when there is none).
  void Awake() override;
  void OnDestroy() override;

  static void Reflect(Reflector<ActivateOnClick>& r);

 private:
  Ref<Button> button_;
  EventToken token_ = 0;
};

}  // namespace sk
