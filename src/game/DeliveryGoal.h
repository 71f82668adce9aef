#pragma once
// The goal of a delivery level: a car alone cannot finish, it has to bring the level's trailer.
// While no car tows the trailer the goal's box colliders (its approach trigger and its solid
// body) are switched off and the closed sign (a boom across the bay) is shown; once a car has
// the trailer hitched they are switched on and the sign goes, so the car arriving with the load
// meets the goal as any level's goal. Releasing the trailer on the way shuts the goal again,
// until the goal has been reached: from its first contact (it switches its own first box
// collider off) the goal is left alone, so a finish under way is never cut short.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "vehicle/TrailerController.h"

class DeliveryGoal : public sk::Component {
 public:
  // The load to deliver.
  sk::Ref<TrailerController> Trailer;
  // The goal object, carrying On_trigger_collision and its two box colliders.
  sk::Ref<sk::GameObject> Goal;
  // Shown while the goal is shut (optional).
  sk::Ref<sk::GameObject> ClosedSign;

  // A car tows the trailer now.
  bool TrailerDelivered() const;
  // The goal takes contacts now.
  bool IsOpen() const { return open_; }
  // The goal has been reached; nothing is switched any more.
  bool IsReached() const { return reached_; }

  void Start() override;
  // Follows the hitch every physics step, before the step's contacts.
  void FixedUpdate() override;

  static void Reflect(sk::Reflector<DeliveryGoal>& r);

 private:
  void SetOpen(bool open);

  bool open_ = true;
  bool reached_ = false;
};
