/*
 * Checks how a damageable part loses health, dies, reports both and finds the centre of its mesh.
 * Most tests go through the fixture, which builds a part on a switched-off object, fills its
 * fields, hooks up listeners and only then switches it on, so the creation step sees authored
 * values. The listeners and the part's own death hook write into one shared journal, which lets a
 * test check order across them with a single comparison. The remaining tests build their objects
 * directly or load them from JSON, where the real component classes matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VecMath.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/DamageableObject.h"
#include "vehicle/DamageableObjectData.h"
#include "vehicle/MoveableDO.h"

// A part that notes its death hook and can be given a mesh.
class RecordingPart : public DamageableObject {
 public:
  // Borrowed from the fixture, not owned; while it is null the death hook records nothing.
  std::vector<std::string>* Journal = nullptr;
  // What the mesh lookup hands back. Null stands for a part without a mesh, and a test may set it
  // after the part has been created.
  std::shared_ptr<const sk::Mesh> Mesh;
  int FindMeshCalls = 0;

  void DoDeath() override {
    if (Journal) Journal->push_back("DoDeath");
  }

 protected:
  std::shared_ptr<const sk::Mesh> FindMesh() const override {
    // The overridden lookup is const, so the counter is raised through a cast. That is valid
    // because the parts are created as non-const objects.
    ++const_cast<RecordingPart*>(this)->FindMeshCalls;
    return Mesh;
  }
};

namespace {

class DamageableObjectTest : public ::testing::Test {
 protected:
  // A part with the given authored health and limit, with every event written to journal.
  RecordingPart* MakePart(float health, float maxDamage = sk::Mathf::Infinity) {
    sk::GameObject* object = sk::GameObject::Create("Part");
    object->SetActive(false);  // author the fields before its creation step, as a file would
    auto* part = object->AddComponent<RecordingPart>();
    part->Health = health;
    part->MaxDamage = maxDamage;
    part->Journal = &journal;
    // Health is read when the event fires, not when the listener is added, so the journal text
    // shows whether health had already been reduced at that moment. The casts to int drop
    // fractions, so tests that compare journal text use whole numbers.
    part->OnChangeHealthAction.Add([this, part](float change) {
      changes.push_back(change);
      journal.push_back("change " + std::to_string(static_cast<int>(change)) + " health " +
                        std::to_string(static_cast<int>(part->Health)));
    });
    part->OnDeathAction.Add([this] { journal.push_back("death"); });
    // Switching on comes last: it runs the creation step, which records the Health set above as
    // the full mark.
    object->SetActive(true);
    return part;
  }

  sk::Engine engine;
  std::vector<std::string> journal;
  std::vector<float> changes;
};

TEST_F(DamageableObjectTest, CreationRecordsTheAuthoredHealthAsTheFullMark) {
  RecordingPart* part = MakePart(40.0f);
  EXPECT_TRUE(part->IsInited());
  EXPECT_FLOAT_EQ(part->InitHealth(), 40.0f);
  EXPECT_FLOAT_EQ(part->HealthPercent(), 1.0f);
  // 40 - 10 leaves 30, and 30 / 40 is 0.75.
  part->SetDamage(10.0f);
  EXPECT_FLOAT_EQ(part->HealthPercent(), 0.75f);
  // Health is overwritten directly so that a second recording would show: InitHealth would become
  // 90 instead of staying at 40.
  part->Health = 90.0f;
  part->InitDamageObject();  // a later call changes nothing
  EXPECT_FLOAT_EQ(part->InitHealth(), 40.0f);
}

TEST_F(DamageableObjectTest, FieldsAreReadFromAFile) {
  sk::GameObject* object = sk::SceneLoader::Instantiate(
      sk::Json::parse(
          R"({"name": "Engine", "components": [{"type": "DamageableObject", "Health": 250, "MaxDamage": 30}]})"),
      "test");
  ASSERT_NE(object, nullptr);
  auto* part = object->GetComponent<DamageableObject>();
  EXPECT_FLOAT_EQ(part->InitHealth(), 250.0f);
  EXPECT_FLOAT_EQ(part->MaxDamage, 30.0f);

  // No Health is given here, so the 100 below is the component's default. JSON has no number for
  // infinity, which is why the limit is written as the text "inf".
  sk::GameObject* defaults = sk::SceneLoader::Instantiate(
      sk::Json::parse(R"({"name": "Glass", "components": [{"type": "MoveableDO", "MaxDamage": "inf"}]})"), "test");
  ASSERT_NE(defaults, nullptr);
  EXPECT_FLOAT_EQ(defaults->GetComponent<MoveableDO>()->Health, 100.0f);
  EXPECT_TRUE(std::isinf(defaults->GetComponent<MoveableDO>()->MaxDamage));
}

TEST_F(DamageableObjectTest, OneHitTakesAtMostMaxDamage) {
  RecordingPart* part = MakePart(100.0f, 30.0f);
  // The hit of 50 is cut to the limit of 30, so 70 of 100 remains, and listeners are told the
  // amount taken, not the amount offered.
  part->SetDamage(50.0f);
  EXPECT_FLOAT_EQ(part->Health, 70.0f);
  EXPECT_EQ(changes, std::vector<float>{-30.0f});
  EXPECT_FLOAT_EQ(part->HealthPercent(), 0.7f);
}

TEST_F(DamageableObjectTest, NegativeDamageChangesNothingButIsStillReportedAsMinusZero) {
  RecordingPart* part = MakePart(100.0f);
  part->SetDamage(-5.0f);
  EXPECT_FLOAT_EQ(part->Health, 100.0f);
  ASSERT_EQ(changes.size(), 1u);
  // Minus zero compares equal to zero, so this line alone can't tell them apart; the sign bit
  // check that follows does.
  EXPECT_EQ(changes[0], 0.0f);
  EXPECT_TRUE(std::signbit(changes[0]));
  // A NaN that reached the subtraction would turn Health into NaN for good, as any later
  // arithmetic on it stays NaN.
  part->SetDamage(std::nanf(""));
  EXPECT_FLOAT_EQ(part->Health, 100.0f);
}

TEST_F(DamageableObjectTest, ANegativeLimitNeverHeals) {
  // Taking the smaller of 20 and -10 and subtracting it would raise health to 110, so the amount
  // has to be held at zero or above after the limit is applied.
  RecordingPart* part = MakePart(100.0f, -10.0f);
  part->SetDamage(20.0f);
  EXPECT_FLOAT_EQ(part->Health, 100.0f);
}

TEST_F(DamageableObjectTest, ALethalHitReducesHealthThenRaisesChangeThenDeathThenDoDeath) {
  RecordingPart* part = MakePart(10.0f);
  part->SetDamage(25.0f);
  // Health may go below zero (10 - 25 = -15), but the percentage stops at 0 instead of giving
  // -1.5.
  EXPECT_FLOAT_EQ(part->Health, -15.0f);
  EXPECT_FLOAT_EQ(part->HealthPercent(), 0.0f);
  EXPECT_TRUE(part->IsDead());
  EXPECT_EQ(journal, (std::vector<std::string>{"change -25 health -15", "death", "DoDeath"}));

  part->SetDamage(5.0f);  // dead: nothing
  part->Kill();
  EXPECT_FLOAT_EQ(part->Health, -15.0f);
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(DamageableObjectTest, KillTakesTheRemainingHealthOnce) {
  RecordingPart* part = MakePart(40.0f);
  part->Kill();
  EXPECT_FLOAT_EQ(part->Health, 0.0f);
  EXPECT_FLOAT_EQ(part->HealthPercent(), 0.0f);
  // The change is raised before health is cleared, so listeners still see the old value.
  EXPECT_EQ(journal, (std::vector<std::string>{"change -40 health 40", "death", "DoDeath"}));
  // Health is already 0, so the second call must add no entries to the three above.
  part->Kill();
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(DamageableObjectTest, DeathIsUnguardedAndLeavesHealthAlone) {
  RecordingPart* part = MakePart(40.0f);
  // The protection against dying twice belongs to SetDamage and Kill. Calling Death directly
  // raises the event and the hook on each call, so a caller that wants one death has to check
  // first.
  part->Death();
  part->Death();
  EXPECT_FLOAT_EQ(part->Health, 40.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"death", "DoDeath", "death", "DoDeath"}));
}

TEST_F(DamageableObjectTest, DamageBeforeCreationStillMeasuresAgainstTheStartingHealth) {
  sk::GameObject* object = sk::GameObject::Create("Sleeping");
  object->SetActive(false);
  auto* part = object->AddComponent<DamageableObject>();
  part->Health = 50.0f;
  // The object is still off, so its creation step has not recorded a full mark. SetDamage must
  // record 50 before subtracting; recording afterwards would give a mark of 40 and a percentage of
  // 1 instead of 40 / 50 = 0.8.
  part->SetDamage(10.0f);
  EXPECT_FLOAT_EQ(part->InitHealth(), 50.0f);
  EXPECT_FLOAT_EQ(part->HealthPercent(), 0.8f);
}

TEST_F(DamageableObjectTest, APartStartingWithoutHealthHasNoPercentToLose) {
  RecordingPart* part = MakePart(0.0f);
  part->SetDamage(5.0f);  // already dead: nothing
  EXPECT_TRUE(changes.empty());
  part->Death();
  // With a full mark of 0 a plain division would be 0 / 0, which is NaN. The test asks only for a
  // real number, not for a particular one.
  EXPECT_FALSE(std::isnan(part->HealthPercent()));
}

TEST_F(DamageableObjectTest, LocalCenterPointIsTheMeanOfTheMeshVerticesOrZeroWithoutAMesh) {
  RecordingPart* part = MakePart(100.0f);
  // A failed lookup must not be kept as the answer: the same part is given a mesh below and has to
  // find it then.
  EXPECT_EQ(part->MeshFilter(), nullptr);
  EXPECT_EQ(part->LocalCenterPoint(), sk::Vec3(0.0f));

  auto mesh = std::make_shared<sk::Mesh>();
  mesh->SetVertices({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}});
  part->Mesh = mesh;
  // The vertices add up to (4, 8, 6), and dividing by 4 gives (1, 2, 1.5).
  EXPECT_EQ(part->LocalCenterPoint(), sk::Vec3(1, 2, 1.5f));
  // Only the difference from this count matters, so the test does not fix how many lookups the
  // earlier calls made.
  const int lookups = part->FindMeshCalls;
  mesh->SetVertices({{10, 10, 10}});  // kept from first use
  EXPECT_EQ(part->LocalCenterPoint(), sk::Vec3(1, 2, 1.5f));
  EXPECT_EQ(part->MeshFilter(), mesh);
  EXPECT_EQ(part->FindMeshCalls, lookups);  // the mesh once found is not looked up again
}

TEST_F(DamageableObjectTest, AnEmptyMeshHasItsCentreAtZero) {
  RecordingPart* part = MakePart(100.0f);
  // No vertices means a sum of zero over a count of zero, so this case has to be caught before
  // dividing.
  part->Mesh = std::make_shared<sk::Mesh>();
  EXPECT_EQ(part->LocalCenterPoint(), sk::Vec3(0.0f));
}

TEST_F(DamageableObjectTest, MoveObjectPushesThePartInItsParentsCoordinates) {
  sk::GameObject* body = sk::GameObject::Create("Body");
  body->GetTransform().SetRotation(sk::VecMath::Euler(sk::Vec3(0, 90, 0)));
  sk::GameObject* object = sk::GameObject::Create("Bumper", &body->GetTransform());
  object->GetTransform().SetLocalPosition(sk::Vec3(0, 0, 2));
  auto* part = object->AddComponent<MoveableDO>();
  // The body is turned by 90 degrees, so adding the push in world space would leave local z at 2.
  // Added in the parent's coordinates it gives 2 - 0.25 = 1.75.
  part->MoveObject(sk::Vec3(0, 0, -0.25f));
  EXPECT_EQ(object->GetTransform().LocalPosition(), sk::Vec3(0, 0, 1.75f));
  EXPECT_NEAR(object->GetTransform().Position().x, 1.75f, 1e-5f);  // +z of the body is world +x
}

TEST_F(DamageableObjectTest, DataAppliesOnlyTheLargestOfferedDamageOnce) {
  RecordingPart* part = MakePart(100.0f);
  DamageableObjectData data(part);
  EXPECT_FLOAT_EQ(data.Damage, 0.0f);
  // The largest offer is neither first nor last, so keeping the first, the last or the sum (24)
  // would all fail. One hit of 12 leaves 88.
  for (float offered : {5.0f, 12.0f, 7.0f}) data.TrySetMaxDamage(offered);
  data.ApplyDamage();
  EXPECT_EQ(changes, std::vector<float>{-12.0f});
  EXPECT_FLOAT_EQ(part->Health, 88.0f);
  EXPECT_FLOAT_EQ(data.Damage, 0.0f);
  // Applying resets the stored damage to 0, so a repeat without new offers must not raise another
  // event.
  data.ApplyDamage();
  EXPECT_EQ(changes.size(), 1u);

  data.TrySetMaxDamage(-3.0f);  // nothing above zero: nothing applied
  data.ApplyDamage();
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(DamageableObjectTest, DataForAPartThatIsGoneAppliesNothing) {
  RecordingPart* part = MakePart(100.0f);
  DamageableObjectData data(part);
  data.TrySetMaxDamage(20.0f);
  sk::GameObject::Destroy(&part->GetGameObject());
  engine.Frame(1.0 / 60.0);
  // The data object outlives its part here. It must notice that the part is gone, and still drop
  // the stored 20 rather than keep it.
  data.ApplyDamage();
  EXPECT_FLOAT_EQ(data.Damage, 0.0f);
  EXPECT_TRUE(changes.empty());
}

}  // namespace

// Uses the real component, without the recording override, so the mesh has to come from the
// MeshFilter on the same object. The vertices add up to (3, 6, 3), which over 3 gives (1, 2, 1).
TEST_F(DamageableObjectTest, ThePartsMeshIsTheOneOfTheMeshComponentOnItsObject) {
  sk::GameObject* object = sk::GameObject::Create("Lens");
  auto mesh = std::make_shared<sk::Mesh>();
  mesh->SetVertices({{0, 1, 0}, {2, 1, 0}, {1, 4, 3}});
  object->AddComponent<sk::MeshFilter>()->SetSharedMesh(mesh);
  auto* part = object->AddComponent<DamageableObject>();
  EXPECT_EQ(part->MeshFilter(), mesh);
  EXPECT_EQ(part->LocalCenterPoint(), sk::Vec3(1, 2, 1));

  auto* bare = sk::GameObject::Create("Engine")->AddComponent<DamageableObject>();
  EXPECT_EQ(bare->MeshFilter(), nullptr);
  EXPECT_EQ(bare->LocalCenterPoint(), sk::Vec3(0.0f));
}
