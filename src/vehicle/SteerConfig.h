#pragma once
// The settings of a car's steering: full lock, the limit of the steering input with speed, how
// fast the wheels turn, and the helpers that keep a drift under control (automatic
// counter-steer and yaw-rate help) and let the car turn on the spot with both pedals held.
//
// Units: angles in degrees, speeds in m/s, yaw rates in radians per second. The yaw-rate help
// curves give amounts added to the yaw rate in each physics step (not per second).
#include "engine/core/AnimationCurve.h"
#include "engine/scene/Reflect.h"

struct SteerConfig {
  // Full-lock steering angle.
  float MaxSteerAngle = 25.0f;
  // Reduce the steering input with speed while driving forwards.
  bool EnableSteerLimit = true;
  // Factor over speed: limits the steering input (forwards only) and scales the steering rate.
  sk::AnimationCurve SteerLimitCurve = DefaultSteerLimitCurve();
  // Steering rate (degrees per second per unit of limit factor) over |velocity angle −
  // steering angle|: ToVelocity while the wheels turn towards the direction of travel (and
  // whenever the car is not drifting), FromVelocity while they turn away from it in a drift.
  sk::AnimationCurve SteerChangeSpeedToVelocity = DefaultSteerChangeSpeedToVelocity();
  sk::AnimationCurve SteerChangeSpeedFromVelocity = DefaultSteerChangeSpeedFromVelocity();
  // Drift help only below this velocity angle.
  float MaxVelocityAngleForHelp = 120.0f;
  // Drift help only above this speed; the spin help only below it.
  float MinSpeedForHelp = 1.5f;
  // Share of the velocity angle steered against automatically in a drift.
  float HelpDriftIntensity = 0.8f;
  // Yaw-rate help with the hand brake (read at −|yaw rate|, amount per step) and for turning
  // on the spot (read at |yaw rate|; five times the value is the yaw rate set).
  sk::AnimationCurve HandBrakeAngularHelpCurve = DefaultHandBrakeAngularHelpCurve();
  // Yaw-rate help factor over |velocity angle|.
  sk::AnimationCurve AngularHelperCurve = DefaultAngularHelperCurve();
  // Yaw rate added per step and unit of steering over |yaw rate|: Positive when the steering
  // agrees with the rotation, Opposite when it opposes it.
  sk::AnimationCurve PositiveChangeIntensity = DefaultPositiveChangeIntensity();
  sk::AnimationCurve OppositeChangeIntensity = DefaultOppositeChangeIntensity();
  // The Positive help at speed: between the two speeds it blends from PositiveChangeIntensity
  // into PositiveChangeIntensityFast. At a driver's pace in a hairpin a push in the way the car
  // turns throws it into a drift; at speed the same push each step turns full lock into a spin,
  // where a brake on the rotation holds it in a slide instead. 0 and 0: no blend, the
  // Positive curve acts at every speed.
  sk::AnimationCurve PositiveChangeIntensityFast;
  float PositiveHelpFadeStartSpeed = 0.0f;
  float PositiveHelpFadeEndSpeed = 0.0f;
  // The Opposite help by speed: none below the start speed, all of it above the end speed,
  // blended in between. A curve that feeds a slow rotation to hold a slide at drifting speed
  // would keep a car crawling sideways through a slow corner; the fade leaves such a car to its
  // tyres there. 0 and 0 (or an end not above the start): the Opposite curve acts at every
  // speed.
  float OppositeHelpFadeStartSpeed = 0.0f;
  float OppositeHelpFadeEndSpeed = 0.0f;

  // The defaults: a road car that turns a quarter of full lock at 35 m/s, steers at about
  // 130–180 degrees per second, and helps only once the drift angle passes 5 degrees.
  static sk::AnimationCurve DefaultSteerLimitCurve();
  static sk::AnimationCurve DefaultSteerChangeSpeedToVelocity();
  static sk::AnimationCurve DefaultSteerChangeSpeedFromVelocity();
  static sk::AnimationCurve DefaultHandBrakeAngularHelpCurve();
  static sk::AnimationCurve DefaultAngularHelperCurve();
  static sk::AnimationCurve DefaultPositiveChangeIntensity();
  static sk::AnimationCurve DefaultOppositeChangeIntensity();

  static void Reflect(sk::Reflector<SteerConfig>& r);
};
