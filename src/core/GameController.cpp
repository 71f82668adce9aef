#include "core/GameController.h"

#include <algorithm>
#include <cmath>

#include "ai/BaseAIControl.h"
#include "core/B.h"
#include "core/MathExtentions.h"
#include "core/PlayerController.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/device/Window.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "game/PlayerData.h"
#include "input/MobileUI.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

namespace {

constexpr float MinTimeScale = 0.1f;
constexpr float MaxTimeScale = 2.0f;
// A rebuilt car appears this far above the spot of the old one (m, world up).
constexpr float ResetLift = 2.0f;

// The VehicleName a vehicle template gives its root, read from the description (nothing is
// built); empty when the root has no vehicle or the template cannot be read.
std::string TemplateVehicleName(const sk::TemplateRef<>& vehicleTemplate) {
  try {
    auto description = sk::SceneLoader::LoadTemplate(vehicleTemplate.Path);
    const sk::TypeInfo* vehicleType = sk::TypeRegistry::Find("VehicleController");
    if (!description->contains("components") || !vehicleType) return {};
    for (const auto& entry : (*description)["components"]) {
      const sk::TypeInfo* type = sk::TypeRegistry::Find(entry.value("type", ""));
      if (type && type->IsA(*vehicleType)) return entry.value("VehicleName", "");
    }
  } catch (const sk::LoadError&) {
  } catch (const sk::Json::exception&) {
  }
  return {};
}

// The rig of a template: its PlayerController, else whatever rig component its root has.
InitializePlayer* InstantiateRig(const sk::TemplateRef<>& rigTemplate) {
  sk::GameObject* root = rigTemplate.Instantiate();
  if (!root) return nullptr;
  InitializePlayer* rig = root->GetComponent<PlayerController>();
  if (!rig) rig = root->GetComponent<InitializePlayer>();
  if (!rig) {
    sk::Log::Error("{0}: the player rig's root has no PlayerController", rigTemplate.Path);
    sk::GameObject::Destroy(root);
  }
  return rig;
}

template <typename T>
int IndexOf(const std::vector<sk::Ref<T>>& list, const T* item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (item && list[i].Get() == item) return static_cast<int>(i);
  return -1;
}

}  // namespace

// --- The rig base's way to the game controller. ---

GameController* InitializePlayer::GetGameController() const { return GameController::Instance.Get(); }

// --- Vehicle templates. ---

bool GameController::VehicleTemplate::IsCar() const {
  if (Template) return Template.RootHas("CarController");
  return dynamic_cast<const CarController*>(SceneVehicle.Get()) != nullptr;
}

VehicleController* GameController::VehicleTemplate::Instantiate() const {
  sk::GameObject* root = nullptr;
  if (Template) {
    root = Template.Instantiate();
  } else if (SceneVehicle) {
    root = sk::SceneLoader::Instantiate(SceneVehicle->GetGameObject());
    // The stand-in copy, or a car switched off at level start, is copied switched off.
    if (root) root->SetActive(true);
  } else {
    sk::Log::Error("a vehicle without a template cannot be rebuilt");
    return nullptr;
  }
  if (!root) return nullptr;
  auto* vehicle = root->GetComponent<VehicleController>();
  if (!vehicle) {
    sk::Log::Error("[{0}] the vehicle template's root has no VehicleController", root->Name);
    sk::GameObject::Destroy(root);
  }
  return vehicle;
}

// --- Level start. ---

bool GameController::IsMobilePlatform() { return sk::Input::IsMobilePlatform(); }

void GameController::Start() {
  if (TimeScaleText) TimeScaleText->GetGameObject().SetActive(false);
  if (IsMobilePlatform()) BindMobileButtons();
  CollectStartPositions();
  CollectCars();
  ChoosePlayerCar();
  RecordTemplates();
  UpdateSelectedCars();
  sk::Window::SetKeepScreenAwake(true);
}

void GameController::BindMobileButtons() {
  MobileUI* ui = MobileUI::Instance.Get();
  if (!ui) return;
  if (ui->SelectNextCarButton) {
    nextCarButton_ = ui->SelectNextCarButton;
    nextCarToken_ = nextCarButton_->OnClick.Add([this] { SetNextCar(); });
  }
  if (ui->RestartSceneButton) {
    restartButton_ = ui->RestartSceneButton;
    restartToken_ = restartButton_->OnClick.Add([this] { RestartLevel(); });
  }
}

