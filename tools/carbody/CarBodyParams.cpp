/*
 * Turns a parsed JSON object into CarBodyParams, starting from the struct's defaults and
 * overwriting the fields the object holds. A Reader wraps one JSON object, is asked for fields by
 * name and remembers those names; when its scope ends, a key that was not asked for is refused.
 * The body gets one Reader and each entry of Lights gets its own. The checks on the name and the
 * sizes come last, on the merged result.
 */
#include "CarBodyParams.h"

#include <set>
#include <stdexcept>

namespace {

using nlohmann::json;

// Keeps a reference to the JSON object, not a copy, so the object must outlive the reader. A new
// field needs a read call before the reader's scope ends, or files that use it are refused.
class Reader {
 public:
  Reader(const json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) throw std::runtime_error(where_ + ": expected an object");
  }
  // Destructors are noexcept by default, and a throw from one would end the program;
  // noexcept(false) lets the error out.
  ~Reader() noexcept(false) {
    // A misspelt key would silently leave its default: refuse it.
    for (const auto& [key, value] : object_.items())
      if (!known_.contains(key)) throw std::runtime_error(where_ + ": unknown field '" + key + "'");
  }

  // An absent key leaves out as it was, which is how defaults survive. A key that is present but
  // null is not a number and is refused; a whole number such as 4 is accepted.
  void Number(const char* key, float& out) {
    if (!Has(key)) return;
    const json& v = object_.at(key);
    if (!v.is_number()) throw std::runtime_error(where_ + "." + key + ": expected a number");
    out = v.get<float>();
  }
  void Flag(const char* key, bool& out) {
    if (!Has(key)) return;
    const json& v = object_.at(key);
    if (!v.is_boolean()) throw std::runtime_error(where_ + "." + key + ": expected true or false");
    out = v.get<bool>();
  }
  void Text(const char* key, std::string& out) {
    if (!Has(key)) return;
    const json& v = object_.at(key);
    if (!v.is_string()) throw std::runtime_error(where_ + "." + key + ": expected a text");
    out = v.get<std::string>();
  }
  template <typename V>
  void Vector(const char* key, V& out, size_t minimum) {
    if (!Has(key)) return;
    const json& v = object_.at(key);
    // The upper bound is the size of the target type. A colour read with minimum 3 may have three
    // or four numbers; with three, alpha keeps its default, so a body Glass of three numbers stays
    // at 0.6.
    if (!v.is_array() || v.size() < minimum || v.size() > static_cast<size_t>(V::length()))
      throw std::runtime_error(where_ + "." + key + ": expected " + std::to_string(minimum) + " numbers");
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) throw std::runtime_error(where_ + "." + key + ": expected numbers");
      out[static_cast<int>(i)] = v[i].get<float>();
    }
  }
  // Marks the key as known but leaves its contents unchecked, for the caller to inspect. The
  // pointer leads into the wrapped object.
  const json* Raw(const char* key) { return Has(key) ? &object_.at(key) : nullptr; }

 private:
  bool Has(const char* key) {
    // Noted before the lookup, and even when the key is absent.
    known_.insert(key);
    return object_.contains(key);
  }
  const json& object_;
  std::string where_;
  std::set<std::string> known_;
};

CarLightSpot ReadLight(const json& entry, const std::string& where) {
  CarLightSpot light;
  Reader r(entry, where);
  r.Text("Name", light.Name);
  r.Text("Type", light.Type);
  r.Vector("Position", light.Position, 2);
  r.Vector("HalfSize", light.HalfSize, 2);
  r.Flag("Rear", light.Rear);
  r.Flag("OnBumper", light.OnBumper);
  r.Vector("Glass", light.Glass, 3);
  r.Vector("Lit", light.Lit, 3);
  r.Vector("Emission", light.Emission, 3);
  r.Vector("GlowOffset", light.GlowOffset, 3);
  r.Vector("GlowRotation", light.GlowRotation, 3);
  // Copied whole. Without the key Glow stays null, and the writer then adds no glow object to the
  // lens.
  if (const json* glow = r.Raw("Glow")) light.Glow = *glow;
  if (light.Name.empty() || light.Type.empty()) throw std::runtime_error(where + ": a light needs Name and Type");
  return light;
}

}  // namespace

