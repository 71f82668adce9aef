#include "CarBodyWriter.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

// The generated sounds of breaking glass: a window, and the smaller lens of a light.
constexpr const char* WindowBreakClip = "tone:shatter:2200:1.2:0.8";
constexpr const char* LensBreakClip = "tone:shatter:3400:0.6:0.5:1";

using nlohmann::ordered_json;

constexpr int BodyLayer = 8;  // the vehicles' layer, out of the camera's obstacle ray

// Rounded to a tenth of a millimetre, so the files do not carry float noise.
double R(float v) {
  const double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
  return r == 0.0 ? 0.0 : r;
}
ordered_json V3(sk::Vec3 v) { return ordered_json::array({R(v.x), R(v.y), R(v.z)}); }
ordered_json Rgb(sk::Color c, bool alpha = false) {
  ordered_json out = ordered_json::array({R(c.x), R(c.y), R(c.z)});
  if (alpha) out.push_back(R(c.w));
  return out;
}

std::string MeshPath(const CarBodyParams& p, const std::string& part) {
  return "models/cars/" + p.Name + "/" + part + ".obj";
}

ordered_json PaintMaterial(const CarBodyParams& p) {
  return {
      {"Name", "Paint"}, {"Color", Rgb(p.Paint)}, {"Metallic", R(p.PaintMetallic)}, {"Roughness", R(p.PaintRoughness)}};
}
ordered_json TrimMaterial(const CarBodyParams& p) {
  return {{"Name", "Trim"}, {"Color", Rgb(p.Trim)}, {"Roughness", 0.6}};
}
ordered_json BareMaterial(const CarBodyParams& p) {
  return {{"Name", "Bare"}, {"Color", Rgb(p.Bare)}, {"Metallic", 0.5}, {"Roughness", 0.7}};
}
ordered_json GlassMaterial(const CarBodyParams& p) {
  return {{"Name", "Glass"}, {"Color", Rgb(p.Glass, true)}, {"Metallic", 0.2}, {"Roughness", 0.08}, {"Blend", true}};
}
ordered_json BrokenGlass() {
  return {{"Name", "BrokenGlass"}, {"Color", {0.62, 0.65, 0.68, 0.88}}, {"Roughness", 0.95}, {"Blend", true}};
}

ordered_json MeshComponents(const CarBodyParams& p, const std::string& part, ordered_json materials,
                            bool castShadows = true) {
  ordered_json renderer = {{"type", "MeshRenderer"}, {"Materials", std::move(materials)}};
  if (!castShadows) renderer["CastShadows"] = false;
  return ordered_json::array({{{"type", "MeshFilter"}, {"Mesh", {{"asset", MeshPath(p, part)}}}}, std::move(renderer)});
}

ordered_json LensObject(const CarBodyParams& p, const BodyGlass& lens, const std::string& parentPath,
                        sk::Vec3 parentOrigin) {
  const CarLightSpot& spot = *lens.Light;
  ordered_json components = MeshComponents(
      p, lens.Name,
      ordered_json::array({{{"Name", spot.Name + "Glass"}, {"Color", Rgb(spot.Glass)}, {"Roughness", 0.12}}}), false);
  ordered_json light = {
      {"type", "LightObject"},
      {"DestroyClip", {{"asset", LensBreakClip}}},
      {"CarLightType", spot.Type},
      {"GlassMaterialIndex", 0},
      {"OnLightMaterial", {{"Name", spot.Name + "Lit"}, {"Color", Rgb(spot.Lit)}, {"Emission", V3(spot.Emission)}}},
      {"BrokenGlassMaterial", BrokenGlass()},
      {"Health", 12}};
  ordered_json object = {{"name", lens.Name}, {"layer", BodyLayer}, {"position", V3(lens.Origin - parentOrigin)}};
  if (!spot.Glow.is_null()) {
    light["LightGO"] = {{"ref", parentPath + lens.Name + "/Glow"}, {"component", "Light"}};
    ordered_json glow = spot.Glow;
    glow["type"] = "Light";
    ordered_json glowObject = {{"name", "Glow"}, {"layer", BodyLayer}};
    if (glm::length(spot.GlowOffset) > 0.0f) glowObject["position"] = V3(spot.GlowOffset);
    if (glm::length(spot.GlowRotation) > 0.0f) glowObject["rotation"] = V3(spot.GlowRotation);
    glowObject["components"] = ordered_json::array({glow});
    object["children"] = ordered_json::array({glowObject});
  }
  components.push_back(light);
  // A broken lens drops a little in its housing: its animator shows it.
  components.push_back({{"type", "Animator"},
                        {"Parameters", ordered_json::array({{{"Name", "LightIsOn"}, {"Value", false}},
                                                            {{"Name", "IsBroken"}, {"Value", false}}})},
                        {"Tracks", ordered_json::array({{{"Parameter", "IsBroken"},
                                                         {"Position", {0.0, -0.012, 0.0}},
                                                         {"Rotation", {14.0, 0.0, 6.0}},
                                                         {"Speed", 6.0}}})}});
  object["components"] = std::move(components);
  return object;
}

