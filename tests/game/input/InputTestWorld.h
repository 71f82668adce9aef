#pragma once
// The driver-input tests' world: an engine with physics, the input module, a null-device
// render system of 1280×720 and the UI event system (after the input module, as the game adds
// them), a flat floor, the game's car templates, a touch panel with its buttons at known places
// and the player's input on a rig object. Devices speak through SDL events built as the window
// loop receives them: keys, mouse, fingers (screen fractions), gamepad sticks and triggers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/InputTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "input/CustomButton.h"
#include "input/MobileUI.h"
#include "input/UserInput.h"
#include "vehicle/CarController.h"

namespace inputtest {

using sk::testing::FingerEvent;
using sk::testing::KeyEvent;
using sk::testing::PadAxisEvent;

inline constexpr float ScreenWidth = 1280.0f;
inline constexpr float ScreenHeight = 720.0f;

class InputWorld {
 public:
  static constexpr double Step = 0.02;

  // The screen, pixels.
  const sk::Vec2 Screen;
  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::Input& input = engine.AddModule<sk::Input>();
  sk::RenderSystem& render = engine.AddModule<sk::RenderSystem>(
      std::make_unique<sk::NullRenderDevice>(static_cast<int>(Screen.x), static_cast<int>(Screen.y)));
  sk::EventSystem& events = engine.AddModule<sk::EventSystem>();

  explicit InputWorld(bool mobile, sk::Vec2 screen = sk::Vec2(ScreenWidth, ScreenHeight)) : Screen(screen) {
    input.SetMobilePlatform(mobile);
    input.SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    sk::GameObject* floor = sk::GameObject::Create("Floor");
    floor->GetTransform().SetPosition(sk::Vec3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(400.0f, 1.0f, 400.0f));
  }

  // --- the touch panel ------------------------------------------------------------------------
  // Boxes of the held buttons, screen pixels (left, top, width, height; y down). The canvas
  // has the 1280×720 reference, so canvas units are pixels on the default screen.
  static constexpr sk::Vec4 LeftBox{20, 560, 140, 140};
  static constexpr sk::Vec4 RightBox{180, 560, 140, 140};
  static constexpr sk::Vec4 BrakeBox{960, 560, 140, 140};
  static constexpr sk::Vec4 AccelerateBox{1120, 520, 140, 180};
  static constexpr sk::Vec4 HandBrakeBox{960, 420, 140, 120};
  static constexpr sk::Vec4 BoostBox{1120, 380, 140, 120};
  static constexpr sk::Vec4 LightsBox{20, 20, 120, 80};
  static constexpr sk::Vec4 LeftTurnBox{160, 20, 120, 80};
  static constexpr sk::Vec4 RightTurnBox{300, 20, 120, 80};
  static constexpr sk::Vec4 AlarmBox{440, 20, 120, 80};
  static constexpr sk::Vec4 ResetBox{580, 20, 120, 80};
  static constexpr sk::Vec4 TrailerBox{720, 20, 120, 80};
  // Empty screen, well away from every button.
  static constexpr sk::Vec2 Empty{640, 360};
  static constexpr sk::Vec2 Empty2{800, 300};

  static sk::Vec2 Center(sk::Vec4 box) { return sk::Vec2(box.x + box.z * 0.5f, box.y + box.w * 0.5f); }

  // A touch panel as the level has it: a canvas with MobileUI and its buttons.
  MobileUI* Panel() {
    sk::GameObject* object = sk::GameObject::Create("TouchPanel");
    auto* canvas = object->AddComponent<sk::Canvas>();
    canvas->ReferenceResolution = sk::Vec2(ScreenWidth, ScreenHeight);
    auto* panel = object->AddComponent<MobileUI>();
    panel->LeftButton = Button<CustomButton>(object, "Left", LeftBox);
    panel->RightButton = Button<CustomButton>(object, "Right", RightBox);
    panel->BrakeButton = Button<CustomButton>(object, "Brake", BrakeBox);
    panel->AccelerometrButton = Button<CustomButton>(object, "Accelerate", AccelerateBox);
    panel->HandBrakeButton = Button<CustomButton>(object, "HandBrake", HandBrakeBox);
    panel->BoostButton = Button<CustomButton>(object, "Boost", BoostBox);
    panel->LightsButton = Button<sk::Button>(object, "Lights", LightsBox);
    panel->LeftTurnButton = Button<sk::Button>(object, "LeftTurn", LeftTurnBox);
    panel->RightTurnButton = Button<sk::Button>(object, "RightTurn", RightTurnBox);
    panel->AlarmButton = Button<sk::Button>(object, "Alarm", AlarmBox);
    panel->ResetCarButton = Button<sk::Button>(object, "Reset", ResetBox);
    panel->TrailerButton = Button<sk::Button>(object, "Trailer", TrailerBox);
    return panel;
  }

