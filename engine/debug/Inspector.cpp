/*
 * Turns live scene objects into flat lists and JSON values that a debug view can show, and puts
 * edited JSON values back into components. Reading and setting both go through the reflected
 * fields' own Write and Read, with ShowContext turning references into paths and EditContext
 * turning read failures into exceptions that SetField returns as text. Nothing is kept between
 * calls, so a caller gets a snapshot and asks again to see later changes.
 */
#include "engine/debug/Inspector.h"

#include <functional>
#include <stdexcept>

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace sk {

namespace {

// A field value read outside a file: failures become an error text; references are refused.
class EditContext : public ReadContext {
 public:
  // A type of its own lets the catch clauses tell a refused value from other runtime errors, which
  // pass through.
  struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // Must leave by throwing, since it is [[noreturn]]. With FieldPath "Radius" and message "too
  // small" the text becomes "Radius: too small".
  [[noreturn]] void Fail(const std::string& message) override {
    throw Refused(FieldPath.empty() ? message : FieldPath + ": " + message);
  }
  void DeferRef(const Json&, const TypeInfo*, std::function<void(Object*)>) override {
    Fail("references are not edited here");
  }
};

// Writes references as the absolute path of their target.
class ShowContext : public WriteContext {
 public:
  // The target may be a game object or a component; a component is written as the path of the
  // object that owns it. A null target fails both casts and gives JSON null.
  Json WriteRef(const Object* target, const TypeInfo* wanted) override {
    const GameObject* object = dynamic_cast<const GameObject*>(target);
    if (!object)
      if (const auto* component = dynamic_cast<const Component*>(target)) object = &component->GetGameObject();
    if (!object) return nullptr;
    // The "ref" key is what HoldsReference looks for, so the two must stay in step. A path of
    // "Car_0/Wheel_FL" is written as "/Car_0/Wheel_FL".
    Json ref{{"ref", "/" + object->Path()}};
    if (wanted && !wanted->Name.empty()) ref["component"] = wanted->Name;
    return ref;
  }
};

// Adds the object before its children, one level deeper per call. DrawTree rebuilds the nesting
// from this order and Depth alone. A destroyed object ends the walk there, so its descendants are
// left out too.
void AddSubtree(const Transform& transform, int depth, std::vector<Inspector::TreeNode>& out) {
  GameObject& object = transform.GetGameObject();
  if (object.IsDestroyed()) return;
  Inspector::TreeNode node;
  node.Object = Ref<GameObject>(&object);
  node.Name = object.Name;
  node.Depth = depth;
  node.ActiveInHierarchy = object.ActiveInHierarchy();
  node.HasChildren = !transform.Children().empty();
  out.push_back(std::move(node));
  for (const Transform* child : transform.Children()) AddSubtree(*child, depth + 1, out);
}

// Puts back a value taken earlier with the same field's Write. A refusal here is swallowed because
// the caller already has the first error to report.
void Restore(const FieldInfo& info, void* address, const Json& before) {
  EditContext context;
  try {
    info.Read(address, before, context);
  } catch (const EditContext::Refused&) {
  }
}

}  // namespace

std::vector<Inspector::TreeNode> Inspector::ObjectTree() {
  std::vector<TreeNode> nodes;
  if (!Engine::Exists()) return nodes;
  for (Scene* scene : Engine::Get().LoadedScenes())
    for (GameObject* root : scene->RootObjects()) AddSubtree(root->GetTransform(), 0, nodes);
  return nodes;
}

// The type a component names itself wins; the lookup by C++ type is the fallback.
const TypeInfo* Inspector::TypeOf(const Component& component) {
  if (const TypeInfo* type = component.Type()) return type;
  return TypeRegistry::Find(typeid(component));
}

std::vector<Inspector::ComponentFields> Inspector::Describe(const GameObject& object) {
  std::vector<ComponentFields> result;
  for (const auto& owned : object.Components()) {
    Component& component = *owned;
    if (component.IsDestroyed()) continue;
    ComponentFields entry;
    entry.Target = Ref<Component>(&component);
    const TypeInfo* type = TypeOf(component);
    // A component without a type, or with an unnamed one, is still listed under this placeholder.
    entry.TypeName = type && !type->Name.empty() ? type->Name : "(unregistered)";
    if (type && type->FromObject) {
      ShowContext show;
      void* base = type->FromObject(&component);
      // Each level of the lineage reads its own fields from its own address.
      std::vector<std::pair<const TypeInfo*, void*>> levels;
      for (const TypeInfo* t = type; t; t = t->Base) {
        // Inserting at the front turns the derived-to-base walk round: for C derived from B
        // derived from A, the levels end up as A, B, C. The address is stored before ToBase moves
        // it on to the next level.
        levels.insert(levels.begin(), {t, base});
        if (t->Base && base) base = t->ToBase(base);
      }
      for (const auto& [level, address] : levels)
        for (const FieldInfo& info : level->Fields) {
          Field field;
          field.Name = info.Name;
          field.Value = info.Write(address, show);
          field.Range = info.Range;
          field.Editable = !HoldsReference(field.Value);
          entry.Fields.push_back(std::move(field));
        }
    }
    result.push_back(std::move(entry));
  }
  return result;
}

// Null also stands for a missing type or field, so a caller that must tell these from a null value
// has to look the field up first, as TemplateWriter::WriteField does.
Json Inspector::GetField(const Component& component, std::string_view field) {
  const TypeInfo* type = TypeOf(component);
  if (!type || !type->FromObject) return nullptr;
  void* address = type->FromObject(const_cast<Component*>(&component));
  const FieldInfo* info = type->FindField(field, address);
  if (!info) return nullptr;
  ShowContext show;
  return info->Write(address, show);
}

std::string Inspector::SetField(Component& component, std::string_view field, const Json& value) {
  const TypeInfo* type = TypeOf(component);
  if (!type || !type->FromObject) return "the component has no reflected fields";
  void* address = type->FromObject(&component);
  const FieldInfo* info = type->FindField(field, address);
  if (!info) return "no field \"" + std::string(field) + "\" on " + type->Name;
  // A refused value must not leave the field half written (a vector with its first component
  // changed): the value before is put back.
  ShowContext show;
  // Taken before Read touches the field, as it serves both the reference check and the way back.
  const Json before = info->Write(address, show);
  if (HoldsReference(before)) return "references are not edited here";
  try {
    EditContext context;
    context.FieldPath = std::string(field);
    info->Read(address, value, context);
  } catch (const EditContext::Refused& e) {
    Restore(*info, address, before);
    return e.what();
  } catch (const Json::exception& e) {
    // JSON errors come without the field's name, so it is added here; a Refused text already
    // carries it through FieldPath.
    Restore(*info, address, before);
    return std::string(field) + ": " + e.what();
  }
  // Reached only after a complete read, so the component is not told about a value that was put
  // back.
  component.OnFieldsEdited();
  return {};
}

// Searches objects and arrays at any depth, going by the key alone: {"target": {"ref": "/Car_0"}}
// gives true, [1, 2] gives false.
bool Inspector::HoldsReference(const Json& value) {
  if (value.is_object()) {
    if (value.contains("ref")) return true;
    for (const auto& item : value) {
      if (HoldsReference(item)) return true;
    }
  } else if (value.is_array()) {
    for (const auto& item : value)
      if (HoldsReference(item)) return true;
  }
  return false;
}

}  // namespace sk
