#pragma once
// The engine's maths in one include: scalar helpers (Mathf) and vectors and rotations under
// the engine's axis and angle conventions (VecMath).
#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"
