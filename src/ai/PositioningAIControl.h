#pragma once
// An AI driver that follows an AIPath. It keeps its progress along the path as a distance and
// the route point there, moving it on every physics step as the car passes it, and knows when
// an open path is finished. The race and drift drivers derive from it; a car driven by one
// keeps it as its driver when the player's input binds to the car.
#include "ai/AIPath.h"
#include "ai/BaseAIControl.h"
#include "ai/RoutePoint.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class PositioningAIControl : public BaseAIControl {
 public:
  // The route followed (authored; empty: the first path of the scene).
  sk::Ref<::AIPath> AIPath;
  // Speed limit at the progress point (m/s), refreshed every physics step.
  float SpeedLimit = 0.0f;
  // The driver's progress: distance along the path (m). On a looped path it keeps growing past
  // the path's length; the path wraps it. A double, so that a car adding half a metre a step
  // still moves it after days of laps (a float stops growing at 2^24 m).
  double ProgressDistance = 0.0;
  // The route point at ProgressDistance.
  RoutePoint ProgressPoint;

  // Stuck recovery: reversing now, time stuck or reversing (s), and the game time at which the
  // last reversal ended (NeverReversed until it has).
  bool Reverse = false;
  float ReverseTimer = 0.0f;
  float LastReverceTime = NeverReversed;

  // The two look-ahead points on the path: the point steered to, and the point whose bearing
  // sets the speed (moved ahead by AimAhead every forward step).
  const RoutePoint& TargetPoint() const { return targetPoint_; }
  const RoutePoint& TurnPredictionPoint() const { return turnPredictionPoint_; }

  // The path is open and the progress has reached its end. A looped path is never finished;
  // a path that has gone (destroyed under the driver) counts as finished, so the car stops.
  bool Finished() const;

  // Takes the path and the settings, binds to the car and finds the start progress: the route
  // point nearest the car, sampled every 0.5 m. Disables the component (with an error line)
  // when there is no path or no settings. Concrete drivers run it first, then their own set-up.
  void Start() override;
  // The progress tracking; concrete drivers call it first in their physics step.
  void FixedUpdate() override;

  static void Reflect(sk::Reflector<PositioningAIControl>& r);

  // Sampling step of the start-progress search and least step of the progress tracking (m).
  static constexpr float ProgressStep = 0.5f;

 protected:
  // The step every path driver begins with: finished, it holds the hand brake and lets go of
  // the pedals and steering; else the progress moves on, and a reversal under way takes the
  // step. True when the driver's own forward step should run.
  bool StepAlongPath();
  // Moves both look-ahead points ahead of the progress by the settings' offsets and speed
  // factors at the car's speed v (m/s).
  void AimAhead(float v);
  // Turn factor for a look-ahead point |bearing| degrees off the nose: 1 straight ahead, 0 at
  // LookAngleSppedFactor degrees, rising again beyond (a point far round is the route doubling
  // back, not a bend to slow for); 1 when the look angle is not positive.
  float TurnFactor(float absBearing) const;

  RoutePoint targetPoint_;
  RoutePoint turnPredictionPoint_;
};
