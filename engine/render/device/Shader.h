#pragma once
// A linked GLSL program with its uniform locations, and the table of shader property names
// that material property blocks use. Compiling needs a current GL context; the property
// table does not.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sk {

class Shader {
 public:
  // A stable small integer for a property name, the same for the whole run.
  static int PropertyToID(std::string_view name);
  static std::string PropertyName(int id);
  // The properties the built-in shaders understand in a property block.
  static int ColorId();          // "_Color": base colour
  static int EmissionColorId();  // "_EmissionColor"
  static int MetallicId();       // "_Metallic"
  static int RoughnessId();      // "_Roughness"

  // Compiles and links; on failure returns nothing and sets error to the stage, the program
  // name and the driver's log.
  static std::optional<Shader> Compile(const std::string& name, const std::string& vertexSource,
                                       const std::string& fragmentSource, std::string& error);
  Shader(Shader&& other) noexcept;
  Shader& operator=(Shader&& other) noexcept;
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  ~Shader();

  const std::string& Name() const { return name_; }
  unsigned Program() const { return program_; }
  void Use() const;
  // -1 when the program has no such active uniform.
  int Location(const std::string& uniform) const;

  // The program's active float uniforms whose names start with '_': the ones that read the
  // global shader floats.
  const std::vector<std::pair<std::string, int>>& GlobalFloatUniforms() const { return globalFloats_; }

 private:
  Shader() = default;

  std::string name_;
  unsigned program_ = 0;
  mutable std::unordered_map<std::string, int> locations_;
  std::vector<std::pair<std::string, int>> globalFloats_;
};

}  // namespace sk
