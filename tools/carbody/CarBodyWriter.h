#pragma once
// Writes a generated body: one OBJ file per mesh under models/cars/NAME/ (with the material
// library naming their sub-meshes) and the body's template, templates/cars/bodies/NAME.json,
// an object "Model" that a car template takes as a child of its body. Output is the same,
// byte for byte, for the same numbers.
#include <string>

#include "CarBodyModel.h"
#include "CarBodyParams.h"
#include "engine/render/Mesh.h"

class CarBodyWriter {
 public:
  // Writes every file below assetsDir; false with error set when a file cannot be written.
  static bool Write(const CarBodyParams& params, const CarBodyModel& model, const std::string& assetsDir,
                    std::string& error);

  // A mesh as OBJ text in the file convention (x mirrored, corners counter-clockwise), sub-mesh
  // k using material "part{k}" of mtllib.
  static std::string ObjText(const sk::Mesh& mesh, const std::string& mtllib);
  // The body template.
  static std::string TemplateText(const CarBodyParams& params, const CarBodyModel& model);
};
