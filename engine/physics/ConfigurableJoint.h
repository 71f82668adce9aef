#pragma once
// A joint with each of its six axes locked, limited or free. The joint frame: x along Axis,
// y along SecondaryAxis (made perpendicular), z across both. The linear limit is a distance
// from the rest position along each limited axis; past it a spring pulls back when
// LinearLimitSpring has one (N/m and N·s/m; very stiff springs are held to what the solver can
// take in one step), otherwise the stop is hard. Angular limits in degrees: x between
// LowAngularXLimit and HighAngularXLimit, y and z within ± their limit.
#include "engine/physics/Joint.h"
#include "engine/physics/SoftJointLimit.h"
#include "engine/physics/SoftJointLimitSpring.h"

namespace sk {

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

template <>
struct EnumNames<ConfigurableJointMotion> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, ConfigurableJointMotion> Names[] = {
      {"Locked", ConfigurableJointMotion::Locked},
      {"Limited", ConfigurableJointMotion::Limited},
      {"Free", ConfigurableJointMotion::Free}};
};

class ConfigurableJoint : public Joint {
 public:
  ConfigurableJoint();

  Vec3 SecondaryAxis() const override { return secondaryAxis_; }
  void SetSecondaryAxis(const Vec3& localAxis);
  // Axis and SecondaryAxis are world directions instead of local ones.
  bool ConfiguredInWorldSpace() const { return configuredInWorldSpace_; }
  void SetConfiguredInWorldSpace(bool world);

  ConfigurableJointMotion XMotion() const { return xMotion_; }
  ConfigurableJointMotion YMotion() const { return yMotion_; }
  ConfigurableJointMotion ZMotion() const { return zMotion_; }
  ConfigurableJointMotion AngularXMotion() const { return angularXMotion_; }
  ConfigurableJointMotion AngularYMotion() const { return angularYMotion_; }
  ConfigurableJointMotion AngularZMotion() const { return angularZMotion_; }
  // Axes 0..2 linear x, y, z; 3..5 angular x, y, z.
  ConfigurableJointMotion Motion(int axis) const;
  void SetXMotion(ConfigurableJointMotion motion) { SetMotion(0, motion); }
  void SetYMotion(ConfigurableJointMotion motion) { SetMotion(1, motion); }
  void SetZMotion(ConfigurableJointMotion motion) { SetMotion(2, motion); }
  void SetAngularXMotion(ConfigurableJointMotion motion) { SetMotion(3, motion); }
  void SetAngularYMotion(ConfigurableJointMotion motion) { SetMotion(4, motion); }
  void SetAngularZMotion(ConfigurableJointMotion motion) { SetMotion(5, motion); }

  const SoftJointLimit& LinearLimit() const { return linearLimit_; }
  void SetLinearLimit(const SoftJointLimit& limit);
  const SoftJointLimitSpring& LinearLimitSpring() const { return linearLimitSpring_; }
  void SetLinearLimitSpring(const SoftJointLimitSpring& spring);
  const SoftJointLimit& LowAngularXLimit() const { return lowAngularXLimit_; }
  void SetLowAngularXLimit(const SoftJointLimit& limit);
  const SoftJointLimit& HighAngularXLimit() const { return highAngularXLimit_; }
  void SetHighAngularXLimit(const SoftJointLimit& limit);
  const SoftJointLimit& AngularYLimit() const { return angularYLimit_; }
  void SetAngularYLimit(const SoftJointLimit& limit);
  const SoftJointLimit& AngularZLimit() const { return angularZLimit_; }
  void SetAngularZLimit(const SoftJointLimit& limit);

  // Offset of the connected anchor from the anchor along the joint's x, y, z (m), and the
  // joint's angles about them (degrees), as of the last step.
  Vec3 LinearOffset() const;
  Vec3 Angles() const;

  static void Reflect(Reflector<ConfigurableJoint>& r);

 protected:
  void Configure(btGeneric6DofSpring2Constraint& constraint) const override;
  bool WorldAxes() const override { return configuredInWorldSpace_; }
  void PreStep() override;

 private:
  void SetMotion(int axis, ConfigurableJointMotion motion);
  bool SoftLimit() const;
  void ApplySoftLimit(btGeneric6DofSpring2Constraint& constraint) const;

  Vec3 secondaryAxis_{0.0f, 1.0f, 0.0f};
  bool configuredInWorldSpace_ = false;
  ConfigurableJointMotion xMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion_ = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit_;
  SoftJointLimitSpring linearLimitSpring_;
  SoftJointLimit lowAngularXLimit_;
  SoftJointLimit highAngularXLimit_;
  SoftJointLimit angularYLimit_;
  SoftJointLimit angularZLimit_;
};

}  // namespace sk
