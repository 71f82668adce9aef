// A camera view's arm-end pose by vehicle size: the two marker poses, read once and removed,
// blended by where the size lies between MinTargetVehicleSize and MaxTargetVehicleSize.
#include <gtest/gtest.h>

#include "camera/CameraPreset.h"
#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

using sk::Quat;
using sk::Vec3;
using sk::VecMath;

class CameraPresetTest : public ::testing::Test {
 protected:
  CameraPresetTest() {
    sk::GameObject* pitch = sk::GameObject::Create("Pitch");
    min = sk::GameObject::Create("Min", &pitch->GetTransform());
    max = sk::GameObject::Create("Max", &pitch->GetTransform());
    // The markers' parent is turned: the poses are local ones.
    pitch->GetTransform().SetPositionAndRotation(Vec3(10.0f, 2.0f, 3.0f), VecMath::Euler(0.0f, 90.0f, 0.0f));
    min->GetTransform().SetLocalPosition(Vec3(0.0f, 2.0f, -6.0f));
    min->GetTransform().SetLocalRotation(VecMath::Euler(10.0f, 0.0f, 0.0f));
    max->GetTransform().SetLocalPosition(Vec3(0.0f, 4.0f, -12.0f));
    max->GetTransform().SetLocalRotation(VecMath::Euler(30.0f, 0.0f, 0.0f));
    preset.MinCameraLocalPosition = &min->GetTransform();
    preset.MaxCameraLocalPosition = &max->GetTransform();
  }

  sk::Engine engine;
  sk::GameObject* min = nullptr;
  sk::GameObject* max = nullptr;
  CameraPreset preset;
};

struct SizeCase {
  float Size;
  float Share;  // of the way from the min pose to the max pose
};

class CameraPresetSizeTest : public CameraPresetTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CameraPresetSizeTest, BlendsTheTwoPosesBySize) {
  ASSERT_TRUE(preset.Init());  // default sizes 5 and 40
  const float share = GetParam().Share;
  const Vec3 position = preset.GetLocalPosition(GetParam().Size);
  EXPECT_NEAR(position.y, 2.0f + 2.0f * share, 1e-5f);
  EXPECT_NEAR(position.z, -6.0f - 6.0f * share, 1e-5f);
  EXPECT_NEAR(VecMath::EulerAngles(preset.GetLocalRotation(GetParam().Size)).x, 10.0f + 20.0f * share, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CameraPresetSizeTest,
                         ::testing::Values(SizeCase{3.0f, 0.0f},  // below the smallest: the min pose
                                           SizeCase{5.0f, 0.0f}, SizeCase{22.5f, 0.5f},  // midway
                                           SizeCase{40.0f, 1.0f},
                                           SizeCase{50.0f, 1.0f}));  // beyond the largest: the max pose

TEST_F(CameraPresetTest, InitReadsTheMarkersOnceAndRemovesThem) {
  ASSERT_TRUE(preset.Init());
  engine.Frame(0.02);  // removal is at the end of the frame
  EXPECT_FALSE(preset.MinCameraLocalPosition);
  EXPECT_FALSE(preset.MaxCameraLocalPosition);
  EXPECT_TRUE(VecMath::Approximately(preset.GetMinLocalPosition(), Vec3(0.0f, 2.0f, -6.0f)));
  EXPECT_TRUE(VecMath::Approximately(preset.GetMaxLocalRotation(), VecMath::Euler(30.0f, 0.0f, 0.0f)));
  // The poses stay with the view after the markers are gone.
  EXPECT_NEAR(preset.GetLocalPosition(40.0f).z, -12.0f, 1e-5f);
}

TEST_F(CameraPresetTest, WithoutAMaxMarkerEverySizeUsesTheMinPose) {
  preset.MaxCameraLocalPosition = nullptr;
  ASSERT_TRUE(preset.Init());
  for (float size : {0.0f, 22.5f, 100.0f}) {
    EXPECT_TRUE(VecMath::Approximately(preset.GetLocalPosition(size), Vec3(0.0f, 2.0f, -6.0f))) << size;
    EXPECT_TRUE(VecMath::Approximately(preset.GetLocalRotation(size), VecMath::Euler(10.0f, 0.0f, 0.0f))) << size;
  }
}

TEST_F(CameraPresetTest, SizeLimitsOutOfOrderGiveTheMinPoseNotANumber) {
  ASSERT_TRUE(preset.Init());
  for (float limit : {5.0f, 2.0f}) {  // equal to or below the min size
    preset.MaxTargetVehicleSize = limit;
    for (float size : {3.0f, 5.0f, 22.5f}) {
      const Vec3 position = preset.GetLocalPosition(size);
      EXPECT_TRUE(VecMath::Approximately(position, Vec3(0.0f, 2.0f, -6.0f))) << limit << " " << size;
    }
  }
}

TEST_F(CameraPresetTest, WithoutAMinMarkerInitFails) {
  preset.MinCameraLocalPosition = nullptr;
  EXPECT_FALSE(preset.Init());
  EXPECT_TRUE(max->GetTransform().Parent() != nullptr);  // nothing was removed
}

}  // namespace
