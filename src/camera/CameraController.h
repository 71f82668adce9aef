#pragma once
// The player camera: a rig of nested pivots that follows the player's car through a choice
// of views (CameraPreset), cycled by the change-view command and remembered in the saved data.
//
//   the controller's object (pivot)  world position = the smoothed target point on the car
//     HorizontalRotation (yaw)       world rotation: behind the travel direction, or dragged
//       VerticalRotation (pitch)     local rotation about x: the slope, or dragged
//         CameraViewTransform        the view's arm-end pose for the vehicle's size; pulled in
//                                    front of obstacles; slid by the G-force offset
//           CameraShakeTransform     the speed shake
//             MainCamera             field of view, wider under boost
//
// Every frame, after all frame updates, the rig follows the target point, swings the yaw
// behind the travel direction (plus part of the drift angle), tilts with the slope, lets the
// player drag the view and holds that view until the car has driven DistanceAfterMouseMove
// metres, widens the field of view under boost, pulls the camera in front of obstacles,
// offsets it with acceleration and braking, shakes it at speed and drives the wind sound.
// View changes and trailer hitching move the arm end softly to the new pose.
//
// Nothing moves before a vehicle is bound: the start sequence waits for one.
#include <cstdint>
#include <vector>

#include "camera/CameraPreset.h"
#include "core/InitializePlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"

class UserInput;

class CameraController : public InitializePlayer {
 public:
  // --- authored ------------------------------------------------------------------------------
  // The views; at least one is needed (without any the rig stays where it is).
  std::vector<CameraPreset> CameraPresets;
  // The rig, see above.
  sk::Ref<sk::Transform> HorizontalRotation;
  sk::Ref<sk::Transform> VerticalRotation;
  sk::Ref<sk::Transform> CameraViewTransform;
  sk::Ref<sk::Transform> CameraShakeTransform;
  sk::Ref<sk::Camera> MainCamera;
  // Rate (per second) of the soft move between poses.
  float ChangeCameraSpeed = 5.0f;
  // Metres the vehicle must travel after a drag ends before the view swings back by itself.
  float DistanceAfterMouseMove = 5.0f;
  // Layers that block the camera, and the gap (m) kept in front of a blocking surface.
  int ObstacleMask = 0;
  float DistanceToObstacle = 0.1f;
  // Wind sound (optional): silent below the start speed, full at the max speed (m/s), its pitch
  // rising between the two pitches.
  sk::Ref<sk::AudioSource> SpeedWindSource;
  float WindSoundStartSpeed = 20.0f;
  float WindSoundMaxSpeed = 100.0f;
  float WindSoundStartPitch = 0.6f;
  float WindSoundMaxPitch = 1.5f;
  // Suffix of the saved view key ("CameraIndex0" for player 0).
  int PlayerIndex = 0;

  // --- state ---------------------------------------------------------------------------------
  // Index of the active view (−1 until the controller is created).
  int ActivePresetIndex = -1;
  // MinDistanceForRotation² of the active view.
  float SqrMinDistance = 0.0f;
  // Frame at which TargetPoint was last worked out, and its value then.
  int64_t CurrentFrame = -1;
  sk::Vec3 _TargetPoint{0.0f};
  // Target point of the previous late frame.
  sk::Vec3 PrevTargetPoint{0.0f};
  // Metres of travel left before the view swings back by itself; > 0 while rotated by hand.
  float CurrentDistanceAfterMouseMove = 0.0f;
  // Follow speed now, eased toward the view's speed.
  float SetCameraSpeed = 0.0f;
  // Yaw the yaw pivot eases toward in automatic mode.
  sk::Quat TargetHorizontalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Dragged yaw about world up (degrees): current and target.
  float CurrentManualRotationAngle = 0.0f;
  float TargetManualRotationAngle = 0.0f;
  // Pitch (degrees, positive looks down) the pitch pivot eases toward.
  float TargetVerticalRotation = 0.0f;
  // The running soft move, if any.
  sk::RoutineHandle SoftMoveCameraRoutine;
  // The car's driver when it is the player input.
  sk::Ref<UserInput> UserControl;
  // Filtered speed change per physics step, and the speed of the previous step (m/s).
  float CarSpeedDelta = 0.0f;
  float PrevCarSpeed = 0.0f;
  // Arm-end local position of the view before the obstacle and G-force corrections.
  sk::Vec3 LocalCameraPos{0.0f};
  // Where the shake offset is heading.
  sk::Vec3 TargetShakeCameraPos{0.0f};
  // Length of the obstacle ray, and its last hit.
  float RayDistance = 0.0f;
  sk::RaycastHit RayHit;
  // Dragging now: the player input's flag, or set by OnStartRotateCamera / OnEndRotateCamera
  // when the driver is not the player input.
  bool ManualRotation = false;

