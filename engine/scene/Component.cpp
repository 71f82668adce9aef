/*
 * Connects a component to its owning object and to the engine's routine scheduler. Delayed and
 * repeating calls are coroutines started with an extra true flag, the same one CancelInvoke passes
 * to StopAll. owner_ starts null and must be set before most of these methods are called.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Transform.h"

namespace sk {

// A component can outlive the engine, hence the check before asking it to forget this pointer.
Component::~Component() {
  if (Engine::Exists()) Engine::Get().Forget(this);
}

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

const std::string& Component::Name() const { return owner_->Name; }

// The flag is stored first so that RefreshComponent sees the new state; setting the same value
// does nothing.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  owner_->RefreshComponent(this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_->ActiveInHierarchy() && !destroyed_; }

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_->ActiveInHierarchy() || destroyed_) return {};  // an inactive object runs no routines
  return Engine::Get().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Engine::Get().Routines().Stop(handle); }

void Component::StopAllRoutines() { Engine::Get().Routines().StopAll(this); }

namespace {

// Parameters are taken by value so they live in the coroutine frame; references could dangle after
// the first wait. Delay 2 and rate 0.5 call at about 2, 2.5 and 3 seconds, each wait starting
// after the call returns.
Routine DelayedCall(std::function<void()> call, float delay, float rate, bool realTime) {
  if (realTime)
    co_await WaitForSecondsRealtime{delay};
  else
    co_await WaitForSeconds{delay};
  while (true) {
    call();
    if (rate <= 0.0f) co_return;
    if (realTime)
      co_await WaitForSecondsRealtime{rate};
    else
      co_await WaitForSeconds{rate};
  }
}

}  // namespace

// An inactive or destroyed owner yields an empty handle and the call never happens. Rate 0 ends
// the coroutine after one call.
RoutineHandle Component::Invoke(std::function<void()> call, float delaySeconds, bool realTime) {
  if (!owner_->ActiveInHierarchy() || destroyed_) return {};
  return Engine::Get().Routines().Start(this, DelayedCall(std::move(call), delaySeconds, 0.0f, realTime), true);
}

RoutineHandle Component::InvokeRepeating(std::function<void()> call, float delaySeconds, float rateSeconds,
                                         bool realTime) {
  if (!owner_->ActiveInHierarchy() || destroyed_) return {};
  return Engine::Get().Routines().Start(this, DelayedCall(std::move(call), delaySeconds, rateSeconds, realTime), true);
}

void Component::CancelInvoke() { Engine::Get().Routines().StopAll(this, true); }

}  // namespace sk
