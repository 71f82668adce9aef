#include "input/UserInput.h"

#include <cmath>

#include "ai/PositioningAIControl.h"
#include "core/ActionExtentions.h"
#include "damage/CarLighting.h"
#include "damage/TurnsStates.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "input/CustomButton.h"
#include "input/MobileUI.h"
#include "vehicle/BikeController.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

namespace {

bool Held(const sk::Ref<CustomButton>& button) { return button && button->Pressed(); }
bool PointerInside(const sk::Ref<CustomButton>& button) { return button && button->IsPointerInside(); }

}  // namespace

bool UserInput::Initialize(VehicleController* vehicle) {
  InitializePlayer::Initialize(vehicle);
  if (Car) {
    CarLighting = Car->GetGameObject().GetComponent<::CarLighting>();
    // A race or drift driver keeps the car; any other driver (none, a scripted one, the
    // pursuit driver) gives it up to the player. A switched-off AI driver drives nothing, so
    // it does not keep the car either.
    auto* ai = Car->GetGameObject().GetComponent<PositioningAIControl>();
    if (!ai || !ai->Enabled()) Car->SetCarControl(this);
  } else {
    CarLighting = nullptr;
  }
  // The rider's lean buttons are there for two-wheelers only.
  if (MobileUI* panel = Panel()) panel->ShowLeanButtons(dynamic_cast<BikeController*>(vehicle) != nullptr);
  return IsInitialized;
}

void UserInput::OnLeftTurn() {
  if (CarLighting) CarLighting->TurnsEnable(TurnsStates::Left);
}

void UserInput::OnRightTurn() {
  if (CarLighting) CarLighting->TurnsEnable(TurnsStates::Right);
}

void UserInput::OnAlarm() {
  if (CarLighting) CarLighting->TurnsEnable(TurnsStates::Alarm);
}

bool UserInput::IsPointerOverUIObject(sk::Vec2 position) {
  const sk::EventSystem* events = sk::EventSystem::Current();
  return events && !events->RaycastAll(position).empty();
}

void UserInput::Start() {
  InitializePlayer::Start();
  // The first mouse sample measures its motion from where the mouse is, not from the corner.
  PrevMousePos = sk::Input::MousePosition();
  BindTouchButtons();
}

MobileUI* UserInput::Panel() const { return MobileUI::Instance.Get(); }

void UserInput::Bind(sk::Button* button, std::function<void()> action) {
  if (!button) return;
  bindings_.push_back({sk::Ref<sk::Button>(button), button->OnClick.Add(std::move(action))});
}

void UserInput::BindTouchButtons() {
  if (touchButtonsBound_) return;
  touchButtonsBound_ = true;
  MobileUI* panel = Panel();
  if (!panel) {
    sk::Log::Warning("[{0}] UserInput: the scene has no touch panel (MobileUI); touch buttons are not bound",
                     GetGameObject().Name);
    return;
  }
  // The buttons act on the car and lighting bound now; a new car comes with a new rig.
  if (CarLighting) {
    sk::Ref<::CarLighting> lighting = CarLighting;
    Bind(panel->LightsButton.Get(), [lighting] {
      if (lighting) lighting->SwitchMainLights();
    });
    Bind(panel->LeftTurnButton.Get(), [this] { OnLeftTurn(); });
    Bind(panel->RightTurnButton.Get(), [this] { OnRightTurn(); });
    Bind(panel->AlarmButton.Get(), [this] { OnAlarm(); });
  }
  if (Car) {
    sk::Ref<CarController> car = Car;
    Bind(panel->ResetCarButton.Get(), [car] {
      if (car) car->ResetVehicle();
    });
    Bind(panel->TrailerButton.Get(), [car] {
      if (car) car->TryConnectDisconnectTrailer();
    });
  }
}

