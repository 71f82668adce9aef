#pragma once
// The settings of a two-wheeler: how far it leans into a turn and how quickly, how the rider's
// weight moves the centre of mass, how the rider turns the bike in the air, when a bike counts
// as crashed and how fast it is pushed backwards.
//
// Units: angles in degrees, speeds in m/s. The roll rate the bike is given is the lean error in
// degrees read as radians per second (one radian per second for every degree off), limited by
// RollAngualrLimit, also in radians per second. The in-air rates are added to the pitch and yaw
// rates (rad/s) in every physics step.
#include "engine/core/AnimationCurve.h"
#include "engine/scene/Reflect.h"

struct BikeConfig {
  // Target lean (degrees, positive: right side up, i.e. leaning left) over speed × steering
  // share (m/s): negative for turns to the right.
  sk::AnimationCurve SpeedRollAngle = DefaultSpeedRollAngle();
  // Largest roll rate (rad/s) over |target lean − lean| (degrees).
  sk::AnimationCurve RollAngualrLimit = DefaultRollAngualrLimit();
  // Height difference of the wheels (m) at which the rider's lean no longer moves the centre
  // of mass.
  float MaxHeightDiffWheelsForChangeCom = 1.0f;
  // Pitch rate added per unit of Pitch input in the air, and yaw rate added per unit of steering
  // while the front wheel is in the air (rad/s per step).
  float MaxPitchAngularInAir = 0.02f;
  float MaxYawAngularInAir = 0.02f;
  // Rolling backwards faster than this on the ground is a crash (m/s).
  float MaxReverseSpeedForCrash = 5.0f;
  // A change of velocity within one physics step whose squared length exceeds this is a crash
  // (m²/s²; 100 is 10 m/s).
  float MaxSqrGForceForCrash = 100.0f;
  // Speed backwards at full brake/reverse pedal in reverse gear (m/s).
  float TargetReverseSpeed = 3.0f;

  static sk::AnimationCurve DefaultSpeedRollAngle();
  static sk::AnimationCurve DefaultRollAngualrLimit();

  static void Reflect(sk::Reflector<BikeConfig>& r);
};