  template <typename T>
  static T* Button(sk::GameObject* canvas, const std::string& name, sk::Vec4 box) {
    sk::GameObject* object = sk::GameObject::Create(name, &canvas->GetTransform());
    auto* rect = object->AddComponent<sk::RectTransform>();
    rect->AnchorMin = rect->AnchorMax = sk::Vec2(0.0f, 1.0f);
    rect->Pivot = sk::Vec2(0.0f, 1.0f);
    rect->AnchoredPosition = sk::Vec2(box.x, -box.y);
    rect->SizeDelta = sk::Vec2(box.z, box.w);
    object->AddComponent<sk::UIImage>();
    return object->AddComponent<T>();
  }

  // --- cars and the rig -----------------------------------------------------------------------
  // A car of the game's templates ("templates/cars/Pickup.json") standing at position.
  CarController* Car(const std::string& templatePath, sk::Vec3 position = sk::Vec3(0.0f, 0.05f, 0.0f)) {
    sk::Json description = {{"template", templatePath}, {"position", {position.x, position.y, position.z}}};
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, templatePath);
    EXPECT_NE(object, nullptr) << templatePath;
    return object ? object->GetComponent<CarController>() : nullptr;
  }

  // The player's input on a rig object of its own, bound to car (none: unbound) before its
  // first frame, as the player set-up does.
  UserInput* Rig(CarController* car) {
    sk::GameObject* object = sk::GameObject::Create("PlayerController");
    auto* user = object->AddComponent<UserInput>();
    if (car) user->Initialize(car);
    return user;
  }

  // --- devices --------------------------------------------------------------------------------
  void Key(SDL_Keycode key, bool down) { input.HandleEvent(KeyEvent(down, key)); }
  // A key pressed and released within one frame.
  void Tap(SDL_Keycode key) {
    Key(key, true);
    Frame();
    Key(key, false);
  }
  // Fingers, by SDL's finger number, at screen pixels.
  void FingerDown(SDL_FingerID finger, sk::Vec2 at) { Finger(SDL_FINGERDOWN, finger, at); }
  void FingerMove(SDL_FingerID finger, sk::Vec2 to) { Finger(SDL_FINGERMOTION, finger, to); }
  void FingerUp(SDL_FingerID finger, sk::Vec2 at) { Finger(SDL_FINGERUP, finger, at); }
  void Finger(Uint32 type, SDL_FingerID finger, sk::Vec2 at) {
    input.HandleEvent(FingerEvent(type, finger, at.x / Screen.x, at.y / Screen.y));
  }
  void MouseMove(sk::Vec2 to) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(to.x);
    e.motion.y = static_cast<Sint32>(to.y);
    input.HandleEvent(e);
  }
  void MouseButton(bool down, sk::Vec2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Sint32>(at.x);
    e.button.y = static_cast<Sint32>(at.y);
    input.HandleEvent(e);
  }
  // A gamepad stick or trigger at a reading of its travel, −1 … 1.
  void Pad(SDL_GameControllerAxis axis, float reading) {
    input.HandleEvent(PadAxisEvent(0, axis, static_cast<int16_t>(reading * 32767.0f)));
  }

  void Frame(double seconds = Step) { engine.Frame(seconds); }
  void Frames(int count, double seconds = Step) {
    for (int i = 0; i < count; ++i) engine.Frame(seconds);
  }
};

}  // namespace inputtest
