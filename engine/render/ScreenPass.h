#pragma once
// Something drawn with its own GL code over the finished frame, after the interface, in the
// frame's pixels (the debug tools' windows). The render system calls it once a frame on a
// device that has pixels; the frame then shows and is read back with it.
namespace sk {

class ScreenPass {
 public:
  virtual ~ScreenPass() = default;
  virtual void DrawScreenPass(int width, int height) = 0;
};

}  // namespace sk
