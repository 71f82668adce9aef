#pragma once
// The driver of a car: the six inputs the car reads every physics step. The player's input and
// the AI drivers implement it; they are scene components, and the car holds its driver by a
// handle that tests as missing once the driver's component is gone (InterfaceRef).
class ICarControl {
 public:
  virtual ~ICarControl() = default;

  // Throttle pedal, 0 … 1.
  virtual float Acceleration() const = 0;
  // Brake pedal, 0 … 1; with the automatic gearbox it also drives the car backwards.
  virtual float BrakeReverse() const = 0;
  // Steering, −1 (full left) … 1 (full right).
  virtual float Horizontal() const = 0;
  // Pitch control in the air (bikes), −1 … 1.
  virtual float Pitch() const = 0;
  virtual bool HandBrake() const = 0;
  virtual bool Boost() const = 0;
};
