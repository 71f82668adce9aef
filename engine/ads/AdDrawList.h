#pragma once
// What the advert overlay wants drawn this frame, for the renderer or UI to consume: filled
// boxes, then texts over them, in order. Coordinates are pixels of the 1920x1080 reference
// screen from its top-left corner, y down; the consumer scales them to the real screen.
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace sk {

struct AdDrawList {
  struct Box {
    Vec4 Rect{0.0f};  // x, y, width, height
    Color Fill{1.0f};
  };
  struct Text {
    std::string Value;
    Vec2 Center{0.0f};   // the text is centred on this point
    float Size = 32.0f;  // height of a line, reference pixels
    Color Tint{1.0f};
  };

  Vec2 ReferenceSize{1920.0f, 1080.0f};
  std::vector<Box> Boxes;
  std::vector<Text> Texts;

  bool Empty() const { return Boxes.empty() && Texts.empty(); }
};

}  // namespace sk
