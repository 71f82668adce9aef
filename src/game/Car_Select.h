#pragma once
// The garage, the first screen of the game (build index 0). The component sits on the
// showroom camera and turns it slowly around the vehicle on its stand; a finger (or, on the
// desktop, the mouse held down) dragged sideways turns it faster either way, and the view
// zooms in a little while it drags:
//
//            camera (this object)
//               \   turns x degrees per frame about the world's up axis
//                \  through vehicleRoot
//                 v
//          [ shown vehicle ] on the stand at vehicleRoot
//
// The player steps through the vehicles (wrapping both ways), sees each one's price and stat
// bars, buys it with coins or selects it to drive, and opens the level menu, which shares
// the scene. Everything that must last goes to the saved data at once ("Total_Coin",
// "Current_Car", "PrchasedVehicle" + index); the balance shown is always the stored one.
//
// Free coins come from a rewarded video: watched to the end, it sets the advert controller's
// Verify_coins_var, and the garage's frame step turns that into 500 coins.
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "game/CarTemplate.h"

class Car_Select : public sk::Component {
 public:
  // Coins one watched rewarded video brings.
  static constexpr int FreeCoinsReward = 500;

  // --- Set in the scene. ---
  sk::Ref<sk::Text> Total_Coin;            // the balance read-out
  sk::Ref<sk::GameObject> Buy_Panel;       // price and buy button, for vehicles not owned
  sk::Ref<sk::GameObject> Next_btn;        // goes on with the shown vehicle; owned vehicles only
  sk::Ref<sk::GameObject> MainMenu;        // the garage's main panel
  sk::Ref<sk::GameObject> LevelSelection;  // the level menu panel
  float cameraRotateSpeed = 5.0f;
  sk::Ref<sk::Transform> vehicleRoot;      // the point the camera turns around
  sk::Ref<sk::Text> vehicle_cost;          // price of the shown vehicle
  std::vector<CarTemplate> Car_templates;  // one per vehicle index
  // Stat bars (fill amount = stat / 100).
  sk::Ref<sk::UIImage> SpecSpeed;
  sk::Ref<sk::UIImage> SpecBreak;
  sk::Ref<sk::UIImage> SpecEngine;
  sk::Ref<sk::UIImage> SpecNitro;

  // Optional read-outs: the shown vehicle's name, its place in the list ("2 / 4"), and a badge
  // shown while the shown vehicle is the one the player drives.
  sk::Ref<sk::Text> vehicle_name;
  sk::Ref<sk::Text> vehicle_number;
  sk::Ref<sk::GameObject> Selected_badge;
  // The buttons of the garage, each bound to its operation below (all optional).
  sk::Ref<sk::Button> NextButton;
  sk::Ref<sk::Button> PreviousButton;
  sk::Ref<sk::Button> SelectButton;
  sk::Ref<sk::Button> BuyButton;
  sk::Ref<sk::Button> PlayButton;
  sk::Ref<sk::Button> BackButton;
  sk::Ref<sk::Button> FreeCoinsButton;
  sk::Ref<sk::Button> QuitButton;
  // The free-coins button's label: the reward while a video is ready, a wait text otherwise.
  sk::Ref<sk::Text> FreeCoinsLabel;

  // --- State of the running scene. ---
  int car_index = 0;  // the shown vehicle
  float x = 0.0f;     // the camera's current turn, degrees per frame

  // Number of vehicles.
  int Count() const { return static_cast<int>(Car_templates.size()); }
  // The starter vehicle (index 0) counts as owned whatever its entry holds.
  static bool IsOwned(int index);

  // Show the next / previous vehicle, wrapping at the ends.
  void Next_Vehicle();
  void Pre_Vehicle();
  // Fills the stat bars for the shown vehicle.
  void Speci();
  // Records the shown vehicle as the one to drive.
  void Select_Car();
  // Buys the shown vehicle when the balance covers its price; nothing happens otherwise.
  void Buy_Vehicle();
  // Main panel <-> level menu.
  void LvlSel();
  void LvlSelBack();
  // Plays a rewarded video when one is ready; watched to the end, it grants the free coins.
  void Free_coins();
  // Asks the platform to close the game.
  void Quit_Game();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<Car_Select>& r);

 private:
  struct ClickBinding {
    sk::Ref<sk::Button> Button;
    sk::EventToken Token = 0;
  };
  void Bind(const sk::Ref<sk::Button>& button, void (Car_Select::*operation)());
  // Buy panel or Next_btn for a vehicle, by ownership (vehicle 0 always counts as owned).
  void OwnedDisplay(int index);
  // Hides the model shown so far, shows the model of car_index and refreshes the read-outs.
  void ShowModel(int previous);
  void RefreshReadouts();
  void RequestFirstVideo();
  void GrantFreeCoins();
  void TurnCamera();
  void RefreshFreeCoinsButton();

  std::vector<ClickBinding> bindings_;
  // The mouse position of the previous frame (the desktop's drag).
  sk::Vec2 lastMouse_{0.0f};
  bool videoRequested_ = false;
};
