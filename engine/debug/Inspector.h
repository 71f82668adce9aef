#pragma once
// What the debug inspector shows and changes, without drawing anything (the panel draws it;
// tests use it headless):
//   - the objects of the loaded scenes as a tree, roots in creation order, children in order;
//   - an object's components with every reflected field, as the data files write them (the
//     same Reflect list the loader reads), base fields first;
//   - a field set from such a value while the game runs, read exactly as the loader reads it:
//     a value the field refuses (wrong kind, outside its range) leaves the field as it was and
//     says why. References are shown, not edited: they are resolved against a whole file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Component;
class GameObject;

class Inspector {
 public:
  struct TreeNode {
    Ref<GameObject> Object;
    std::string Name;
    int Depth = 0;  // 0 at a root
    bool ActiveInHierarchy = true;
    bool HasChildren = false;
  };
  struct Field {
    std::string Name;
    Json Value;                       // as the data files write it
    std::optional<FieldRange> Range;  // numbers only
    bool Editable = true;             // false for references
  };
  struct ComponentFields {
    Ref<Component> Target;
    std::string TypeName;
    std::vector<Field> Fields;
  };

  // Every object of the loaded scenes, depth first.
  static std::vector<TreeNode> ObjectTree();
  // The components of an object with their fields (components of unregistered types are
  // listed without fields).
  static std::vector<ComponentFields> Describe(const GameObject& object);
  // The reflected type of a component, or null.
  static const TypeInfo* TypeOf(const Component& component);
  // The current value of one field; null when the component has no such field.
  static Json GetField(const Component& component, std::string_view field);
  // Sets a field as the loader would read `value`, then tells the component (OnFieldsEdited).
  // Returns an empty text on success, else what was wrong (and the field keeps its value).
  static std::string SetField(Component& component, std::string_view field, const Json& value);
  // Whether a field's value is (or holds) a reference to another object.
  static bool HoldsReference(const Json& value);
};

}  // namespace sk