void GameController::CollectStartPositions() {
  std::erase_if(StartPositions, [](const sk::Ref<sk::GameObject>& position) { return !position; });
  if (!StartPositions.empty()) return;
  for (sk::GameObject* position : sk::GameObject::FindGameObjectsWithTag("Respawn"))
    StartPositions.emplace_back(position);
}

void GameController::CollectCars() {
  std::erase_if(AllCars, [](const sk::Ref<CarController>& car) { return !car; });
  AllVehicles.clear();
  for (VehicleController* vehicle : sk::GameObject::FindObjectsOfType<VehicleController>())
    AllVehicles.emplace_back(vehicle);
  // Cars with an AI driver race the player; they are not the player's to drive.
  for (CarController* car : sk::GameObject::FindObjectsOfType<CarController>())
    if (IndexOf(AllCars, car) < 0 && !car->GetGameObject().GetComponent<BaseAIControl>()) AllCars.emplace_back(car);
}

void GameController::ChoosePlayerCar() {
  if (PlayerCar1_ || !AllCars.empty()) {
    if (!PlayerCar1_) {
      int k = PlayerData::CurrentCar();
      if (k < 0 || k >= static_cast<int>(AllCars.size())) {
        // A saved car this level does not have (another build's garage, an edited store): the
        // player drives the level's first car rather than none.
        sk::Log::Warning("[{0}] the saved car {1} is not among the {2} cars of the level: the first one is driven",
                         GetGameObject().Name, k, AllCars.size());
        k = 0;
      }
      PlayerCar1_ = AllCars[k];
    }
    for (const sk::Ref<CarController>& car : AllCars)
      if (car.Get() != PlayerCar1_.Get()) car->GetGameObject().SetActive(false);
    return;
  }
  // No car in the level: the first car of the settings' vehicles, at the first start position.
  ::GameSettings* settings = B::GameSettings();
  if (settings) {
    for (size_t j = 0; j < settings->AvailableVehicles.size(); ++j) {
      const sk::TemplateRef<>& entry = settings->AvailableVehicles[j];
      if (!entry.RootHas("CarController")) continue;
      sk::GameObject* root = entry.Instantiate();
      auto* car = root ? root->GetComponent<CarController>() : nullptr;
      if (!car) break;
      // Named as the level's cars are, by vehicle index, so the level logic finds it.
      root->Name = "Car_" + std::to_string(j);
      sk::Vec3 position;
      sk::Quat rotation;
      if (FirstStartPosition(position, rotation)) root->GetTransform().SetPositionAndRotation(position, rotation);
      AllVehicles.emplace_back(car);
      AllCars.emplace_back(car);
      PlayerCar1_ = car;
      return;
    }
  }
  sk::Log::Error("[{0}] the level has no car and the settings offer none to spawn", GetGameObject().Name);
}

void GameController::RecordTemplates() {
  VehicleTemplates.clear();
  for (const sk::Ref<VehicleController>& vehicle : AllVehicles) VehicleTemplates.push_back(TemplateFor(*vehicle));
}

GameController::VehicleTemplate GameController::TemplateFor(const VehicleController& vehicle) {
  VehicleTemplate result;
  if (::GameSettings* settings = B::GameSettings()) {
    for (size_t j = 0; j < settings->AvailableVehicles.size(); ++j) {
      if (TemplateVehicleName(settings->AvailableVehicles[j]) != vehicle.VehicleName) continue;
      result.Template = settings->AvailableVehicles[j];
      result.VehicleIndex = static_cast<int>(j);
      return result;
    }
  }
  // No template of that name: the scene's first vehicle stands in. A car the player may drive
  // gets an untouched copy of it, made now, so a rebuild starts fresh even after the first
  // vehicle has been damaged or rebuilt itself; other vehicles are never rebuilt.
  if (AllVehicles.empty() || !AllVehicles.front()) return result;
  const bool playerCar = IndexOf(AllCars, dynamic_cast<const CarController*>(&vehicle)) >= 0;
  if (!playerCar) {
    result.SceneVehicle = AllVehicles.front();
    return result;
  }
  if (!firstVehicleStandIn_) {
    if (!standIns_) {
      standIns_ = sk::GameObject::Create("VehicleTemplates", &GetTransform());
      standIns_->SetActive(false);
    }
    sk::GameObject* copy =
        sk::SceneLoader::Instantiate(AllVehicles.front()->GetGameObject(), &standIns_->GetTransform());
    if (copy) {
      copy->SetActive(true);  // still off: it hangs under the inactive holder
      firstVehicleStandIn_ = copy->GetComponent<VehicleController>();
    }
  }
  result.SceneVehicle = firstVehicleStandIn_;
  return result;
}

