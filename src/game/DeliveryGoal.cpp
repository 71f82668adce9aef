/*
 * Opens and shuts the goal by comparing the trailer's hitch with open_ on each physics step. Start
 * applies the first state, and FixedUpdate then calls SetOpen on changes only, until reached_ ends
 * the switching.
 */
#include "game/DeliveryGoal.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"

void DeliveryGoal::Reflect(sk::Reflector<DeliveryGoal>& r) {
  r.Field("Trailer", &DeliveryGoal::Trailer);
  r.Field("Goal", &DeliveryGoal::Goal);
  r.Field("ClosedSign", &DeliveryGoal::ClosedSign);
}

bool DeliveryGoal::TrailerDelivered() const { return Trailer && Trailer->ConnectedToCar; }

void DeliveryGoal::Start() {
  if (!Goal) {
    sk::Log::Error("[{0}] DeliveryGoal without a goal", GetGameObject().Name);
    SetEnabled(false);
    return;
  }
  // Without a trailer to bring the level could never be won: the goal stays an ordinary goal.
  if (!Trailer) {
    sk::Log::Error("[{0}] DeliveryGoal without a trailer: the goal stays open", GetGameObject().Name);
    SetOpen(true);
    SetEnabled(false);
    return;
  }
  // Applied even if open_ already matches, since the boxes and the sign may not agree with it yet.
  SetOpen(TrailerDelivered());
}

void DeliveryGoal::FixedUpdate() {
  if (reached_ || !Goal) return;
  const auto boxes = Goal->GetComponents<sk::BoxCollider>();
  // While open_ is true this class has left the boxes on, so a disabled first box means contact.
  // Tested before the hitch, or a trailer released in the same step would shut a reached goal.
  if (open_ && !boxes.empty() && !boxes.front()->Enabled()) {
    reached_ = true;
    return;
  }
  const bool delivered = TrailerDelivered();
  if (delivered != open_) SetOpen(delivered);
}

void DeliveryGoal::SetOpen(bool open) {
  open_ = open;
  if (Goal)
    for (sk::BoxCollider* box : Goal->GetComponents<sk::BoxCollider>()) box->SetEnabled(open);
  if (ClosedSign) ClosedSign->SetActive(!open);
}

SK_REGISTER_TYPE(DeliveryGoal);
