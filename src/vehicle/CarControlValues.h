#pragma once
// A driver that keeps its six inputs as plain values: it works them out (from the player's
// devices, or an AI's view of the road) and the car reads them back every physics step.
#include "vehicle/ICarControl.h"

class CarControlValues : public ICarControl {
 public:
  float Acceleration() const override { return acceleration_; }
  float BrakeReverse() const override { return brakeReverse_; }
  float Horizontal() const override { return horizontal_; }
  float Pitch() const override { return pitch_; }
  bool HandBrake() const override { return handBrake_; }
  bool Boost() const override { return boost_; }
  void SetAcceleration(float value) { acceleration_ = value; }
  void SetBrakeReverse(float value) { brakeReverse_ = value; }
  void SetHorizontal(float value) { horizontal_ = value; }
  void SetPitch(float value) { pitch_ = value; }
  void SetHandBrake(bool value) { handBrake_ = value; }
  void SetBoost(bool value) { boost_ = value; }

 protected:
  float acceleration_ = 0.0f;
  float brakeReverse_ = 0.0f;
  float horizontal_ = 0.0f;
  float pitch_ = 0.0f;
  bool handBrake_ = false;
  bool boost_ = false;
};
