/*
 * Carries a live component value into the JSON template its object came from. WriteField works out
 * the template, the names leading down to the object and the current value; WriteValue edits the
 * parsed document, replaces the file and loads it as a check, putting the old text back on a load
 * error. Refusals are returned as a Result with Written false and a message for the panel. The
 * loader's templates have to be forgotten after each change of the file, before anything loads it
 * again.
 */
#include "engine/debug/TemplateWriter.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"
#include "engine/data/SceneLoader.h"
#include "engine/debug/Inspector.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace sk {

namespace {

// Keeps the file's key order (the default JSON type sorts keys).
using OrderedJson = nlohmann::ordered_json;

// A float field writes 0.3f as 0.30000001192092896; the file gets the shortest text that reads
// back to the same float ("0.3"). Numbers that are no float's are left as they are.
OrderedJson Tidy(const Json& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    const float single = static_cast<float>(number);
    // 0.30000001192092896 survives the trip through float, so it is printed as the float "0.3" and
    // read back as the double 0.3. A double 0.3 does not survive it and is kept as it is. The
    // finite test keeps infinities and NaN away from the text conversion.
    if (std::isfinite(number) && static_cast<double>(single) == number) return std::stod(fmt::format("{}", single));
    return number;
  }
  if (value.is_array()) {
    OrderedJson out = OrderedJson::array();
    for (const auto& item : value) out.push_back(Tidy(item));
    return out;
  }
  if (value.is_object()) {
    OrderedJson out = OrderedJson::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = Tidy(it.value());
    return out;
  }
  // Strings, booleans, integers and null cross from one JSON type to the other as text.
  return OrderedJson::parse(value.dump());
}

TemplateWriter::Result Refuse(const std::string& templatePath, const std::string& message) {
  TemplateWriter::Result result;
  result.TemplatePath = templatePath;
  result.Message = message;
  return result;
}

