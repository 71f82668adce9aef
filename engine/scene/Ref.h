#pragma once
// Ref<T>: a handle to an object of the scene that tests false once its target is destroyed.
// Components keep Refs to each other; a raw pointer never outlives the call it came from.
#include <cstddef>
#include <type_traits>

#include "engine/scene/Object.h"

namespace sk {

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      slot_ = static_cast<const Object*>(target)->Slot();
      generation_ = static_cast<const Object*>(target)->Generation();
      pointer_ = target;
    }
  }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  // The target, or null when there is none or it has been destroyed.
  T* Get() const { return Object::Lookup(slot_, generation_) ? pointer_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  void Reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  T* pointer_ = nullptr;
};

}  // namespace sk
