#pragma once
// One on/off control (a key, a mouse or gamepad button, a scripted button) as it is seen live
// and frame by frame. A press that is released again before the next frame still counts as
// held for that one frame, so a quick tap is never lost.
namespace sk {

struct DigitalState {
  bool Live = false;        // down right now, as the device last reported
  bool PressLatch = false;  // went down at least once since the last frame began
  bool Held = false;        // held during the current frame
  bool WasHeld = false;     // held during the previous frame

  void Press() {
    Live = true;
    PressLatch = true;
  }
  void Release() { Live = false; }
  // Down for exactly the next frame, whatever happens to Live.
  void Tap() { PressLatch = true; }
  // The start of a frame: the events since the last one become this frame's state.
  void Advance() {
    WasHeld = Held;
    Held = Live || PressLatch;
    PressLatch = false;
  }
  bool Down() const { return Held && !WasHeld; }
  bool Up() const { return !Held && WasHeld; }
};

}  // namespace sk
