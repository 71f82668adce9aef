#pragma once
// Sets global shader floats when it is enabled, so a scene file can give every material the
// same parameters ("_CurvatureX", "_CurvatureY", "_Dist" bend the world toward the horizon):
//   {"type": "ShaderGlobalsSetter", "Floats": [{"Name": "_CurvatureY", "Value": -0.002}]}
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class ShaderGlobalsSetter : public Component {
 public:
  struct Entry {
    std::string Name;
    float Value = 0.0f;
    static void Reflect(Reflector<Entry>& r);
  };
  std::vector<Entry> Floats;

  // Sets them again (after the list changed in code).
  void Apply() const;

  void OnEnable() override;

  static void Reflect(Reflector<ShaderGlobalsSetter>& r);
};

}  // namespace sk
