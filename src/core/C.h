#pragma once
// Unit constants: a speed in metres per second times one of these is a speed per hour.
class C {
 public:
  static constexpr float MPHMult = 2.236936f;  // m/s to miles per hour
  static constexpr float KPHMult = 3.6f;       // m/s to kilometres per hour
};
