// Building objects from scene files and templates, and copying live objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateRef.h"
#include "engine/scene/Transform.h"
#include "tests/engine/data/DataTestSupport.h"
#include "tests/engine/data/DataTestTypes.h"

using namespace sktest;

namespace {

// Loads scenes and templates through the loader and checks the resulting objects, their fields and
// where their references point. This helper prepares a scene from a file, then starts the prepared
// objects in the active scene and returns the roots. It goes through the global engine while the
// tests look through the fixture's engine member, so the two have to be the same engine. Later
// tests build instances from a template reference and copy live objects, and there the main
// question is whether a reference leads into the new tree or out of it.
std::vector<sk::GameObject*> LoadFixtureScene(const std::string& path, std::string* name = nullptr) {
  sk::PreparedObjects prepared;
  std::string sceneName, error;
  EXPECT_TRUE(sk::SceneLoader::PrepareScene(path, prepared, sceneName, error)) << error;
  if (name) *name = sceneName;
  return prepared.StartIn(sk::Engine::Get().ActiveScene());
}

// Compares by distance, since positions that went through rotation and scale are rarely exact. A
// NaN in either vector makes the comparison false, so it cannot pass unnoticed.
bool Near(const sk::Vec3& a, const sk::Vec3& b) { return glm::length(a - b) < 1e-4f; }

}  // namespace

class SceneLoading : public DataTest {};