void UserInput::Update() {
  const float dt = sk::Engine::Get().Clock().DeltaTime();
  MobileUI* panel = Panel();

  // 1. The steering eases toward the previous frame's target.
  horizontal_ = sk::Mathf::MoveTowards(horizontal_, TargetHorizontal, HorizontalChangeSpeed * dt);

  // 2./3. The camera view drag.
  if (sk::Input::IsMobilePlatform()) {
    UpdateViewDragTouches();
  } else {
    UpdateViewDragMouse();
  }

  // 4. Pedals: the touch pedals press fully, else the two halves of the "Vertical" axis. The
  // two are independent, so both may be pressed at once.
  const float vertical = sk::Input::GetAxis("Vertical");
  acceleration_ = panel && Held(panel->AccelerometrButton) ? 1.0f : sk::Mathf::Clamp(vertical, 0.0f, 1.0f);
  brakeReverse_ = panel && Held(panel->BrakeButton) ? 1.0f : std::abs(sk::Mathf::Clamp(vertical, -1.0f, 0.0f));

  // 5. Steering target: left wins over right, both over the axis.
  if (panel && Held(panel->LeftButton)) {
    TargetHorizontal = -1.0f;
  } else if (panel && Held(panel->RightButton)) {
    TargetHorizontal = 1.0f;
  } else {
    TargetHorizontal = sk::Input::GetAxis("Horizontal");
  }

  // 6. Pitch: the lean buttons (forwards wins), else the axis as it reads.
  if (panel && Held(panel->LeanForwardButton)) {
    pitch_ = 1.0f;
  } else if (panel && Held(panel->LeanBackButton)) {
    pitch_ = -1.0f;
  } else {
    pitch_ = sk::Input::GetAxis("Pitch");
  }

  // 7. Car commands, only with a car.
  if (Car) {
    if (sk::Input::GetButtonDown("NextGear")) Car->NextGear();
    if (sk::Input::GetButtonDown("PrevGear")) Car->PrevGear();
    if (sk::Input::GetButtonDown("ConnectTrailer")) Car->TryConnectDisconnectTrailer();
    if (sk::Input::GetButtonDown("ResetCar") && Vehicle) Vehicle->ResetVehicle();
    if (sk::Input::GetButtonDown("ChangeView")) ActionExtentions::SafeInvoke(OnChangeViewAction);
    handBrake_ = sk::Input::GetButton("HandBrake") || (panel && Held(panel->HandBrakeButton));
    // Boost follows the pointer being over the button, not the button being pressed.
    boost_ = sk::Input::GetButton("Boost") || (panel && PointerInside(panel->BoostButton));
  }

  // 8. Light commands, only with a lighting.
  if (CarLighting) {
    if (sk::Input::GetButtonDown("SwitchLights")) CarLighting->SwitchMainLights();
    if (sk::Input::GetButtonDown("LeftTurn")) OnLeftTurn();
    if (sk::Input::GetButtonDown("RightTurn")) OnRightTurn();
    if (sk::Input::GetButtonDown("AlarmTurn")) OnAlarm();
  }
}

void UserInput::UpdateViewDragTouches() {
  const int count = sk::Input::TouchCount();
  if (ManualCameraRotation) {
    bool found = false;
    for (int i = 0; i < count; ++i) {
      const sk::Touch touch = sk::Input::GetTouch(i);
      if (touch.FingerId != FingerIDRotateCamera) continue;
      // A finger that began this frame under the same number is a new finger: the one that
      // dragged has lifted, and finger numbers are handed out again.
      if (touch.Phase == sk::TouchPhase::Began) break;
      ViewDelta = (touch.Position - PrevMousePos) * CameraRotateSensitivity;
      PrevMousePos = touch.Position;
      found = true;
      break;
    }
    if (found) return;
    // The dragging finger is gone; ViewDelta keeps its last value. A finger that went down in
    // this same frame may start the next drag below.
    ManualCameraRotation = false;
  }
  for (int i = 0; i < count; ++i) {
    const sk::Touch touch = sk::Input::GetTouch(i);
    if (touch.Phase != sk::TouchPhase::Began) continue;
    // The first new finger decides: one on a button starts no drag in this frame, even if a
    // later new finger is on empty screen.
    if (IsPointerOverUIObject(touch.Position)) return;
    ManualCameraRotation = true;
    FingerIDRotateCamera = touch.FingerId;
    ViewDelta = sk::Vec2(0.0f);
    PrevMousePos = touch.Position;
    return;
  }
}

void UserInput::UpdateViewDragMouse() {
  ManualCameraRotation = sk::Input::GetMouseButton(0);
  const sk::Vec2 mouse = sk::Input::MousePosition();
  ViewDelta = (mouse - PrevMousePos) * CameraRotateSensitivity;
  PrevMousePos = mouse;
}

void UserInput::OnDestroy() {
  ActionExtentions::SafeInvoke(OnDestroyAction);
  for (ClickBinding& binding : bindings_)
    if (binding.Button) binding.Button->OnClick.Remove(binding.Token);
  bindings_.clear();
}

void UserInput::Reflect(sk::Reflector<UserInput>& r) {
  r.Base<InitializePlayer>();
  r.Field("HorizontalChangeSpeed", &UserInput::HorizontalChangeSpeed);
  r.Field("CameraRotateSensitivity", &UserInput::CameraRotateSensitivity);
}

SK_REGISTER_TYPE(UserInput);
