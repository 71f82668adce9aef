#pragma once
// Writes a field changed in the inspector back into the template file its object was built
// from, so the change outlives the run.
//
// The template is the one the object is part of: the nearest of the object and its parents
// that is the root of a template instance. Inside that file the object is found by the names
// of its path below the root ("Wheel_FL"), its component entry by type (added when the file
// has none, so the template's value replaces the component's default), and the field is set
// to the value the field writes. Every other key keeps its place and value; the file is
// written whole, indented by two spaces, through a file beside it that replaces it only once
// complete. The result must load as a template; if it does not, the old text is put back.
//
// The path comes from data, so it goes through the assets resolver: a template outside the
// assets folder (an absolute path, "../", a link out of it) is refused and nothing is written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Reflect.h"

namespace sk {

class Component;
class GameObject;

class TemplateWriter {
 public:
  struct Result {
    bool Written = false;
    std::string Message;       // what was written where, or why nothing was
    std::string TemplatePath;  // relative to the assets folder
  };

  // The object itself or its nearest parent that is the root of a template instance; null
  // when the object was not made from a template.
  static const GameObject* TemplateRootOf(const GameObject& object);
  // Writes the component's current value of `field` into its object's template.
  static Result WriteField(const Component& component, std::string_view field);
  // Sets `field` of the `typeName` entry of the object at `objectPath` (names below the root;
  // empty: the root) in the template file `templatePath` to `value`.
  static Result WriteValue(const std::string& templatePath, const std::vector<std::string>& objectPath,
                           const std::string& typeName, const std::string& field, const Json& value);
};

}  // namespace sk
