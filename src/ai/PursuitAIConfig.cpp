/*
 * Registers PursuitAIConfig under its type; the header's Reflect lists the fields.
 */
#include "ai/PursuitAIConfig.h"

SK_REGISTER_TYPE(PursuitAIConfig);
