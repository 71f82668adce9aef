#include "core/MaskExtentions.h"

bool MaskExtentions::LayerInMask(int mask, int layer) {
  // The bit number is taken modulo 32 with a non-negative result, so layer -1 tests bit 31.
  const unsigned bit = static_cast<unsigned>(layer) & 31u;
  return ((static_cast<unsigned>(mask) >> bit) & 1u) != 0;
}
