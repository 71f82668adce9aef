#pragma once
// Shared pieces of the UI tests: an engine with a null-device render system of a chosen
// size and an event system, and a screen-space canvas with elements placed in pixels of the
// 1920×1080 reference (y down, as they appear on the screen).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

namespace sk::test {

class UITest : public ::testing::Test {
 protected:
  explicit UITest(int width = 1920, int height = 1080)
      : render(engine.AddModule<RenderSystem>(std::make_unique<NullRenderDevice>(width, height))),
        events(engine.AddModule<EventSystem>()) {
    canvasObject = GameObject::Create("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
  }

  NullRenderDevice& Device() { return static_cast<NullRenderDevice&>(render.Device()); }

  // An element pinned to the canvas's top-left corner: left, top, width, height in reference
  // pixels, y down.
  GameObject* Element(const std::string& name, Vec4 box, GameObject* parent = nullptr) {
    GameObject* object = GameObject::Create(name, &(parent ? parent : canvasObject)->GetTransform());
    auto* rect = object->AddComponent<RectTransform>();
    rect->AnchorMin = rect->AnchorMax = Vec2(0.0f, 1.0f);
    rect->Pivot = Vec2(0.0f, 1.0f);
    rect->AnchoredPosition = Vec2(box.x, -box.y);
    rect->SizeDelta = Vec2(box.z, box.w);
    return object;
  }

  // A button with an image at a box of the reference screen; counts its clicks.
  Button* MakeButton(const std::string& name, Vec4 box, GameObject* parent = nullptr) {
    GameObject* object = Element(name, box, parent);
    object->AddComponent<UIImage>();
    Button* button = object->AddComponent<Button>();
    button->OnClick.Add([this, name] { ++clicks[name]; });
    return button;
  }

  // The centre of an element on the screen, pixels.
  static Vec2 CenterOf(const Component* component) {
    return component->GetGameObject().GetComponent<RectTransform>()->ScreenCenter();
  }

  Engine engine;
  RenderSystem& render;
  EventSystem& events;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  std::map<std::string, int> clicks;
};

}  // namespace sk::test
