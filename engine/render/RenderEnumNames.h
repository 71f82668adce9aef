/*
 * Ties four enumerations to the strings used for them in data, through specializations of
 * EnumNames that hold a flag and a constant table of name and value pairs. There is no code to
 * run; reflection code looks the tables up by type. A specialization must be visible before the
 * first use that would instantiate the general template, so code reflecting such a field, as
 * RenderSettings does with FogMode, includes this header.
 */
#pragma once
// Names of the device layer's enumerations as the data files write them
// ("ClearFlags": "SolidColor", "Blend": "Additive").
#include <utility>

#include "engine/render/Material.h"
#include "engine/render/device/FrameSettings.h"
#include "engine/render/device/ParticleBatch.h"
#include "engine/scene/Reflect.h"

namespace sk {

template <>
struct EnumNames<ClearMode> {
  static constexpr bool Defined = true;
  // The strings are data format: renaming one changes what files must say, and a new enumerator
  // needs its own row to have a name.
  static constexpr std::pair<const char*, ClearMode> Names[] = {{"Sky", ClearMode::Sky},
                                                                {"SolidColor", ClearMode::SolidColor},
                                                                {"DepthOnly", ClearMode::DepthOnly},
                                                                {"Nothing", ClearMode::Nothing}};
};

template <>
struct EnumNames<FogMode> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, FogMode> Names[] = {{"None", FogMode::None},
                                                              {"Linear", FogMode::Linear},
                                                              {"Exponential", FogMode::Exponential},
                                                              {"ExponentialSquared", FogMode::ExponentialSquared}};
};

template <>
struct EnumNames<BlendMode> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, BlendMode> Names[] = {{"Alpha", BlendMode::Alpha},
                                                                {"Additive", BlendMode::Additive}};
};

template <>
struct EnumNames<AlphaMode> {
  static constexpr bool Defined = true;
  // "Blend" here is a value of AlphaMode and has nothing to do with the BlendMode table above.
  static constexpr std::pair<const char*, AlphaMode> Names[] = {{"Opaque", AlphaMode::Opaque},
                                                                {"Blend", AlphaMode::Blend}};
};

}  // namespace sk
