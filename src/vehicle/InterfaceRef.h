#pragma once
// A handle to a scene object through one of its interfaces (a driver, a trailer). Like sk::Ref
// it tests as missing once the object behind it is destroyed; sk::Ref itself only points at
// engine objects, which an interface is not.
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"

template <typename I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(std::nullptr_t) {}
  // An implementation that is not an engine object cannot be watched: it is held as given and
  // its owner keeps it alive for as long as it is set.
  InterfaceRef(I* target)
      : pointer_(target), object_(dynamic_cast<sk::Object*>(target)), watched_(object_.Get() != nullptr) {}

  // The target, or null when there is none or it has been destroyed.
  I* Get() const {
    if (!pointer_) return nullptr;
    return !watched_ || object_ ? pointer_ : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  I* operator->() const { return Get(); }
  void Reset() { *this = InterfaceRef(); }

  friend bool operator==(const InterfaceRef& a, const InterfaceRef& b) { return a.Get() == b.Get(); }
  friend bool operator==(const InterfaceRef& a, const I* b) { return a.Get() == b; }

 private:
  I* pointer_ = nullptr;
  sk::Ref<sk::Object> object_;
  bool watched_ = false;
};
