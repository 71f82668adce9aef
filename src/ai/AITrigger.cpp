/*
 * Registers the boost volume component, whose one field the header reflects.
 */
#include "ai/AITrigger.h"

SK_REGISTER_TYPE(AITrigger);