bool GameController::FirstStartPosition(sk::Vec3& position, sk::Quat& rotation) const {
  position = sk::Vec3(0.0f);
  rotation = sk::Quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (StartPositions.empty() || !StartPositions.front()) return false;
  const sk::Transform& start = StartPositions.front()->GetTransform();
  position = start.Position();
  rotation = start.Rotation();
  return true;
}

// --- The rig. ---

void GameController::UpdateSelectedCars() { Player1_ = UpdateSelectedCar(Player1_.Get(), PlayerCar1_.Get()); }

InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
  if (player && player->Car.Get() != car) {
    sk::GameObject::Destroy(&player->GetGameObject());
    player = nullptr;
  }
  if (!player) {
    ::ResourcesSettings* resources = B::ResourcesSettings();
    if (!resources) {
      sk::Log::Error("[{0}] no resource settings: the player rig cannot be built", GetGameObject().Name);
      return nullptr;
    }
    // A build without a rig of its own for phones uses the desktop one.
    const sk::TemplateRef<>& rigTemplate = IsMobilePlatform() && resources->PlayerControllerTemplate_ForMobile
                                               ? resources->PlayerControllerTemplate_ForMobile
                                               : resources->PlayerControllerTemplate;
    if (!rigTemplate) {
      sk::Log::Error("[{0}] the settings name no player rig template", GetGameObject().Name);
      return nullptr;
    }
    player = InstantiateRig(rigTemplate);
    if (!player) return nullptr;
  }
  if (player->Initialize(car)) {
    const std::string& carName = car->GetGameObject().Name;
    player->GetGameObject().Name = "PlayerController_" + carName;
    sk::Log::Info("Player for {0} is initialized", carName);
  }
  if (car) {
    // The level is heard from the player's car.
    auto* listener = car->GetGameObject().GetComponent<sk::AudioListener>();
    if (!listener) listener = car->GetGameObject().AddComponent<sk::AudioListener>();
    listener->SetEnabled(true);
  }
  return player;
}

// --- Level-wide actions. ---

void GameController::SetNextCar() {
  const int count = static_cast<int>(AllCars.size());
  if (count == 0) return;
  CarController* current = PlayerCar1_.Get();
  if (current)
    if (auto* listener = current->GetGameObject().GetComponent<sk::AudioListener>()) listener->SetEnabled(false);
  int next = MathExtentions::Repeat(current ? IndexOf(AllCars, current) + 1 : 1, 0, count - 1);
  // Entries whose car has gone since level start are passed over.
  for (int tries = 1; tries < count && !AllCars[next]; ++tries) next = MathExtentions::Repeat(next + 1, 0, count - 1);
  PlayerCar1_ = AllCars[next];
  // A car switched off at level start is switched on when it is chosen, so the player always
  // drives a car that is there; the car left behind stays parked where it is.
  if (PlayerCar1_ && !PlayerCar1_->GetGameObject().ActiveSelf()) PlayerCar1_->GetGameObject().SetActive(true);
  UpdateSelectedCars();
}

