/*
 * Switches on the listed effects when a collider enters, whatever it belongs to; empty slots are
 * skipped.
 */
#include "scenery/WinCrackerScript.h"

void WinCrackerScript::OnTriggerEnter(sk::Collider&) {
  for (const sk::Ref<sk::GameObject>& effect : WinCrackerParticle)
    if (effect) effect->SetActive(true);
}

void WinCrackerScript::Reflect(sk::Reflector<WinCrackerScript>& r) {
  r.Field("WinCrackerParticle", &WinCrackerScript::WinCrackerParticle);
}

SK_REGISTER_TYPE(WinCrackerScript);