  // --- operations ----------------------------------------------------------------------------
  // Binds the vehicle and moves the trailer subscription to it, so hitching or unhitching
  // re-fits the view to the new size.
  bool Initialize(VehicleController* vehicle) override;

  // The point the rig follows: the vehicle's bounds centre in the world, led by the velocity
  // × VelocityMultiplier when the view has EnableVelocityOffset. Worked out once per frame;
  // without a vehicle (or its body) the pivot's own position.
  sk::Vec3 TargetPoint();
  // The active view; null while there is none.
  CameraPreset* ActivePreset();
  // The view is rotated by hand (or held after a drag).
  bool CameraRotatedManually() const { return CurrentDistanceAfterMouseMove > 0.0f; }
  // The vehicle's size plus that of the hitched trailer; 0 without a vehicle.
  float VehicleSize() const;

  // Next view, remembered in the saved data, reached by a soft move.
  void SetNextCamera();
  // Selects ActivePresetIndex and moves softly to its pose.
  void SoftMoveCamera();
  // Selects ActivePresetIndex (view 0 when it names none); with fastCameraRotation also snaps
  // the rig to it: yaw behind the car, zero pitch, the view's arm-end pose.
  void UpdateActiveCamera(bool fastCameraRotation);
  // Pulls the arm end in front of an obstacle between pivot and camera (true), or puts it
  // back at the view's local position (false).
  bool CheckObstacles();
  // Slides the arm end along its z by the filtered speed change.
  void ApplyGForce();
  // Wind sound and speed shake.
  void UpdateEffects();
  // The car was reset: the rig jumps to it and, in a turning view, snaps behind it.
  void OnResetCar();
  // For UI pointer events bound in a template: a drag starts and ends (the position is not used).
  void OnStartRotateCamera(sk::Vec2 pos);
  void OnEndRotateCamera(sk::Vec2 pos);

  // --- moments -------------------------------------------------------------------------------
  // Views initialized, view 0 applied.
  void Awake() override;
  // Starts the start sequence (which binds TargetVehicle itself).
  void Start() override;
  // Samples the speed change for the G-force offset.
  void FixedUpdate() override;
  // Moves the rig.
  void LateUpdate() override;
  // Removes the listeners it added.
  void OnDestroy() override;

  static void Reflect(sk::Reflector<CameraController>& r);

 private:
  // Waits for a vehicle and a driver, places the rig, binds the change-view sources and
  // restores the saved view.
  sk::Routine StartSequence();
  // Eases the arm end from its pose now to the view's pose for the vehicle size of this moment.
  sk::Routine SoftMoveCameraSequence();
  // The yaw that looks along the vehicle's forward axis laid flat (identity without one).
  sk::Quat VehicleYaw() const;
  // Step 1 of the late frame: the yaw and pitch targets.
  void UpdateRotationTargets(const CameraPreset& preset, float dt);
  // Where the arm end sits in the view, without obstacle (world).
  sk::Vec3 ViewCameraPosition() const;
  // A soft move is under way (a move with nothing to do ends at once and never counts).
  bool SoftMoveRunning() const;
  void UnbindCar();
  void UnbindDriver();

  // Listeners, with the objects they were added to.
  sk::Ref<CarController> trailerCar_;
  sk::EventToken trailerToken_ = 0;
  sk::Ref<VehicleController> resetVehicle_;
  sk::EventToken resetToken_ = 0;
  sk::EventToken changeViewToken_ = 0;
  sk::Ref<sk::Button> changeViewButton_;
  sk::EventToken changeViewButtonToken_ = 0;
  // The start sequence has placed the rig on the vehicle: the late frame may move it.
  bool placed_ = false;
};
