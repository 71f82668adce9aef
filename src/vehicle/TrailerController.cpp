#include "vehicle/TrailerController.h"

#include <cmath>

#include "damage/CarLighting.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

SK_REGISTER_TYPE(TrailerController);

void TrailerController::Reflect(sk::Reflector<TrailerController>& r) {
  r.Base<VehicleController>();
  r.Field("TrailerConnectorPosition", &TrailerController::TrailerConnectorPosition);
  r.Field("TrailerSupportObject", &TrailerController::TrailerSupportObject);
  r.Field("ConnectedSupportPosition", &TrailerController::ConnectedSupportPosition);
  r.Field("DisconnectedSupportPosition", &TrailerController::DisconnectedSupportPosition);
  r.Field("ConnectSpeed", &TrailerController::ConnectSpeed);
  r.Field("JointConfig", &TrailerController::JointConfig);
  r.Field("CarLighting", &TrailerController::CarLighting);
}

void TrailerController::Awake() {
  VehicleController::Awake();
  if (!TrailerSupportObject) sk::Log::Error("[{0}] trailer without TrailerSupportObject", GetGameObject().Name);
  SupportTargetPos = DisconnectedSupportPosition;
  if (!CarLighting) CarLighting = GetComponent<::CarLighting>();
}

void TrailerController::ConnectVehicle(CarController* car) {
  const sk::Ref<CarController> previous = ConnectedToCar;
  ConnectedToCar = car;
  if (previous) {
    if (auto* carLighting = previous->GetComponent<::CarLighting>();
        carLighting && carLighting->AdditionalLighting() == CarLighting.Get())
      carLighting->SetAdditionalLighting(nullptr);
    if (CarLighting) CarLighting->SwithOffAllLights();
  }
  if (car) {
    CreateJoint(*car);
    if (auto* carLighting = car->GetComponent<::CarLighting>(); carLighting && CarLighting)
      carLighting->SetAdditionalLighting(CarLighting.Get());
  }
  SupportTargetPos = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

void TrailerController::CreateJoint(CarController& car) {
  // One hitch at a time: a trailer hitched again before the old joint went keeps only the new.
  DestroyJoint();
  if (!TrailerConnectorPosition || !car.TrailerConnectorPosition || !RB() || !car.RB()) {
    // Without both hitch points and both bodies there is nothing to tie; with no joint the
    // next physics step lets the car release the trailer again.
    sk::Log::Error("[{0}] cannot hitch to {1}: a hitch point or a Rigidbody is missing", GetGameObject().Name,
                   car.GetGameObject().Name);
    return;
  }
  // Both hitch points in their own bodies' frames, and the slack between them, as the two
  // stand now.
  const sk::Vec3 carHitch = car.TrailerConnectorPosition->Position();
  const sk::Vec3 trailerHitch = TrailerConnectorPosition->Position();
  const sk::Vec3 carAnchor = car.GetTransform().InverseTransformPoint(carHitch);
  const sk::Vec3 trailerAnchor = GetTransform().InverseTransformPoint(trailerHitch);
  // The joint's rest pose, about which the trailer swings within its angular limits, is the
  // trailer lined up with the car: the trailer stands turned like the car while the joint takes
  // its frames, and goes back to how it really stands afterwards. (Taken from the trailer's own
  // turn instead, a trailer hitched at an angle would swing unevenly, further to one side.)
  sk::Transform& transform = GetTransform();
  const sk::Quat rotation = transform.Rotation();
  transform.SetRotation(car.GetTransform().Rotation());
  sk::ConfigurableJoint* joint = GetGameObject().AddComponent<sk::ConfigurableJoint>();
  joint->SetConfiguredInWorldSpace(false);
  joint->SetConnectedBody(car.RB());
  joint->SetAutoConfigureConnectedAnchor(false);
  joint->SetConnectedAnchor(carAnchor);
  joint->SetAnchor(trailerAnchor);
  JointConfig.ApplyTo(*joint);
  // The slack: the hitch points may be apart when hitching; the limit starts there and is
  // pulled in step by step.
  joint->SetLinearLimit(sk::SoftJointLimit{glm::distance(carHitch, trailerHitch), 0.0f});
  // The limit's spring is damped critically for the two bodies: undamped, the physics keeps
  // the trailer surging back and forth on its hitch by a good part of the slack for ever.
  const float reducedMass = RB()->Mass() * car.RB()->Mass() / (RB()->Mass() + car.RB()->Mass());
  joint->SetLinearLimitSpring(sk::SoftJointLimitSpring{SlackSpring, 2.0f * std::sqrt(SlackSpring * reducedMass)});
  joint->SetEnableCollision(false);
  transform.SetRotation(rotation);
  ConfigurableJoint = joint;
}

void TrailerController::DestroyJoint() {
  if (ConfigurableJoint) sk::GameObject::DestroyImmediate(ConfigurableJoint.Get());
  ConfigurableJoint = nullptr;
}

void TrailerController::FixedUpdate() {
  VehicleController::FixedUpdate();
  const float step = sk::Engine::Clock().FixedDeltaTime();

  if (TrailerSupportObject) {
    const sk::Vec3 local = TrailerSupportObject->LocalPosition();
    if (!sk::VecMath::Approximately(local, SupportTargetPos))
      TrailerSupportObject->SetLocalPosition(sk::VecMath::MoveTowards(local, SupportTargetPos, step));
  }

  // A broken joint is gone (or going): the car lets the trailer go and tells its listeners.
  if (ConnectedToCar && (!ConfigurableJoint || ConfigurableJoint->IsBroken())) {
    ConfigurableJoint = nullptr;
    if (ConnectedToCar->ConnectedTrailer() == static_cast<ITrailer*>(this))
      ConnectedToCar->TryConnectDisconnectTrailer();
    else
      ConnectVehicle(nullptr);
  }
  if (ConfigurableJoint && !ConnectedToCar) DestroyJoint();

  if (ConfigurableJoint && ConfigurableJoint->LinearLimit().Limit > 0.0f) {
    sk::SoftJointLimit limit = ConfigurableJoint->LinearLimit();
    limit.Limit = limit.Limit < 0.01f ? 0.0f : sk::Mathf::Lerp(limit.Limit, 0.0f, step * ConnectSpeed);
    ConfigurableJoint->SetLinearLimit(limit);
    SetWheels(RollingMotorTorque, 0.0f);
  } else if (ConnectedToCar) {
    SetWheels(ConnectedToCar->CurrentGear() == 0 ? 0.0f : RollingMotorTorque, ConnectedToCar->CurrentBrake);
  } else {
    SetWheels(0.0f, 0.0f);
  }
}

void TrailerController::SetWheels(float motorTorque, float brake) {
  for (const sk::Ref<Wheel>& wheel : Wheels) {
    if (!wheel) continue;
    wheel->SetMotorTorque(motorTorque, true);
    wheel->SetBrakeTorque(brake);
  }
}