ordered_json PanelObject(const CarBodyParams& p, const CarBodyModel& model, const BodyPanel& panel) {
  ordered_json components =
      MeshComponents(p, panel.Name, ordered_json::array({panel.Painted ? PaintMaterial(p) : TrimMaterial(p)}));
  components.push_back({{"type", "BoxCollider"},
                        {"enabled", false},
                        {"Center", V3(panel.ColliderCenter)},
                        {"Size", V3(panel.ColliderSize)}});
  ordered_json joints = ordered_json::array();
  for (const PanelHinge& h : panel.Hinges)
    joints.push_back({{"hingeAnchor", V3(h.Anchor)},
                      {"hingeAxis", V3(h.Axis)},
                      {"useLimits", true},
                      {"minLimit", R(h.MinLimit)},
                      {"maxLimit", R(h.MaxLimit)},
                      {"bounciness", 0.2}});
  ordered_json points = ordered_json::array();
  for (const sk::Vec3& q : panel.DamageCheckPoints) points.push_back(V3(q));
  components.push_back({{"type", "DetachableObject"},
                        {"Mass", R(panel.Mass)},
                        {"LooseForce", R(panel.LooseForce)},
                        {"BreakForce", R(panel.BreakForce)},
                        {"Joints", joints},
                        {"DamageCheckPoints", points}});
  ordered_json object = {
      {"name", panel.Name}, {"layer", BodyLayer}, {"position", V3(panel.Origin)}, {"components", components}};
  ordered_json children = ordered_json::array();
  for (const BodyGlass& lens : model.Lenses)
    if (lens.Parent == panel.Name) children.push_back(LensObject(p, lens, panel.Name + "/", panel.Origin));
  if (!children.empty()) object["children"] = children;
  return object;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

std::string CarBodyWriter::ObjText(const sk::Mesh& mesh, const std::string& mtllib) {
  std::string out = "# generated by the car body tool from the body's numbers; do not edit\n";
  out += "mtllib " + mtllib + "\n";
  for (const sk::Vec3& v : mesh.Vertices()) out += fmt::format("v {:.4f} {:.4f} {:.4f}\n", R(-v.x), R(v.y), R(v.z));
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    out += fmt::format("usemtl part{0}\n", s);
    const std::vector<uint32_t> tris = mesh.SubMeshTriangles(s);
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
      out += fmt::format("f {0} {1} {2}\n", tris[t] + 1, tris[t + 2] + 1, tris[t + 1] + 1);
  }
  return out;
}

std::string CarBodyWriter::TemplateText(const CarBodyParams& p, const CarBodyModel& model) {
  ordered_json children = ordered_json::array();
  children.push_back(
      {{"name", "Shell"},
       {"layer", BodyLayer},
       {"components", MeshComponents(p, "Shell", ordered_json::array({PaintMaterial(p), BareMaterial(p)}))}});
  for (const BodyPanel& panel : model.Panels) children.push_back(PanelObject(p, model, panel));
  for (const BodyGlass& window : model.Windows) {
    ordered_json components = MeshComponents(p, window.Name, ordered_json::array({GlassMaterial(p)}), false);
    components.push_back({{"type", "GlassDO"},
                          {"DestroyClip", {{"asset", WindowBreakClip}}},
                          {"GlassMaterialIndex", 0},
                          {"Health", 40},
                          {"BrokenGlassMaterial", BrokenGlass()}});
    children.push_back(
        {{"name", window.Name}, {"layer", BodyLayer}, {"position", V3(window.Origin)}, {"components", components}});
  }
  ordered_json lights = ordered_json::array();
  for (const BodyGlass& lens : model.Lenses)
    if (lens.Parent.empty()) lights.push_back(LensObject(p, lens, "Lights/", sk::Vec3(0.0f)));
  children.push_back({{"name", "Lights"}, {"layer", BodyLayer}, {"children", lights}});
  children.push_back(
      {{"name", "SteeringWheel"},
       {"layer", BodyLayer},
       {"position", V3(p.SteeringWheel)},
       {"rotation", {-20.0, 0.0, 0.0}},
       {"components", MeshComponents(p, "SteeringWheel", ordered_json::array({TrimMaterial(p)}), false)}});
  ordered_json root = {{"name", "Model"}, {"layer", BodyLayer}, {"children", children}};
  return root.dump(1) + "\n";
}

bool CarBodyWriter::Write(const CarBodyParams& p, const CarBodyModel& model, const std::string& assetsDir,
                          std::string& error) {
  namespace fs = std::filesystem;
  const fs::path models = fs::path(assetsDir) / "models" / "cars" / p.Name;
  std::string mtl = "# generated by the car body tool; sub-mesh names only, the templates carry the materials\n";
  for (int k = 0; k < 3; ++k) mtl += fmt::format("newmtl part{0}\nKd 0.8 0.8 0.8\n", k);
  if (!WriteFile(models / "parts.mtl", mtl, error)) return false;
  auto obj = [&](const std::string& name, const sk::Mesh& mesh) {
    return WriteFile(models / (name + ".obj"), ObjText(mesh, "parts.mtl"), error);
  };
  if (!obj("Shell", model.Shell) || !obj("Wheel", model.Wheel) || !obj("SteeringWheel", model.SteeringWheel))
    return false;
  for (const BodyPanel& panel : model.Panels)
    if (!obj(panel.Name, panel.Mesh)) return false;
  for (const BodyGlass& glass : model.Windows)
    if (!obj(glass.Name, glass.Mesh)) return false;
  for (const BodyGlass& lens : model.Lenses)
    if (!obj(lens.Name, lens.Mesh)) return false;
  return WriteFile(fs::path(assetsDir) / "templates" / "cars" / "bodies" / (p.Name + ".json"), TemplateText(p, model),
                   error);
}