void GameController::TryResetCar() {
  sk::Vec3 position;
  sk::Quat rotation;
  FirstStartPosition(position, rotation);
  CarController* old = PlayerCar1_.Get();
  CarController* fresh = nullptr;
  if (old) {
    const sk::Transform& pose = old->GetTransform();
    position = pose.Position();
    rotation = pose.Rotation();
    int i = IndexOf(AllVehicles, static_cast<VehicleController*>(old));
    if (i < 0) {
      // A car that was not in the scene at level start (a car rebuilt without one before).
      AllVehicles.emplace_back(old);
      VehicleTemplates.push_back(TemplateFor(*old));
      i = static_cast<int>(AllVehicles.size()) - 1;
    }
    VehicleController* built = VehicleTemplates[i].Instantiate();
    fresh = dynamic_cast<CarController*>(built);
    if (!fresh) {
      // The old car stays: a player must not be left without one.
      if (built) sk::GameObject::Destroy(&built->GetGameObject());
      sk::Log::Error("[{0}] {1} cannot be rebuilt: its template builds no car", GetGameObject().Name,
                     old->GetGameObject().Name);
      return;
    }
    // The rebuilt car keeps the old one's name ("Car_" + vehicle index), which the level
    // logic looks for.
    fresh->GetGameObject().Name = old->GetGameObject().Name;
    AllVehicles[i] = fresh;
    if (int k = IndexOf(AllCars, old); k >= 0) AllCars[k] = fresh;
    // Switched off at once, so its listener, sounds and body are gone before the new car is
    // heard or steps; the object itself goes at the end of the frame.
    old->GetGameObject().SetActive(false);
    sk::GameObject::Destroy(&old->GetGameObject());
  } else {
    for (const VehicleTemplate& vehicleTemplate : VehicleTemplates) {
      if (!vehicleTemplate.IsCar()) continue;
      VehicleController* built = vehicleTemplate.Instantiate();
      fresh = dynamic_cast<CarController*>(built);
      if (!fresh) break;
      if (vehicleTemplate.VehicleIndex >= 0)
        fresh->GetGameObject().Name = "Car_" + std::to_string(vehicleTemplate.VehicleIndex);
      AllVehicles.emplace_back(fresh);
      VehicleTemplates.push_back(vehicleTemplate);
      AllCars.emplace_back(fresh);
      break;
    }
    if (!fresh) {
      sk::Log::Error("[{0}] no car template to build a car from", GetGameObject().Name);
      return;
    }
  }
  fresh->GetTransform().SetPositionAndRotation(position + sk::Vec3(0.0f, ResetLift, 0.0f), rotation);
  PlayerCar1_ = fresh;
  UpdateSelectedCars();
}

void GameController::ChangeTimeScale(float delta) {
  sk::Time& clock = sk::Engine::Clock();
  const float scale = std::clamp(clock.TimeScale() + delta, MinTimeScale, MaxTimeScale);
  clock.SetTimeScale(scale);
  if (!TimeScaleText) return;
  TimeScaleText->GetGameObject().SetActive(!sk::Mathf::Approximately(scale, 1.0f));
  // Shown to the hundredth: steps of 0.1 summed in floats would otherwise read 1.4000001.
  TimeScaleText->SetText(fmt::format("Time scale: {0}", std::round(scale * 100.0f) / 100.0f));
}

void GameController::RestartLevel() {
  sk::SceneManager* scenes = sk::SceneManager::Current();
  if (!scenes) {
    sk::Log::Error("[{0}] no scene manager: the level cannot be reloaded", GetGameObject().Name);
    return;
  }
  scenes->LoadScene(scenes->ActiveIndex());
}

// --- Frames. ---

void GameController::Update() {
  using sk::Input;
  using sk::KeyCode;
  if (Input::GetKeyDown(KeyCode::F2)) TryResetCar();
  if (Input::GetKeyDown(KeyCode::F3)) RestartLevel();
  if (Input::GetKeyDown(KeyCode::N)) SetNextCar();
  if (Input::GetKeyDown(KeyCode::KeypadPlus)) ChangeTimeScale(0.1f);
  if (Input::GetKeyDown(KeyCode::KeypadMinus)) ChangeTimeScale(-0.1f);
}

void GameController::OnDestroy() {
  if (nextCarButton_) nextCarButton_->OnClick.Remove(nextCarToken_);
  if (restartButton_) restartButton_->OnClick.Remove(restartToken_);
}

void GameController::Reflect(sk::Reflector<GameController>& r) {
  r.Base<Singleton<GameController>>();
  r.Field("TimeScaleText", &GameController::TimeScaleText);
  r.Field("StartPositions", &GameController::StartPositions);
  r.Field("AllCars", &GameController::AllCars);
  // Chosen at level start; a scene may name the rig and the car beforehand.
  r.Field("Player1", &GameController::Player1_);
  r.Field("PlayerCar1", &GameController::PlayerCar1_);
}

SK_REGISTER_TYPE(GameController);
