#pragma once
// Base of a scene component of which one instance is active at a time:
//   class GameController : public Singleton<GameController> { ... };
// The first instance to be created becomes Instance; a later one gives up its component.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

template <typename T>
class Singleton : public sk::Component {
 public:
  // The active instance; tests false until one has been created and again once it has been
  // destroyed. Never filled on demand: a scene without one has none.
  inline static sk::Ref<T> Instance;

  // When set, the instance's object (with its whole tree) survives scene changes.
  bool dontDestroyOnLoad = false;

  // Runs once, on creation, on the instance that became Instance. Singletons put their
  // creation step here rather than in Awake.
  virtual void AwakeSingleton() {}

  void Awake() final {
    if (!Instance) {
      Instance = static_cast<T*>(this);
      if (dontDestroyOnLoad) sk::GameObject::DontDestroyOnLoad(&GetGameObject());
      AwakeSingleton();
      return;
    }
    // A second instance. It is switched off at once, so it gets no further calls, and its
    // component is removed at the end of this frame; the object and its other components stay.
    // (Removing a component from inside its own Awake would free it while the engine is still
    // calling it.)
    SetEnabled(false);
    sk::GameObject::Destroy(this);
  }

  static void Reflect(sk::Reflector<Singleton>& r) { r.Field("dontDestroyOnLoad", &Singleton::dontDestroyOnLoad); }
};
