/*
 * Runs the garage screen: browsing, buying and selecting vehicles, the turning camera and the free
 * coins. Awake binds the buttons, Start picks the shown vehicle from the saved data, and from then
 * on the browsing methods move car_index and pass the index they left to ShowModel, which swaps
 * the models and refreshes the read-outs. Buying and selecting write straight to PlayerData, which
 * Update reads again each frame for the balance and the badge. The free coins travel through a
 * static flag of the advert controller, set by the video's callback and consumed in Update.
 */
#include "game/Car_Select.h"

#include <algorithm>
#include <string>

#include "ads/AdsController.h"
#include "core/TransformExtensions.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "game/PlayerData.h"

namespace {

// The garage's build index: the only scene where the free coins are granted.
constexpr int GarageBuildIndex = 0;
// Field of view while a finger drags (zoomed in) and at rest, degrees.
constexpr float DragFieldOfView = 50.0f;
constexpr float RestFieldOfView = 60.0f;
// Horizontal finger movement counted per frame, pixels either way.
constexpr float MaxDragPixels = 2.0f;

// a + (b - a) * t with t clamped to [0, 1].
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Lets the callers switch panels and models without checking whether the scene has set the
// reference.
void SetActive(const sk::Ref<sk::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// What the pointer did this frame as the turntable sees it: how many fingers are down, and the
// horizontal movement of the one finger when there is exactly one and it moved. On the desktop
// the left mouse button held down counts as one finger.
struct Drag {
  int Fingers = 0;
  bool Moved = false;
  float DeltaX = 0.0f;
};

Drag ReadDrag(sk::Vec2& lastMouse) {
  Drag drag;
  const sk::Vec2 mouse = sk::Input::MousePosition();
  const sk::Vec2 mouseDelta = mouse - lastMouse;
  // Stored every frame, even while touches are used or no button is held, so a drag starts from
  // the previous frame's position and not from an old one.
  lastMouse = mouse;
  drag.Fingers = sk::Input::TouchCount();
  if (drag.Fingers == 1) {
    sk::Touch touch = sk::Input::GetTouch(0);
    drag.Moved = touch.Phase == sk::TouchPhase::Moved;
    // The frame in which the button goes down is left out by the condition below, so the mouse
    // counts as a finger only from the next frame on.
    drag.DeltaX = touch.DeltaPosition.x;
  } else if (drag.Fingers == 0 && !sk::Input::IsMobilePlatform() && sk::Input::GetMouseButton(0) &&
             !sk::Input::GetMouseButtonDown(0)) {
    drag.Fingers = 1;
    drag.DeltaX = mouseDelta.x;
    drag.Moved = drag.DeltaX != 0.0f;
  }
  return drag;
}

}  // namespace

bool Car_Select::IsOwned(int index) { return index == 0 || PlayerData::IsVehiclePurchased(index); }

// --- Binding of the garage's buttons. ---

void Car_Select::Bind(const sk::Ref<sk::Button>& button, void (Car_Select::*operation)()) {
  if (!button) return;
  // The handler captures this component, so its token is kept for OnDestroy to remove it;
  // otherwise a button that outlives the garage would call into a destroyed object.
  bindings_.push_back({button, button->OnClick.Add([this, operation] { (this->*operation)(); })});
}

void Car_Select::Awake() {
  Bind(NextButton, &Car_Select::Next_Vehicle);
  Bind(PreviousButton, &Car_Select::Pre_Vehicle);
  Bind(SelectButton, &Car_Select::Select_Car);
  Bind(BuyButton, &Car_Select::Buy_Vehicle);
  Bind(PlayButton, &Car_Select::LvlSel);
  Bind(BackButton, &Car_Select::LvlSelBack);
  Bind(FreeCoinsButton, &Car_Select::Free_coins);
  Bind(QuitButton, &Car_Select::Quit_Game);
}

void Car_Select::OnDestroy() {
  for (ClickBinding& binding : bindings_)
    if (binding.Button) binding.Button->OnClick.Remove(binding.Token);
  bindings_.clear();
}

// --- Start and frame step. ---

void Car_Select::Start() {
  if (Total_Coin) Total_Coin->SetText(std::to_string(PlayerData::TotalCoin()));
  int k = PlayerData::CurrentCar();
  if (k < 0 || k >= Count()) {
    // Another build's garage or an edited store: the starter vehicle is shown instead of none.
    if (Count() > 0)
      sk::Log::Warning("[{0}] the saved car {1} is not among the {2} vehicles of the garage: vehicle 0 is shown",
                       GetGameObject().Name, k, Count());
    k = 0;
  }
  car_index = k;
  // Sets every model, not just the chosen one, so exactly one is active whatever the scene was
  // saved with. ShowModel relies on this, as it only hides the previous one.
  for (int i = 0; i < Count(); ++i) SetActive(Car_templates[i].vehicle, i == car_index);
  SetActive(MainMenu, true);
  SetActive(LevelSelection, false);
  SetActive(Buy_Panel, false);
  SetActive(Next_btn, true);
  RefreshReadouts();
}

void Car_Select::Update() {
  RequestFirstVideo();
  // Granted before the balance is written, so a reward shows in the same frame.
  GrantFreeCoins();
  if (Total_Coin) Total_Coin->SetText(std::to_string(PlayerData::TotalCoin()));
  if (Selected_badge) Selected_badge->SetActive(car_index == PlayerData::CurrentCar());
  RefreshFreeCoinsButton();
  TurnCamera();
}

void Car_Select::RequestFirstVideo() {
  // Asked for in the first frame, once the advert controller has started with its settings, so
  // the free-coins button has a video to offer; the controller asks for the next ones itself.
  if (videoRequested_) return;
  AdsController* ads = AdsController::instance.Get();
  // The flag is still unset here, so the request is tried again each frame until the controller
  // exists.
  if (!ads) return;
  videoRequested_ = true;
  if (!ads->IsRewardedBasedVideoLoaded()) ads->RequestRewardBasedVideo();
}

void Car_Select::GrantFreeCoins() {
  if (AdsController::Verify_coins_var != 1) return;
  const auto* scenes = sk::SceneManager::Current();
  // Without a scene manager the active scene's own build index decides. In any other scene the
  // flag stays set, and the reward waits for the garage.
  const int active = scenes ? scenes->ActiveIndex() : sk::Engine::Get().ActiveScene().BuildIndex();
  if (active != GarageBuildIndex) return;
  PlayerData::AddTotalCoin(FreeCoinsReward);
  // Clearing the flag makes one watched video pay once; left at 1, it would pay again every frame.
  AdsController::Verify_coins_var = 0;
}

void Car_Select::TurnCamera() {
  const float dt = sk::Engine::Clock().DeltaTime();
  sk::Camera* camera = sk::Camera::Main();
  const Drag drag = ReadDrag(lastMouse_);
  if (drag.Fingers == 1) {
    if (drag.Moved) {
      // With cameraRotateSpeed 5 the target is at most 10 degrees either way. At dt 0.02 the step
      // is 0.06 of the gap, so x goes from 0.1 to 0.694 in one frame of full drag. A finger held
      // still leaves x as it is, and the camera keeps turning at that rate.
      x = Lerp(x, std::clamp(drag.DeltaX, -MaxDragPixels, MaxDragPixels) * cameraRotateSpeed, dt * 3.0f);
      if (camera) {
        // Brings a view authored outside 50 to 60 degrees into that range before the zoom eases
        // towards 50.
        camera->FieldOfView = std::clamp(camera->FieldOfView, DragFieldOfView, RestFieldOfView);
        camera->FieldOfView = Lerp(camera->FieldOfView, DragFieldOfView, dt);
      }
    }
  } else {
    // No finger, or more than one, counts as rest: x eases back to the slow idle turn, 0.1 degrees
    // per frame at speed 5, in the direction given by the speed's sign.
    x = Lerp(x, cameraRotateSpeed * 0.02f, dt * 3.0f);
    if (camera) camera->FieldOfView = Lerp(camera->FieldOfView, RestFieldOfView, dt);
  }
  // Without a vehicleRoot the pivot is the camera's own position, so it spins on the spot.
  const sk::Vec3 pivot = vehicleRoot ? vehicleRoot->Position() : GetTransform().Position();
  TransformExtensions::RotateAround(GetTransform(), pivot, sk::Vec3(0.0f, 1.0f, 0.0f), x);
}

// --- Browsing. ---

void Car_Select::OwnedDisplay(int index) {
  // Reads the saved entry alone, which may be unset for vehicle 0; that is why both browsing
  // methods correct the panels afterwards when they land on index 0.
  const bool owned = PlayerData::IsVehiclePurchased(index);
  SetActive(Buy_Panel, !owned);
  SetActive(Next_btn, owned);
  if (!owned && vehicle_cost && index >= 0 && index < Count())
    vehicle_cost->SetText(std::to_string(Car_templates[index].price));
}

void Car_Select::Next_Vehicle() {
  if (Count() == 0) return;
  const int previous = car_index;
  car_index += 1;
  sk::Log::Info("Index Number next{0}", car_index);
  // With four vehicles, stepping on from 3 gives 4, which wraps to 0. This must come before the
  // index is used for the panels and models.
  if (car_index > Count() - 1) car_index = 0;
  sk::Log::Info("Index Number next{0}", car_index);
  OwnedDisplay(car_index);
  if (car_index == 0) {
    SetActive(Buy_Panel, false);
    SetActive(Next_btn, true);
  }
  ShowModel(previous);
}

void Car_Select::Pre_Vehicle() {
  if (Count() == 0) return;
  const int previous = car_index;
  if (car_index - 1 < 0) {
    car_index = Count() - 1;
    OwnedDisplay(car_index);
  } else {
    car_index -= 1;
    OwnedDisplay(car_index);
  }
  // The starter vehicle is never for sale, also when the list wraps onto it (one vehicle).
  if (car_index == 0) {
    SetActive(Buy_Panel, false);
    SetActive(Next_btn, true);
  }
  ShowModel(previous);
}

void Car_Select::ShowModel(int previous) {
  // Hiding comes before showing: with a single vehicle both indices are 0, and the reverse order
  // would leave its model hidden.
  if (previous >= 0 && previous < Count()) SetActive(Car_templates[previous].vehicle, false);
  SetActive(Car_templates[car_index].vehicle, true);
  RefreshReadouts();
}

void Car_Select::RefreshReadouts() {
  Speci();
  if (car_index < 0 || car_index >= Count()) return;
  if (vehicle_name) vehicle_name->SetText(Car_templates[car_index].Title);
  if (vehicle_number) vehicle_number->SetText(std::to_string(car_index + 1) + " / " + std::to_string(Count()));
}

void Car_Select::Speci() {
  if (car_index < 0 || car_index >= Count()) return;
  const CarTemplate& shown = Car_templates[car_index];
  auto fill = [](const sk::Ref<sk::UIImage>& bar, int value) {
    // The cast keeps the fraction: a stat of 75 fills 0.75 of the bar, where integer division
    // would give 0.
    if (bar) bar->FillAmount = static_cast<float>(value) / 100.0f;
  };
  fill(SpecSpeed, shown.Speed);
  fill(SpecBreak, shown.Break);
  fill(SpecEngine, shown.Engine);
  fill(SpecNitro, shown.Nitro);
}

// --- Choosing and buying. ---

void Car_Select::Select_Car() {
  PlayerData::SetCurrentCar(car_index);
  // Writes the starter's ownership to the saved data, so code that reads the entry directly, such
  // as OwnedDisplay, also finds it owned.
  if (car_index == 0) PlayerData::SetVehiclePurchased(0, true);
}

void Car_Select::Buy_Vehicle() {
  if (car_index < 0 || car_index >= Count()) return;
  const int price = Car_templates[car_index].price;
  // A balance equal to the price is enough: 500 coins buy a vehicle at 500 and leave 0. The
  // purchase also makes it the current car, so no separate selection is needed.
  if (PlayerData::TotalCoin() < price) return;
  SetActive(Buy_Panel, false);
  SetActive(Next_btn, true);
  PlayerData::SetTotalCoin(PlayerData::TotalCoin() - price);
  PlayerData::SetCurrentCar(car_index);
  PlayerData::SetVehiclePurchased(car_index, true);
}

// --- Panels, free coins, quitting. ---

void Car_Select::LvlSel() {
  SetActive(MainMenu, false);
  SetActive(LevelSelection, true);
}

void Car_Select::LvlSelBack() {
  SetActive(MainMenu, true);
  SetActive(LevelSelection, false);
}

void Car_Select::Free_coins() {
  AdsController* ads = AdsController::instance.Get();
  if (!ads) return;
  ads->ShowRewardBasedVideo([](bool watched) {
    // Only the static flag is touched, not this component, so the callback does not depend on the
    // garage still existing. The coins follow in GrantFreeCoins.
    if (watched) AdsController::Verify_coins_var = 1;
  });
}

void Car_Select::RefreshFreeCoinsButton() {
  if (!FreeCoinsButton) return;
  const AdsController* ads = AdsController::instance.Get();
  const bool ready = ads && ads->IsRewardedBasedVideoLoaded();
  // Set before the label is looked at, so the button is locked and unlocked even without one.
  FreeCoinsButton->Interactable = ready;
  if (FreeCoinsLabel) FreeCoinsLabel->SetText(ready ? "FREE +" + std::to_string(FreeCoinsReward) : "VIDEO LOADING");
}

void Car_Select::Quit_Game() { sk::Engine::Get().RequestQuit(); }

// Lists the authored references and values only; car_index and x are working state, set by Start,
// the browsing methods and TurnCamera.
void Car_Select::Reflect(sk::Reflector<Car_Select>& r) {
  r.Field("Total_Coin", &Car_Select::Total_Coin);
  r.Field("Buy_Panel", &Car_Select::Buy_Panel);
  r.Field("Next_btn", &Car_Select::Next_btn);
  r.Field("MainMenu", &Car_Select::MainMenu);
  r.Field("LevelSelection", &Car_Select::LevelSelection);
  r.Field("cameraRotateSpeed", &Car_Select::cameraRotateSpeed);
  r.Field("vehicleRoot", &Car_Select::vehicleRoot);
  r.Field("vehicle_cost", &Car_Select::vehicle_cost);
  r.Field("Car_templates", &Car_Select::Car_templates);
  r.Field("SpecSpeed", &Car_Select::SpecSpeed);
  r.Field("SpecBreak", &Car_Select::SpecBreak);
  r.Field("SpecEngine", &Car_Select::SpecEngine);
  r.Field("SpecNitro", &Car_Select::SpecNitro);
  r.Field("vehicle_name", &Car_Select::vehicle_name);
  r.Field("vehicle_number", &Car_Select::vehicle_number);
  r.Field("Selected_badge", &Car_Select::Selected_badge);
  r.Field("NextButton", &Car_Select::NextButton);
  r.Field("PreviousButton", &Car_Select::PreviousButton);
  r.Field("SelectButton", &Car_Select::SelectButton);
  r.Field("BuyButton", &Car_Select::BuyButton);
  r.Field("PlayButton", &Car_Select::PlayButton);
  r.Field("BackButton", &Car_Select::BackButton);
  r.Field("FreeCoinsButton", &Car_Select::FreeCoinsButton);
  r.Field("QuitButton", &Car_Select::QuitButton);
  r.Field("FreeCoinsLabel", &Car_Select::FreeCoinsLabel);
}

SK_REGISTER_TYPE(Car_Select);
