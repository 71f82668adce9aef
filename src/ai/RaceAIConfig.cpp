/*
 * Registers RaceAIConfig under its type; the header's Reflect lists the fields.
 */
#include "ai/RaceAIConfig.h"

SK_REGISTER_TYPE(RaceAIConfig);
