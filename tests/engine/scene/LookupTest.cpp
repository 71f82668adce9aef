// Finding objects and components: by name, path, tag and type, below and above an object, and
// objects that survive a scene change.
#include <gtest/gtest.h>

#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace sktest {

// Checks how objects and components are found in a small fixed hierarchy, and which of them
// outlive a change of scene. A base and a derived component type carry a number that tells which
// object a typed search reached. The fixture builds the hierarchy anew for each test, mixing
// active and inactive objects, so that results show which searches skip the inactive ones. The
// last two tests replace the active scene, after which raw pointers to its objects must not be
// followed, so they test an sk::Ref or search again.
class LookupBaseComponent : public sk::Component {
 public:
  int Value = 0;
  static void Reflect(sk::Reflector<LookupBaseComponent>& r) { r.Field("Value", &LookupBaseComponent::Value); }
};
class LookupDerivedComponent : public LookupBaseComponent {
 public:
  // The derived type adds no fields of its own. Naming its base here ties the two types in
  // reflection, and ByType looks this component up by the base's name.
  static void Reflect(sk::Reflector<LookupDerivedComponent>& r) { r.Base<LookupBaseComponent>(); }
};

}  // namespace sktest

using namespace sktest;
SK_REGISTER_TYPE(LookupBaseComponent);
SK_REGISTER_TYPE(LookupDerivedComponent);

// Car/Body/Wheel_FL, Car/Body/Wheel_FR (inactive), Car/Sfx; Other; Hidden (inactive root).
class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    car = sk::GameObject::Create("Car");
    car->Tag = "Player";
    body = sk::GameObject::Create("Body", &car->GetTransform());
    wheelFL = sk::GameObject::Create("Wheel_FL", &body->GetTransform());
    wheelFR = sk::GameObject::Create("Wheel_FR", &body->GetTransform());
    sfx = sk::GameObject::Create("Sfx", &car->GetTransform());
    other = sk::GameObject::Create("Other");
    // The same tag as Car, so the tag tests can tell the first match from the full list and check
    // its order.
    other->Tag = "Player";
    hidden = sk::GameObject::Create("Hidden");
    car->AddComponent<LookupBaseComponent>()->Value = 1;
    wheelFL->AddComponent<LookupDerivedComponent>()->Value = 2;
    wheelFR->AddComponent<LookupDerivedComponent>()->Value = 3;
    hidden->AddComponent<LookupBaseComponent>()->Value = 4;
    // Wheel_FR is inactive under active parents and Hidden is an inactive root, so the values 3
    // and 4 turn up only in searches that include inactive objects.
    wheelFR->SetActive(false);
    hidden->SetActive(false);
  }
  sk::Engine engine;
  sk::GameObject *car, *body, *wheelFL, *wheelFR, *sfx, *other, *hidden;
};

TEST_F(Lookup, ByNamePathAndTag) {
  EXPECT_EQ(sk::GameObject::Find("Car"), car);
  EXPECT_EQ(sk::GameObject::Find("Wheel_FL"), wheelFL);  // a name is searched at every depth
  EXPECT_EQ(sk::GameObject::Find("Car/Body/Wheel_FL"), wheelFL);
  EXPECT_EQ(sk::GameObject::Find("/Car/Body/Wheel_FL"), wheelFL);
  EXPECT_EQ(sk::GameObject::Find("Body/Wheel_FL"), nullptr);  // a path starts at a root
  EXPECT_EQ(sk::GameObject::Find("Car/Body/Wheel_RR"), nullptr);
  EXPECT_EQ(sk::GameObject::Find("Hidden"), nullptr);  // only active objects
  EXPECT_EQ(sk::GameObject::Find("Car/Body/Wheel_FR"), nullptr);
  EXPECT_EQ(engine.ActiveScene().Find("Car/Body/Wheel_FR"), wheelFR);  // the scene sees all
  EXPECT_EQ(car->GetTransform().Find("Body/Wheel_FR"), &wheelFR->GetTransform());
  // The path climbs from Wheel_FL to Body and then down to the sibling, which is found although it
  // is inactive.
  EXPECT_EQ(wheelFL->GetTransform().Find("../Wheel_FR"), &wheelFR->GetTransform());
  EXPECT_EQ(wheelFL->Path(), "Car/Body/Wheel_FL");

  EXPECT_EQ(sk::GameObject::FindWithTag("Player"), car);
  EXPECT_EQ(sk::GameObject::FindGameObjectsWithTag("Player"), (std::vector<sk::GameObject*>{car, other}));
  EXPECT_EQ(sk::GameObject::FindWithTag("Enemy"), nullptr);
  EXPECT_TRUE(car->CompareTag("Player"));
}

