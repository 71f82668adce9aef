#pragma once
// Shared pieces of the render component tests: an engine with a render system on the null
// device, and objects with a mesh, a camera or a light made in one line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/VecMath.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace sk::test {

class NullRenderTest : public ::testing::Test {
 protected:
  NullRenderTest() : render(engine.AddModule<RenderSystem>(std::make_unique<NullRenderDevice>(640, 360))) {}

  NullRenderDevice& Device() { return static_cast<NullRenderDevice&>(render.Device()); }

  // A 1 m box at a point.
  MeshRenderer* MakeBox(const std::string& name, Vec3 position, Transform* parent = nullptr) {
    GameObject* object = GameObject::Create(name, parent);
    object->GetTransform().SetPosition(position);
    object->AddComponent<MeshFilter>()->Source.Primitive = PrimitiveType::Box;
    return object->AddComponent<MeshRenderer>();
  }

  // A camera at a point looking along a direction (not straight up or down).
  Camera* MakeCamera(const std::string& name, Vec3 position, Vec3 forward) {
    GameObject* object = GameObject::Create(name);
    object->GetTransform().SetPositionAndRotation(position, VecMath::LookRotation(forward, Vec3(0, 1, 0)));
    return object->AddComponent<Camera>();
  }

  void Frame() { engine.Frame(1.0 / 60.0); }

  Engine engine;
  RenderSystem& render;
};

}  // namespace sk::test
