/*
 * Registers a component type with no reflected fields and no behaviour.
 */
#include "scenery/NewBehaviourScript.h"

void NewBehaviourScript::Reflect(sk::Reflector<NewBehaviourScript>&) {}

SK_REGISTER_TYPE(NewBehaviourScript);
