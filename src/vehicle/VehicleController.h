#pragma once
// The base component of every vehicle (cars, bikes, trailers). It owns the vehicle's rigid body
// and its wheels, places the centre of mass, measures the vehicle once at creation, keeps the
// speed and the drift angle of the velocity up to date every physics step, answers whether the
// vehicle is on screen and on the ground, passes collisions on to the damage, sound and
// particle components, and lifts and straightens the vehicle in place when it is reset.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Bounds.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

class Wheel;

class VehicleController : public sk::Component {
 public:
  // The vehicle's name; the level set-up matches scene vehicles to the settings' vehicle
  // templates by it.
  std::string VehicleName;
  // Every wheel of the vehicle, in a fixed order.
  std::vector<sk::Ref<Wheel>> Wheels;
  // Marker of the centre of mass: its position relative to its parent is the body-local centre.
  sk::Ref<sk::Transform> COM;
  // The renderers whose visibility decides VehicleIsVisible; when none are given, the first
  // renderer of the vehicle's object or its descendants.
  std::vector<sk::Ref<sk::Renderer>> BaseViews;

  // Raised when a collision begins, and every physics step while it continues.
  sk::Event<VehicleController&, const sk::Collision&> CollisionAction;
  sk::Event<VehicleController&, const sk::Collision&> CollisionStayAction;
  // Raised at the end of ResetVehicle.
  sk::Event<> ResetVehicleAction;

  // The rigid body on the vehicle's object (null before creation or without one).
  sk::Rigidbody* RB() const { return RB_.Get(); }
  // The vehicle's visual box in its own local frame, measured once at creation.
  const sk::Bounds& Bounds() const { return bounds_; }
  // The largest of the box's three extents (m).
  float Size() const { return size_; }
  // Length of the body's velocity, all three axes (m/s).
  float CurrentSpeed() const { return currentSpeed_; }
  // Drift angle: the signed angle from the vehicle's heading to its velocity, both laid flat,
  // in −180 … 180 degrees, positive when the vehicle moves towards its right; 0 at rest.
  float VelocityAngle() const { return velocityAngle_; }
  // CurrentSpeed in km/h or mph, as GameSettings shows speeds (km/h without settings).
  float SpeedInHour() const;
  // 0 below 1 m/s; else 1 moving forwards (|VelocityAngle| < 90), −1 moving backwards.
  int VehicleDirection() const;
  // At least one wheel touches the ground.
  bool VehicleIsGrounded() const;
  // Whether a renderer of BaseViews was seen by a camera; worked out at most every 0.5 s of
  // game time, the cached answer in between.
  bool VehicleIsVisible();
  // When the visibility was last worked out (s of game time).
  float LastCheckVisibleTime() const { return LastCheckVisibleTime_; }

  // Lifts the vehicle 2 m, keeps only its compass heading, stops it and raises
  // ResetVehicleAction. Cars extend it.
  virtual void ResetVehicle();

  // Creation step: body, centre of mass, size. Subclasses call it first.
  void Awake() override;
  // Speed and drift angle. Subclasses call it first.
  void FixedUpdate() override;
  void OnCollisionEnter(const sk::Collision& collision) override;
  void OnCollisionStay(const sk::Collision& collision) final;
  // Empty here; cars use them for the trailer hitch.
  void OnTriggerEnter(sk::Collider& other) override;
  void OnTriggerExit(sk::Collider& other) override;
  // (Bikes add a late-frame step of their own; the base has none, so vehicles without one
  // are not called after every frame for nothing.)

  static void Reflect(sk::Reflector<VehicleController>& r);

 private:
  // Bounds and Size from the mesh renderers of the vehicle, measured unrotated.
  void MeasureBounds();
  bool BaseViewsAreVisible() const;

  sk::Ref<sk::Rigidbody> RB_;
  sk::Bounds bounds_;
  float size_ = 0.0f;
  float LastCheckVisibleTime_ = 0.0f;
  bool _VehicleIsVisible = false;
  float currentSpeed_ = 0.0f;
  float velocityAngle_ = 0.0f;
};
