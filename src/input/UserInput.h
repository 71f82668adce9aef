#pragma once
// The human driver. Bound to a car, it is the car's driver (ICarControl): every frame it
// merges the named axes and buttons (keyboard, gamepads) with the touch panel's buttons into
// pedals, steering, hand brake and boost; it turns one-shot presses into car commands (gears,
// trailer, reset, camera view) and light commands; and it tracks the pointer that drags the
// camera view (a free finger on phones and tablets, the mouse elsewhere).
//
// A car driven by a positioning AI driver (the race and drift drivers) keeps that driver: the
// input then only serves the buttons and the lights of the car.
#include <functional>
#include <vector>

#include "core/InitializePlayer.h"
#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "vehicle/CarControlValues.h"

class CarLighting;
class MobileUI;
namespace sk {
class Button;
}

class UserInput : public InitializePlayer, public CarControlValues {
 public:
  // --- authored ------------------------------------------------------------------------------
  // Units per second at which the steering moves toward its target (10: full lock in 0.1 s).
  float HorizontalChangeSpeed = 10.0f;
  // Camera drag value per screen pixel of pointer movement.
  float CameraRotateSensitivity = 1.0f;

  // The driver values (CarControlValues) are the latest frame's: Horizontal is smoothed toward
  // TargetHorizontal, Pitch is the touch panel's lean buttons or else the "Pitch" axis as it
  // reads.

  // --- camera view drag (read by the player camera) --------------------------------------------
  // The player is dragging the view now.
  bool ManualCameraRotation = false;
  // Pointer movement of this frame in screen pixels × CameraRotateSensitivity. On desktop it
  // follows the mouse whether or not its button is held; only ManualCameraRotation says to use it.
  sk::Vec2 ViewDelta{0.0f};
  // Pointer position of the previous sample, screen pixels.
  sk::Vec2 PrevMousePos{0.0f};

  // --- internal state ------------------------------------------------------------------------
  // The steering target of the latest sample, −1 … 1.
  float TargetHorizontal = 0.0f;
  // The finger that drags the view (phones and tablets).
  int FingerIDRotateCamera = 0;
  // The bound car's lighting, or none.
  sk::Ref<::CarLighting> CarLighting;

  // --- events --------------------------------------------------------------------------------
  // The "ChangeView" button went down while a car is bound: the camera takes its next view.
  sk::Event<> OnChangeViewAction;
  // Raised first when this component is destroyed.
  sk::Event<> OnDestroyAction;

  // --- operations ----------------------------------------------------------------------------
  // The base binding, then the car's lighting, and this input becomes the car's driver unless a
  // positioning AI driver on the car is in charge; the touch panel shows its lean buttons for a
  // bike and hides them otherwise. May be called again with the same car.
  bool Initialize(VehicleController* vehicle) override;
  // Turn signals and hazard lights through the car's lighting (nothing without one).
  void OnLeftTurn();
  void OnRightTurn();
  void OnAlarm();
  // Is any UI element under this screen point (pixels, y down)? False without an event system.
  static bool IsPointerOverUIObject(sk::Vec2 position);

  // --- moments -------------------------------------------------------------------------------
  // Binds TargetVehicle when set (as the base does), then the touch panel's click buttons.
  void Start() override;
  // Samples every input source: steering ramp, view drag, pedals, steering target, pitch,
  // car commands, light commands.
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<UserInput>& r);

 private:
  // A click listener on a touch-panel button, kept to be removed again.
  struct ClickBinding {
    sk::Ref<sk::Button> Button;
    sk::EventToken Token = 0;
  };
  void BindTouchButtons();
  void Bind(sk::Button* button, std::function<void()> action);
  void UpdateViewDragTouches();
  void UpdateViewDragMouse();
  // The touch panel, or none.
  MobileUI* Panel() const;

  std::vector<ClickBinding> bindings_;
  bool touchButtonsBound_ = false;
};