TEST_F(SceneLoading, ReadsObjectsWithNestedChildrenAndEveryKindOfField) {
  std::string name;
  auto roots = LoadFixtureScene("scenes/fields.json", &name);
  EXPECT_EQ(name, "fields");
  // Must be an ASSERT, because both roots are indexed further down.
  ASSERT_EQ(roots.size(), 2u);
  sk::GameObject* root = roots[0];
  // The four are Root, its child Body, Body's child Wheel, and the second root; nested children
  // count as objects of the scene too.
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 4u);

  // The object's own keys.
  EXPECT_EQ(root->Name, "Root");
  EXPECT_EQ(root->Tag, "Player");
  EXPECT_EQ(root->Layer(), 8);
  EXPECT_TRUE(Near(root->GetTransform().Position(), {1, 2, 3}));
  EXPECT_TRUE(Near(root->GetTransform().LocalScale(), {2, 2, 2}));
  EXPECT_TRUE(Near(root->GetTransform().Forward(), {1, 0, 0}));  // yaw 90: +z turned toward +x
  sk::GameObject* wheel = engine.ActiveScene().Find("Root/Body/Wheel");
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->Path(), "Root/Body/Wheel");
  EXPECT_FALSE(wheel->ActiveSelf());
  // Body sits 1 up in Root's space, which is scaled by 2 and turned 90°.
  EXPECT_TRUE(Near(engine.ActiveScene().Find("Root/Body")->GetTransform().Position(), {1, 4, 3}));

  auto* f = root->GetComponent<FieldsComponent>();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Flag);
  EXPECT_EQ(f->Count, -42);
  EXPECT_EQ(f->Small, 200);
  // JSON has no number for infinity, and this field declares no range that would refuse it. The
  // sign is checked as well, because isinf also accepts negative infinity.
  EXPECT_TRUE(std::isinf(f->Speed) && f->Speed > 0);
  EXPECT_DOUBLE_EQ(f->Precise, 0.125);
  EXPECT_EQ(f->Title, "Sprinter");
  EXPECT_EQ(f->Gear, TestGear::Reverse);
  EXPECT_EQ(f->GearByNumber, TestGear::Drive);
  EXPECT_TRUE(Near(f->Offset, {0.5f, -1.0f, 2.0f}));
  EXPECT_TRUE(sk::VecMath::Approximately(f->Tilt, sk::VecMath::Euler(10, 20, 30)));
  EXPECT_EQ(f->Tint, sk::Color(1.0f, 0.5f, 0.25f, 1.0f));  // alpha left out: 1
  EXPECT_EQ(f->Numbers, (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(f->Switches, (std::vector<bool>{true, false, true}));
  ASSERT_EQ(f->Ratios.size(), 2u);
  EXPECT_FLOAT_EQ(f->Ratios[0].Ratio, 3.5f);
  EXPECT_EQ(f->Ratios[0].Teeth, 12);
  EXPECT_FLOAT_EQ(f->Ratios[1].Ratio, 2.0f);
  EXPECT_EQ(f->Ratios[1].Teeth, 10);  // left out: the record's default
  ASSERT_EQ(f->Curve.Keys().size(), 2u);
  EXPECT_TRUE(std::isinf(f->Curve.Keys()[1].OutTangent));
  EXPECT_FLOAT_EQ(f->Curve.Evaluate(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(f->Main.Ratio, 4.5f);
  EXPECT_EQ(f->Main.Teeth, 40);
  ASSERT_TRUE(f->Limit.has_value());
  EXPECT_FLOAT_EQ(*f->Limit, 90.0f);

  // References to objects and components, resolved after everything exists.
  ASSERT_TRUE(f->MaybeTarget.has_value());
  // Two layers are opened here: the optional says that the field was given, and the reference
  // inside it leads to the object.
  EXPECT_EQ(f->MaybeTarget->Get(), engine.ActiveScene().Find("Root/Body"));
  EXPECT_EQ(f->Target.Get(), wheel);
  EXPECT_EQ(f->Link.Get(), wheel->GetComponent<LinkComponent>());
  ASSERT_EQ(f->Links.size(), 2u);
  EXPECT_EQ(f->Links[0].Get(), wheel->GetComponent<LinkComponent>());
  sk::GameObject* other = roots[1];
  EXPECT_EQ(f->Links[1].Get(), other->GetComponent<DerivedLinkComponent>());  // a derived type fits
  auto* wheelLink = wheel->GetComponent<LinkComponent>();
  EXPECT_EQ(wheelLink->Id, 7);
  EXPECT_EQ(wheelLink->Other.Get(), other);
  EXPECT_EQ(wheelLink->Pivot.Get(), &engine.ActiveScene().Find("Root/Body")->GetTransform());
  auto* derived = other->GetComponent<DerivedLinkComponent>();
  EXPECT_EQ(derived->Id, 9);  // a base's field
  EXPECT_FLOAT_EQ(derived->Extra, 1.5f);
  EXPECT_EQ(derived->Peer.Get(), wheelLink);
  EXPECT_FALSE(derived->Enabled());

  // References are in place before anything wakes; an object loaded inactive wakes when it
  // is first activated.
  auto* bodyProbe = engine.ActiveScene().Find("Root/Body")->GetComponent<AwakeProbeComponent>();
  auto* wheelProbe = wheel->GetComponent<AwakeProbeComponent>();
  EXPECT_EQ(bodyProbe->Awakes, 1);
  EXPECT_TRUE(bodyProbe->TargetSetInAwake);
  // The wheel was loaded inactive, so its probe has not woken yet although its reference is
  // already set. Activating it must then give exactly one Awake and one OnEnable.
  EXPECT_EQ(wheelProbe->Awakes, 0);
  wheel->SetActive(true);
  EXPECT_EQ(wheelProbe->Awakes, 1);
  EXPECT_EQ(wheelProbe->Enables, 1);
  EXPECT_TRUE(wheelProbe->TargetSetInAwake);

  // Assets: a file shared through the store, and a description written in place.
  ASSERT_TRUE(f->Tuning);
  EXPECT_FLOAT_EQ(f->Tuning->Grip, 1.25f);
  EXPECT_EQ(f->Tuning->Label, "Sport");
  // Comparing addresses, not values: the scene loaded this asset first, and asking the store by
  // name must return that same object.
  EXPECT_EQ(f->Tuning.Get(), sk::Resources::Load<TestTuningAsset>("TestTuning").get());
  ASSERT_TRUE(f->InlineTuning);
  EXPECT_FLOAT_EQ(f->InlineTuning->Grip, 0.5f);
}

// Two cars come from one template, and every reference is compared with a part of the same car. A
// reference resolved from the scene's roots, or shared between instances, would lead to the wrong
// car or to nothing for at least one of them.
TEST_F(SceneLoading, TemplateInstancesTakeOverridesAndResolveTheirReferencesInsideThemselves) {
  LoadFixtureScene("scenes/templates.json");
  sk::Scene& scene = engine.ActiveScene();
  for (const char* carName : {"Car_1", "Car_2"}) {
    SCOPED_TRACE(carName);
    sk::GameObject* car = scene.Find(carName);
    ASSERT_NE(car, nullptr);
    // The lookup is guarded because a missing wheel would otherwise be dereferenced before the
    // ASSERT below can report it.
    sk::GameObject* fl = car->GetTransform().Find("Body/Wheel_FL")
                             ? &car->GetTransform().Find("Body/Wheel_FL")->GetGameObject()
                             : nullptr;
    sk::GameObject* fr = car->GetTransform().Find("Body/Wheel_FR")
                             ? &car->GetTransform().Find("Body/Wheel_FR")->GetGameObject()
                             : nullptr;
    ASSERT_TRUE(fl && fr);
    auto* link = car->GetComponent<LinkComponent>();
    EXPECT_EQ(link->Other.Get(), fl);
    EXPECT_EQ(link->Peer.Get(), fr->GetComponent<LinkComponent>());
    EXPECT_EQ(link->Pivot.Get(), &car->GetTransform());
    auto* flLink = fl->GetComponent<LinkComponent>();
    EXPECT_EQ(flLink->Other.Get(), car);  // "." is the instance's root
    EXPECT_EQ(flLink->Peer.Get(), fr->GetComponent<LinkComponent>());
    EXPECT_TRUE(Near(fl->GetTransform().LocalPosition(), {-0.8f, 0.0f, 1.2f}));
  }
  sk::GameObject* car1 = scene.Find("Car_1");
  sk::GameObject* car2 = scene.Find("Car_2");
  // Keys of the instance replace the template's; its component entries merge into the
  // template's of the same type; overrides reach a descendant; children are added.
  EXPECT_TRUE(Near(car1->GetTransform().Position(), {10, 0, 0}));
  EXPECT_EQ(car1->GetComponent<LinkComponent>()->Id, 100);
  // Still one component: the instance's entry changed the Id of the template's component from 1 to
  // 100 instead of adding a second LinkComponent. Car_2 shows the untouched value.
  EXPECT_EQ(car1->GetComponents<LinkComponent>().size(), 1u);
  EXPECT_EQ(car2->GetComponent<LinkComponent>()->Id, 1);
  sk::GameObject* spare = scene.Find("Car_1/Body/Wheel_FR");
  EXPECT_EQ(spare->Tag, "Spare");
  EXPECT_EQ(spare->GetComponent<LinkComponent>()->Id, 33);
  // The override gave Car_1's wheel the Id 33, while the same wheel of Car_2 keeps the template's
  // 3, so an override must not write into data the instances share.
  EXPECT_EQ(scene.Find("Car_2/Body/Wheel_FR")->GetComponent<LinkComponent>()->Id, 3);
  // A child added by the instance resolves its references from the instance's root like the
  // template's own children, so it finds the Body of Car_1.
  EXPECT_EQ(scene.Find("Car_1/Extra")->GetComponent<LinkComponent>()->Other.Get(), scene.Find("Car_1/Body"));
  EXPECT_EQ(scene.Find("Car_2/Extra"), nullptr);

  // A template inside a template: the outer one's references and the inner one's own.
  sk::GameObject* rig = scene.Find("Rig");
  ASSERT_NE(rig, nullptr);
  // The outer template's reference passes through Towing into the inner template's tree, so it can
  // be resolved only when the inner instance is built.
  EXPECT_EQ(rig->GetComponent<LinkComponent>()->Other.Get(), scene.Find("Rig/Towing/Body/Wheel_FL"));
  EXPECT_EQ(rig->GetComponent<LinkComponent>()->Peer.Get(), scene.Find("Rig/Towing")->GetComponent<LinkComponent>());
  EXPECT_EQ(scene.Find("Rig/Towing")->GetComponent<LinkComponent>()->Other.Get(),
            scene.Find("Rig/Towing/Body/Wheel_FL"));
  EXPECT_TRUE(Near(scene.Find("Rig/Towing")->GetTransform().LocalPosition(), {0, 0, -5}));
  // An override reaching into the inner template; the first rig is left as it was.
  sk::GameObject* driven = scene.Find("Rig_2/Towing/Body/Wheel_FL");
  ASSERT_NE(driven, nullptr);
  EXPECT_EQ(driven->Tag, "Driven");
  EXPECT_EQ(driven->GetComponent<LinkComponent>()->Id, 22);
  EXPECT_EQ(driven->GetComponent<LinkComponent>()->Other.Get(), scene.Find("Rig_2/Towing"));
  // The same wheel in the first rig keeps Id 2 while Rig_2 has 22, so overrides that pass through
  // two templates stay with their own instance.
  EXPECT_EQ(scene.Find("Rig/Towing/Body/Wheel_FL")->GetComponent<LinkComponent>()->Id, 2);
  EXPECT_EQ(scene.Find("Rig_2")->GetComponent<LinkComponent>()->Other.Get(), driven);

  // Outside any template, a path starts at the scene's roots.
  EXPECT_EQ(scene.Find("Watcher")->GetComponent<LinkComponent>()->Other.Get(), scene.Find("Car_2/Body/Wheel_FL"));
}

// Each call to Instantiate must build a separate tree. The references of a and b are therefore
// checked against each one's own wheel, which would fail if the second instance reused the first
// one's targets.
TEST_F(SceneLoading, TemplateRefBuildsAnInstanceOnDemand) {
  sk::TemplateRef<LinkComponent> ref("templates/car.json");
  LinkComponent* a = ref.Instantiate();
  LinkComponent* b = ref.Instantiate();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Other.Get(), &a->GetTransform().Find("Body/Wheel_FL")->GetGameObject());
  EXPECT_EQ(b->Other.Get(), &b->GetTransform().Find("Body/Wheel_FL")->GetGameObject());
  // The question is asked by registered type name and concerns the template's root alone.
  EXPECT_TRUE(ref.RootHas("LinkComponent"));
  EXPECT_FALSE(ref.RootHas("FieldsComponent"));

  sk::LogCapture capture;
  sk::TemplateRef<FieldsComponent> wrongType("templates/car.json");
  // The file is the same one that worked above; only the wanted component type differs. The result
  // is null with a logged line, not an instance without the component.
  EXPECT_EQ(wrongType.Instantiate(), nullptr);
  EXPECT_TRUE(capture.Contains("templates/car.json: the template's root has no such component"));
  sk::TemplateRef<> missing("templates/none.json");
  EXPECT_EQ(missing.Instantiate(), nullptr);
  EXPECT_TRUE(capture.Contains("templates/none.json: cannot open file"));
}

TEST_F(SceneLoading, InstantiateOfALiveObjectMakesAFreshCopyWithItsCurrentValues) {
  auto roots = LoadFixtureScene("scenes/templates.json");
  sk::GameObject* car = engine.ActiveScene().Find("Car_1");
  sk::GameObject* watcher = engine.ActiveScene().Find("Watcher");
  auto* link = car->GetComponent<LinkComponent>();
  // The scene file gave this Id the value 100, so finding 555 in the copy proves that it was made
  // from the live object and not from the template again.
  link->Id = 555;                          // changed since loading
  link->Pivot = &watcher->GetTransform();  // pointing outside the copied tree
  car->GetComponent<LinkComponent>()->SetEnabled(false);
  car->AddComponent<UnlistedComponent>();  // not copied: it has no reflected type
  // This type is also a LinkComponent. Being added after the original link, it leaves
  // GetComponent<LinkComponent>() returning that first one, both here and in the copy, and the
  // checks below depend on this order.
  auto* late = car->AddComponent<DerivedLinkComponent>();
  late->Peer = engine.ActiveScene().Find("Car_1/Body/Wheel_FR")->GetComponent<LinkComponent>();
  late->Extra = 2.5f;
  // The skipped component comes before this target, so the target's place in the copy's component
  // list is one lower than in the original. A copier that carried positions over unchanged would
  // miss it.
  link->Peer = late;  // a component listed after one that is not copied
  car->GetTransform().SetPosition({3, 4, 5});

  // The capture has to begin before the copy, since the line about the skipped component is logged
  // while copying.
  sk::LogCapture capture;
  sk::GameObject* copy = sk::SceneLoader::Instantiate(*car);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, car);
  EXPECT_TRUE(capture.Contains("a component without a registered type is not copied"));
  EXPECT_EQ(copy->Name, "Car_1");
  EXPECT_TRUE(Near(copy->GetTransform().Position(), {3, 4, 5}));
  EXPECT_EQ(copy->GetComponent<UnlistedComponent>(), nullptr);

  auto* copyLink = copy->GetComponent<LinkComponent>();
  ASSERT_NE(copyLink, nullptr);
  EXPECT_NE(copyLink, link);
  EXPECT_EQ(copyLink->Id, 555);
  // The switched-off state was set after loading, so it too has to be carried over from the live
  // component.
  EXPECT_FALSE(copyLink->Enabled());
  // Inside the copy: into the copy. Outside: unchanged.
  sk::Transform* copyFR = copy->GetTransform().Find("Body/Wheel_FR");
  ASSERT_NE(copyFR, nullptr);
  // Watcher is not part of the copied tree, so there is no counterpart to turn to and the copy
  // points at the same Transform as the original.
  EXPECT_EQ(copyLink->Pivot.Get(), &watcher->GetTransform());
  EXPECT_EQ(copyLink->Other.Get(), &copy->GetTransform().Find("Body/Wheel_FL")->GetGameObject());
  auto* copyLate = copy->GetComponent<DerivedLinkComponent>();
  ASSERT_NE(copyLate, nullptr);
  EXPECT_FLOAT_EQ(copyLate->Extra, 2.5f);
  // The original's Peer names the wheel of Car_1; the copy must name the matching wheel in its own
  // tree, although this component was added at run time and appears in no file.
  EXPECT_EQ(copyLate->Peer.Get(), copyFR->GetGameObject().GetComponent<LinkComponent>());
  EXPECT_EQ(copyLink->Peer.Get(), copyLate);
  // The same rule holds below the root: the copied Extra points at the copied Body.
  EXPECT_EQ(copy->GetTransform().Find("Extra")->GetGameObject().GetComponent<LinkComponent>()->Other.Get(),
            &copy->GetTransform().Find("Body")->GetGameObject());
  // The original is untouched.
  EXPECT_EQ(link->Peer.Get(), late);
  EXPECT_EQ(late->Peer.Get(), engine.ActiveScene().Find("Car_1/Body/Wheel_FR")->GetComponent<LinkComponent>());

  // Under a parent, keeping the world pose.
  sk::GameObject* underWatcher = sk::SceneLoader::Instantiate(*car, &watcher->GetTransform());
  ASSERT_NE(underWatcher, nullptr);
  EXPECT_EQ(underWatcher->ParentObject(), watcher);
  EXPECT_TRUE(Near(underWatcher->GetTransform().Position(), {3, 4, 5}));
}