// Writes beside the target and then renames, so a failed write leaves the old file whole. The
// temporary file is removed on either failure.
bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  const std::string temporary = path + ".saving";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, and a full disk may show only then, so the stream is tested
    // after it.
    if (out) out.close();
    if (!out) {
      // The text for errno is taken before the removal, which could overwrite it.
      error = "cannot write " + temporary + ": " + std::strerror(errno);
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot replace " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

// The object description at `names` below `root`, or null.
OrderedJson* FindObject(OrderedJson& root, const std::vector<std::string>& names) {
  // Follows one name per level: {"Body", "Wheel_FL"} looks for "Body" among the root's children,
  // then "Wheel_FL" among that child's. No names gives the root itself, and of equal names the
  // first wins. The result points into the document, so it holds only as long as the arrays around
  // it are not changed.
  OrderedJson* node = &root;
  for (const std::string& name : names) {
    auto children = node->find("children");
    if (children == node->end() || !children->is_array()) return nullptr;
    OrderedJson* next = nullptr;
    for (auto& child : *children)
      if (child.is_object() && child.contains("name") && child["name"] == name) {
        next = &child;
        break;
      }
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

}  // namespace

// Starts at the object itself, so a part with its own template inside a larger one is saved to the
// part's file.
const GameObject* TemplateWriter::TemplateRootOf(const GameObject& object) {
  for (const GameObject* at = &object; at; at = at->ParentObject())
    if (!at->TemplatePath.empty()) return at;
  return nullptr;
}

TemplateWriter::Result TemplateWriter::WriteField(const Component& component, std::string_view field) {
  const GameObject& object = component.GetGameObject();
  const GameObject* root = TemplateRootOf(object);
  if (!root) return Refuse("", "[" + object.Name + "] was not made from a template: nothing to write to");
  const TypeInfo* type = Inspector::TypeOf(component);
  if (!type || type->Name.empty()) return Refuse(root->TemplatePath, "the component's type is not registered");
  // The lookup wants an address variable, but here only the field's existence matters. Without
  // this check a missing field would come back from GetField as null and be written as such.
  void* unused = nullptr;
  if (!type->FindField(field, unused))
    return Refuse(root->TemplatePath, "no field \"" + std::string(field) + "\" on " + type->Name);
  const Json value = Inspector::GetField(component, field);
  if (Inspector::HoldsReference(value)) return Refuse(root->TemplatePath, "references are not written back");
  std::vector<std::string> names;
  // Climbs from the object to the root and inserts at the front, giving names in top-down order.
  // The root's own name is left out, so a component on the root yields an empty list.
  for (const GameObject* at = &object; at != root; at = at->ParentObject()) names.insert(names.begin(), at->Name);
  return WriteValue(root->TemplatePath, names, type->Name, std::string(field), value);
}

TemplateWriter::Result TemplateWriter::WriteValue(const std::string& templatePath,
                                                  const std::vector<std::string>& objectPath,
                                                  const std::string& typeName, const std::string& field,
                                                  const Json& value) {
  const std::optional<std::string> file = AssetPaths::Resolve(templatePath);
  if (!file) return Refuse(templatePath, "\"" + templatePath + "\" is not a file inside the assets folder");

  // The exact old text, kept for putting the file back if the new one does not load.
  std::string before;
  OrderedJson document;
  try {
    before = JsonFile::ReadText(*file, templatePath);
    JsonFile::Parse(before, templatePath);  // the same limits and messages as every data file
    // Parsed a second time because the checked parse above is used for its errors alone, while
    // this document keeps the key order for writing.
    document = OrderedJson::parse(before);
  } catch (const LoadError& e) {
    return Refuse(templatePath, e.what());
  } catch (const OrderedJson::exception& e) {
    return Refuse(templatePath, templatePath + ": " + e.what());
  }

  std::string objectName = objectPath.empty() ? "the root" : fmt::format("\"{0}\"", fmt::join(objectPath, "/"));
  OrderedJson* node = document.is_object() ? FindObject(document, objectPath) : nullptr;
  if (!node) return Refuse(templatePath, templatePath + " has no object " + objectName + " of its own");
  // The [] operator adds a missing key as null, which the next line turns into an empty list.
  OrderedJson& components = (*node)["components"];
  if (components.is_null()) components = OrderedJson::array();
  if (!components.is_array())
    return Refuse(templatePath, templatePath + ": components of " + objectName + " is not a list");
  OrderedJson* entry = nullptr;
  for (auto& candidate : components)
    if (candidate.is_object() && candidate.value("type", "") == typeName) {
      entry = &candidate;
      break;
    }
  if (!entry) {
    components.push_back(OrderedJson{{"type", typeName}});
    // Fetched after the push, since growing the list may move its elements. The new entry holds
    // its type and gets the one field set below.
    entry = &components.back();
  }
  (*entry)[field] = Tidy(value);

  const std::string text = document.dump(2) + "\n";
  std::string error;
  if (!WriteText(*file, text, error)) return Refuse(templatePath, error);
  // The next instance reads the file again; one that no longer loads is not kept.
  SceneLoader::ForgetTemplates();
  // The load serves purely as a test. It has to follow ForgetTemplates, so that it meets the new
  // text and not a template kept from before.
  try {
    SceneLoader::LoadTemplate(templatePath);
  } catch (const LoadError& e) {
    // An error while putting the text back is dropped; the message returned is about the load that
    // failed.
    std::string ignored;
    WriteText(*file, before, ignored);
    // Forgotten a second time so that nothing from the rejected text is used for later instances.
    SceneLoader::ForgetTemplates();
    return Refuse(templatePath, std::string("the changed template would not load, kept the old one: ") + e.what());
  }
  Result result;
  result.Written = true;
  result.TemplatePath = templatePath;
  result.Message = fmt::format("{0}.{1} of {2} written to {3}", typeName, field, objectName, templatePath);
  Log::Info("{0}", result.Message);
  return result;
}

}  // namespace sk