TEST_F(Lookup, ByType) {
  // Keeps the order of the search result, so the comparisons below check order as well as content.
  auto values = [](const auto& components) {
    std::vector<int> out;
    for (const auto* c : components) out.push_back(c->Value);
    return out;
  };
  EXPECT_EQ(sk::GameObject::FindObjectOfType<LookupBaseComponent>()->Value, 1);
  // Car comes first but holds only the base type, so the search passes it and reaches Wheel_FL.
  EXPECT_EQ(sk::GameObject::FindObjectOfType<LookupDerivedComponent>()->Value, 2);
  EXPECT_EQ(values(sk::GameObject::FindObjectsOfType<LookupBaseComponent>()), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(sk::GameObject::FindObjectsOfType<LookupBaseComponent>(true)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(sk::GameObject::FindObjectOfType<RecorderComponent>(), nullptr);

  // By reflected type name, a base name finding a derived component.
  EXPECT_EQ(wheelFL->GetComponent("LookupBaseComponent"), wheelFL->GetComponent<LookupDerivedComponent>());
  EXPECT_EQ(wheelFL->GetComponent("Transform"), &wheelFL->GetTransform());
  // Car holds the base type, which does not count as the derived one, and the derived components
  // on its wheels are not searched.
  EXPECT_EQ(car->GetComponent("LookupDerivedComponent"), nullptr);
  // The transform counts as a component beside the derived one.
  EXPECT_EQ(wheelFL->GetComponents<sk::Component>().size(), 2u);
}

TEST_F(Lookup, InChildrenAndInParents) {
  EXPECT_EQ(car->GetComponentInChildren<LookupDerivedComponent>()->Value, 2);
  EXPECT_EQ(car->GetComponentInChildren<LookupBaseComponent>()->Value, 1);  // itself first
  auto inChildren = car->GetComponentsInChildren<LookupDerivedComponent>();
  ASSERT_EQ(inChildren.size(), 1u);
  EXPECT_EQ(car->GetComponentsInChildren<LookupDerivedComponent>(true).size(), 2u);
  // The starting object is itself inactive, so even its own component is left out unless inactive
  // ones are asked for.
  EXPECT_EQ(wheelFR->GetComponentInChildren<LookupDerivedComponent>(), nullptr);
  EXPECT_EQ(wheelFR->GetComponentInChildren<LookupDerivedComponent>(true)->Value, 3);
  EXPECT_EQ(sfx->GetComponentInChildren<LookupBaseComponent>(), nullptr);

  EXPECT_EQ(wheelFL->GetComponentInParent<LookupDerivedComponent>()->Value, 2);  // itself first
  EXPECT_EQ(sfx->GetComponentInParent<LookupBaseComponent>()->Value, 1);
  auto* component = wheelFL->GetComponent<LookupDerivedComponent>();
  // Called on a component, the search starts at that component's own object, so it gives
  // Wheel_FL's transform and not Body's.
  EXPECT_EQ(component->GetComponentInParent<sk::Transform>(), &wheelFL->GetTransform());
  EXPECT_EQ(other->GetComponentInParent<LookupBaseComponent>(), nullptr);
  EXPECT_EQ(wheelFL->ParentObject(), body);
  EXPECT_EQ(car->ParentObject(), nullptr);
}

TEST_F(Lookup, DontDestroyOnLoadObjectsSurviveASceneReplacement) {
  // The journal is static and outlives a single test, so lines left by an earlier one must go
  // first.
  Journal::Clear();
  RecorderComponent* keeper = MakeRecorder("Keeper");
  MakeRecorder("KeeperChild", &keeper->GetTransform());
  MakeRecorder("Doomed");
  sk::GameObject::DontDestroyOnLoad(&keeper->GetGameObject());
  sk::Ref<RecorderComponent> keeperRef = keeper;
  // This frame gets the first-time moments such as Start over with; otherwise they would show up
  // among Keeper's lines checked below.
  engine.Frame(Step);
  Journal::Clear();

  engine.ReplaceActiveScene(std::make_unique<sk::Scene>("Next", 2));
  engine.Frame(Step);
  EXPECT_TRUE(keeperRef);
  EXPECT_EQ(sk::GameObject::Find("Keeper"), &keeper->GetGameObject());
  EXPECT_EQ(sk::GameObject::Find("Keeper/KeeperChild")->GetComponent<RecorderComponent>()->Label, "KeeperChild");
  EXPECT_EQ(sk::GameObject::Find("Car"), nullptr);
  EXPECT_EQ(engine.ActiveScene().Name(), "Next");
  // The survivors are not counted in the new active scene, though GameObject::Find still reaches
  // them.
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0u);
  EXPECT_EQ(Journal::With("Doomed."), (std::vector<std::string>{"Doomed.OnDisable", "Doomed.OnDestroy"}));
  // The dot in the prefix keeps KeeperChild's lines out. One frame of one physics step gives one
  // call of each update, and no OnDisable or OnDestroy shows that Keeper went through the change
  // undisturbed.
  EXPECT_EQ(Journal::With("Keeper."),
            (std::vector<std::string>{"Keeper.FixedUpdate", "Keeper.Update", "Keeper.LateUpdate"}));
  EXPECT_EQ(Journal::With("KeeperChild.").size(), 3u);
}

TEST_F(Lookup, ParentingAcrossScenesMovesTheChildIntoItsParentsScene) {
  // A scene object put under a surviving object survives; a surviving object put under a
  // scene object goes with the scene.
  sk::GameObject* keeper = sk::GameObject::Create("Keeper");
  sk::GameObject* leaver = sk::GameObject::Create("Leaver");
  sk::GameObject::DontDestroyOnLoad(keeper);
  sk::GameObject::DontDestroyOnLoad(leaver);
  sk::GameObject* sceneChild = sk::GameObject::Create("SceneChild");
  // Gives the moved object a child of its own, to show that the whole subtree changes scene.
  sk::GameObject::Create("Grandchild", &sceneChild->GetTransform());
  sceneChild->GetTransform().SetParent(&keeper->GetTransform());
  leaver->GetTransform().SetParent(&car->GetTransform());
  EXPECT_EQ(sceneChild->GetScene(), &engine.PersistentScene());
  EXPECT_EQ(leaver->GetScene(), &engine.ActiveScene());

  // Taken before the replacement, because the raw pointers cannot tell afterwards whether their
  // objects still exist.
  sk::Ref<sk::GameObject> leaverRef = leaver, sceneChildRef = sceneChild;
  engine.ReplaceActiveScene(std::make_unique<sk::Scene>("Next", 2));
  engine.Frame(Step);
  EXPECT_FALSE(leaverRef);
  // Stops the test here on failure, since the next line follows the result of Find without a null
  // check.
  ASSERT_TRUE(sceneChildRef);
  EXPECT_EQ(sk::GameObject::Find("Keeper/SceneChild/Grandchild")->GetScene(), &engine.PersistentScene());
}
