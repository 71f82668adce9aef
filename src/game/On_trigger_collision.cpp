#include "game/On_trigger_collision.h"

SK_REGISTER_TYPE(On_trigger_collision);
