#include "game/ReportSections.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "vehicle/VehicleController.h"

namespace {

nlohmann::json Triple(const sk::Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

}  // namespace

// Until a game controller picks the player's car, the scene's first active vehicle stands for
// it. No scene of this build has AI drivers yet.
nlohmann::json ReportSections::Player() {
  if (!sk::Engine::Exists()) return nullptr;
  const VehicleController* vehicle = sk::GameObject::FindObjectOfType<VehicleController>();
  if (!vehicle) return nullptr;
  const sk::Transform& transform = vehicle->GetTransform();
  return {{"object", vehicle->GetGameObject().Name},
          {"position", Triple(transform.Position())},
          {"euler", Triple(transform.EulerAngles())},
          {"speed", vehicle->CurrentSpeed()},
          {"speedInHour", vehicle->SpeedInHour()},
          {"grounded", vehicle->VehicleIsGrounded()}};
}

nlohmann::json ReportSections::AiDrivers() { return nlohmann::json::array(); }
