#pragma once
// A text in the world (on a world-space canvas) that fades out and removes itself when a
// collider enters or leaves its trigger: a hint painted over the road that goes away once the
// car has driven through it. Any collider counts; the trigger's layers decide which objects
// can reach it. It fades once.
#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Text.h"

class DisappearingText : public sk::Component {
 public:
  // Which trigger event starts the fade.
  enum class DisappearAction { TriggerEnter = 0, TriggerExit = 1 };

  // The text that fades; its scene object is removed at the end (this component's object when
  // no text is set).
  sk::Ref<sk::Text> Text;
  // Seconds of the fade.
  float DisappearTime = 3.0f;
  DisappearAction Action = DisappearAction::TriggerEnter;
  // The fade, once started.
  sk::RoutineHandle DisappearRoutine;

  // The fade: the text's alpha falls from full to none over DisappearTime (its colour stays),
  // then its object is destroyed.
  sk::Routine OnDisappear();

  void OnTriggerEnter(sk::Collider& other) override;
  void OnTriggerExit(sk::Collider& other) override;
  // Switching the object off stops a fade under way; the next trigger event starts it anew.
  void OnDisable() override;

  static void Reflect(sk::Reflector<DisappearingText>& r);

 private:
  void StartFade();
  bool fadeStarted_ = false;
};

template <>
struct sk::EnumNames<DisappearingText::DisappearAction> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, DisappearingText::DisappearAction> Names[] = {
      {"TriggerEnter", DisappearingText::DisappearAction::TriggerEnter},
      {"TriggerExit", DisappearingText::DisappearAction::TriggerExit},
  };
};
