#pragma once
// Something drawn over the 3D frame in screen space after every camera (UI canvases, the
// advert panel). The render system knows overlays only through this interface, so the UI
// module can draw through rendering without rendering knowing the UI.
#include <cstdint>
#include <vector>

#include "engine/render/device/UIQuad.h"

namespace sk {

class RenderOverlay {
 public:
  virtual ~RenderOverlay() = default;
  // Lower orders draw first (further back); equal orders draw in ascending tie order.
  virtual int OverlayOrder() const { return 0; }
  virtual uint64_t OverlayTieOrder() const { return 0; }
  // Appends this frame's quads, in pixels of a screen of the given size (y down). Texture
  // pointers must stay valid until the frame is drawn.
  virtual void BuildOverlay(std::vector<UIQuad>& quads, Vec2 screenSize) = 0;
};

}  // namespace sk