CarBodyParams CarBodyParams::FromJson(const json& json) {
  CarBodyParams p;
  {
    // The inner braces end this reader before the checks below, so an unknown key is reported
    // ahead of a missing Name.
    Reader r(json, "body");
    r.Text("Name", p.Name);
    r.Number("Length", p.Length);
    r.Number("Width", p.Width);
    r.Number("CentreZ", p.CentreZ);
    r.Number("GroundClearance", p.GroundClearance);
    r.Number("NoseHeight", p.NoseHeight);
    r.Number("BonnetHeight", p.BonnetHeight);
    r.Number("BeltHeight", p.BeltHeight);
    r.Number("RoofHeight", p.RoofHeight);
    r.Number("BootHeight", p.BootHeight);
    r.Number("TailHeight", p.TailHeight);
    r.Number("WindscreenBase", p.WindscreenBase);
    r.Number("RoofFront", p.RoofFront);
    r.Number("RoofRear", p.RoofRear);
    r.Number("RearWindowBase", p.RearWindowBase);
    r.Number("Tumblehome", p.Tumblehome);
    r.Number("SectionExponent", p.SectionExponent);
    r.Number("EndRounding", p.EndRounding);
    r.Number("CornerRadius", p.CornerRadius);
    r.Number("WheelBase", p.WheelBase);
    r.Number("Track", p.Track);
    r.Number("WheelRadius", p.WheelRadius);
    r.Number("WheelWidth", p.WheelWidth);
    r.Number("WheelCentreHeight", p.WheelCentreHeight);
    r.Number("ArchRadius", p.ArchRadius);
    r.Number("RimShare", p.RimShare);
    r.Number("BumperDepth", p.BumperDepth);
    r.Number("BumperHeight", p.BumperHeight);
    r.Number("DoorFront", p.DoorFront);
    r.Number("DoorRear", p.DoorRear);
    r.Number("BonnetRear", p.BonnetRear);
    r.Number("BootFront", p.BootFront);
    r.Flag("HasSpoiler", p.HasSpoiler);
    r.Number("SpoilerZ", p.SpoilerZ);
    r.Number("SpoilerHeight", p.SpoilerHeight);
    r.Number("SpoilerWidth", p.SpoilerWidth);
    r.Number("SpoilerChord", p.SpoilerChord);
    r.Vector("SteeringWheel", p.SteeringWheel, 3);
    r.Number("SteeringWheelRadius", p.SteeringWheelRadius);
    r.Vector("Paint", p.Paint, 3);
    r.Number("PaintMetallic", p.PaintMetallic);
    r.Number("PaintRoughness", p.PaintRoughness);
    r.Vector("Trim", p.Trim, 3);
    r.Vector("Bare", p.Bare, 3);
    r.Vector("Glass", p.Glass, 3);
    r.Vector("Rim", p.Rim, 3);
    r.Flag("PaintedBumpers", p.PaintedBumpers);
    if (const nlohmann::json* lights = r.Raw("Lights")) {
      if (!lights->is_array()) throw std::runtime_error("body.Lights: expected a list");
      // The index goes into the label, so a wrong Rear in the second light is named
      // body.Lights[1].Rear.
      for (size_t i = 0; i < lights->size(); ++i)
        p.Lights.push_back(ReadLight((*lights)[i], "body.Lights[" + std::to_string(i) + "]"));
    }
  }
  if (p.Name.empty()) throw std::runtime_error("body: Name is required");
  for (char c : p.Name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      throw std::runtime_error("body.Name: letters, digits and '_' only (it names files)");
  // Defaults count here too: a file that sets only BeltHeight to 1.3 fails against the default
  // RoofHeight of 1.22. Equal heights are refused as well.
  if (!(p.Length > 1.0f && p.Width > 0.5f && p.RoofHeight > p.BeltHeight && p.BeltHeight > p.GroundClearance))
    throw std::runtime_error("body: the sizes do not make a body (length, width or heights out of order)");
  return p;
}
