/*
 * Turns a trigger event into a fade routine that lowers the text's alpha frame by frame and then
 * destroys the object. StartFade ignores further triggers while its flag is set, and OnDisable
 * clears both the flag and the handle.
 */
#include "fx/DisappearingText.h"

#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

void DisappearingText::OnTriggerEnter(sk::Collider&) {
  if (Action == DisappearAction::TriggerEnter) StartFade();
}

void DisappearingText::OnTriggerExit(sk::Collider&) {
  if (Action == DisappearAction::TriggerExit) StartFade();
}

void DisappearingText::StartFade() {
  if (fadeStarted_) return;
  fadeStarted_ = true;
  DisappearRoutine = StartRoutine(OnDisappear());
}

void DisappearingText::OnDisable() {
  if (DisappearRoutine) StopRoutine(DisappearRoutine);
  DisappearRoutine = {};
  fadeStarted_ = false;
}

sk::Routine DisappearingText::OnDisappear() {
  // With DisappearTime 3, one second leaves the timer at 2 and the alpha at 0.67; a time of zero
  // skips the loop and destroys at once.
  float timer = DisappearTime;
  while (timer > 0.0f) {
    timer -= sk::Engine::Clock().DeltaTime();
    if (Text) Text->Color.w = timer > 0.0f ? timer / DisappearTime : 0.0f;
    co_await sk::NextFrame{};
  }
  sk::GameObject::Destroy(Text ? &Text->GetGameObject() : &GetGameObject());
}

void DisappearingText::Reflect(sk::Reflector<DisappearingText>& r) {
  r.Field("Text", &DisappearingText::Text);
  r.Field("DisappearTime", &DisappearingText::DisappearTime);
  r.Field("Action", &DisappearingText::Action);
}

SK_REGISTER_TYPE(DisappearingText);
