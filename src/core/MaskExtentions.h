#pragma once
// Layer masks: bit n of a mask stands for layer n.
class MaskExtentions {
 public:
  // True when bit (layer mod 32) of the mask is set; layer 33 tests bit 1.
  static bool LayerInMask(int mask, int layer);
};
