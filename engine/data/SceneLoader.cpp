/*
 * Builds trees of game objects from JSON descriptions, scene files or live objects, in two steps:
 * everything is first built detached from any scene, then handed to a scene and started. While
 * building, template instances are merged with their template file and every reference is only
 * noted; once all objects exist, the references are resolved by path. If anything throws, all
 * objects built so far are destroyed and the caller gets false and an error text. A copy of a live
 * object takes the same road: it is written to JSON, with references as child indices or object
 * handles instead of paths, and built again. Expanded templates are cached and shared until
 * ForgetTemplates.
 */
#include "engine/data/SceneLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"

namespace sk {

namespace {

constexpr const char* InstanceMark = "$instance";
// On the root of an expanded template: the template file it came from, kept on the object built.
constexpr const char* TemplateMark = "$template";

// Bounds of one description: objects built in all, generations of children below a root, and
// how far from the origin (m) and how small or large a local pose may be.
constexpr size_t MaxObjects = 100'000;
constexpr int MaxHierarchyDepth = 100;
constexpr double MaxCoordinate = 100'000.0;
const FieldRange PositionRange = Range(-MaxCoordinate, MaxCoordinate);
// The lower bound lies above zero, so a zero or negative scale in a description is refused.
const FieldRange ScaleRange = Range(0.001, 10'000.0);
// Templates being expanded inside one another, at most.
constexpr size_t MaxExpansionDepth = 32;

// The template files being expanded, outermost first: a file met again on the way down is a
// cycle, however it was reached (children, overrides, a template's own template).
std::vector<std::string>& ExpandingTemplates() {
  // One stack is shared by all expansions, because merging overrides can start new ones from
  // inside a running one. ExpandTemplates pushes and pops it.
  static std::vector<std::string> stack;
  return stack;
}

// The name of a description, when it has one that is a text.
std::string NameOf(const Json& description, const std::string& otherwise = "") {
  if (!description.is_object()) return otherwise;
  auto name = description.find("name");
  return name != description.end() && name->is_string() ? name->get<std::string>() : otherwise;
}

// The keys an object description may have, found in one pass over its members.
class ObjectMembers {
 public:
  // Remembers a member; false for a key that an object does not have.
  bool Take(const std::string& key, const Json& value) {
    for (size_t i = 0; i < std::size(Keys); ++i)
      if (key == Keys[i]) {
        // Only a pointer is kept, so the description must outlive this object.
        values_[i] = &value;
        return true;
      }
    return false;
  }
  const Json* Get(std::string_view key) const {
    for (size_t i = 0; i < std::size(Keys); ++i)
      if (key == Keys[i]) return values_[i];
    return nullptr;
  }

 private:
  // "overrides" is left out: by the time an object is built they have been applied.
  static constexpr std::string_view Keys[] = {"name",     "tag",      "layer",      "active",
                                              "position", "rotation", "scale",      "components",
                                              "children", "template", InstanceMark, TemplateMark};
  const Json* values_[std::size(Keys)] = {};
};

// Builds one description; is the ReadContext of every field it reads.
class Builder : public ReadContext {
 public:
  explicit Builder(std::string label) : label_(std::move(label)) {}

  [[noreturn]] void Fail(const std::string& message) override {
    std::string where = label_;
    if (!objectPath_.empty()) where += ": " + objectPath_;
    if (!FieldPath.empty()) where += ": " + FieldPath;
    throw LoadError(where + ": " + message);
  }

  void DeferRef(const Json& value, const TypeInfo* wanted, std::function<void(Object*)> assign) override {
    // The JSON value is copied, since it may lie in the merged copy of a template instance, which
    // is gone by the time references are resolved. The object and field paths are saved with it so
    // that a late error can still name the place where the reference was written.
    fixups_.push_back({value, wanted, std::move(assign), current_, objectPath_, FieldPath});
  }

  // Builds one object, then its components, then its children by recursion. The returned pointer
  // is not owning: objects_ owns every object until BuildAll moves them out. The base argument is
  // the root of the innermost template instance around this object, or null outside any template;
  // it decides where relative references start. State changed on the way down is put back at the
  // end, but not after a Fail, because the builder is not used for building again after an error.
  GameObject* Build(const Json& rawDescription, Transform* parent, GameObject* base) {
    if (!rawDescription.is_object())
      Fail(std::string("an object description must be a JSON object, got ") + JsonKindName(rawDescription));
    if (objects_.size() >= MaxObjects) Fail("more than " + std::to_string(MaxObjects) + " objects in one description");
    if (hierarchyDepth_ >= MaxHierarchyDepth)
      Fail("children nest more than " + std::to_string(MaxHierarchyDepth) + " generations deep");
    // Only an instance of a template needs a merged copy of its description; everything else
    // is read where it lies.
    Json expanded;
    // Points at the caller's description or at the merged copy, which lives until this call
    // returns, children included.
    const Json* descriptionPointer = &rawDescription;
    const bool instance = rawDescription.contains("template");
    if (instance) {
      const Json& templatePath = rawDescription["template"];
      const std::string templateName = templatePath.is_string() ? templatePath.get<std::string>() : "?";
      // Errors of the template itself name the instance that asked for it.
      const std::string savedPath = objectPath_;
      if (auto name = rawDescription.find("name"); name != rawDescription.end() && name->is_string())
        objectPath_ = objectPath_.empty() ? name->get<std::string>() : objectPath_ + "/" + name->get<std::string>();
      FieldPath = "template";
      // A template that holds itself (directly or through others) would build forever.
      if (templateDepth_ >= MaxTemplateDepth)
        Fail("templates nest too deep at \"" + templateName + "\" (a template that holds itself?)");
      try {
        expanded = SceneLoader::ExpandTemplates(rawDescription, templateName);
      } catch (const LoadError& e) {
        Fail(e.what());
      } catch (const Json::exception& e) {
        Fail(e.what());
      }
      // The instance name was added for template errors only. It is taken off again because the
      // name is appended once more below, after it has been read from the merged description,
      // where it may come from the template.
      objectPath_ = savedPath;
      FieldPath.clear();
      descriptionPointer = &expanded;
    }
    const Json& description = *descriptionPointer;
    // One pass over the keys; they are then read in a fixed order (the name first: paths in
    // messages need it).
    ObjectMembers members;
    for (auto it = description.begin(); it != description.end(); ++it)
      if (!members.Take(it.key(), *it)) {
        // The name has not been read yet at this point, so it is added here by hand to let the
        // message name the object.
        if (auto name = description.find("name"); name != description.end() && name->is_string())
          objectPath_ += (objectPath_.empty() ? "" : "/") + name->get<std::string>();
        FieldPath = it.key();
        // Overrides are applied while a template is expanded; any left over had no template.
        Fail(it.key() == "overrides" ? "only an instance of a template has overrides" : "unknown key of an object");
      }
    auto member = [&members](const char* key) -> const Json* { return members.Get(key); };

    std::string name = "GameObject";
    if (const Json* value = member("name")) {
      FieldPath = "name";
      Serializer<std::string>::Read(*value, name, *this);
    }
    // Remembers where the parent's path ends. Below "Car" (length 3) a child "Wheel" makes
    // "Car/Wheel", and the resize to 3 at the end gives "Car" back.
    const size_t parentPathLength = objectPath_.size();
    if (!objectPath_.empty()) objectPath_ += '/';
    objectPath_ += name;
    FieldPath.clear();

    std::unique_ptr<GameObject> owned = GameObject::CreateDetached(name);
    GameObject* object = owned.get();
    // Stored before anything else about it is read, so that a later failure finds it in the list
    // and destroys it. Parents therefore always stand before their children in objects_, which the
    // clean-up relies on when it runs backwards.
    objects_.push_back(std::move(owned));
    if (parent) object->GetTransform().SetParent(parent, false);
    // The root of an instance is its own base, so "." written in one of its components means this
    // object. Objects below inherit the base until a nested instance replaces it.
    if (member(InstanceMark)) base = object;
    if (const Json* value = member(TemplateMark); value && value->is_string())
      object->TemplatePath = value->get<std::string>();
    // Every object built gets an entry, with null when it is outside any template. An object
    // without an entry, such as a live parent, is not part of this description.
    bases_[object] = base;
    GameObject* savedCurrent = current_;
    // DeferRef records this object as the owner of the references read from here on. The previous
    // value comes back at the end, once the children are done.
    current_ = object;

    Transform& transform = object->GetTransform();
    if (const Json* value = member("tag")) {
      FieldPath = "tag";
      Serializer<std::string>::Read(*value, object->Tag, *this);
    }
    if (const Json* value = member("layer")) {
      FieldPath = "layer";
      int layer = 0;
      Serializer<int>::Read(*value, layer, *this);
      if (layer < 0 || layer > 31) Fail("a layer is 0..31");
      object->SetLayer(layer);
    }
    if (const Json* value = member("active")) {
      FieldPath = "active";
      bool active = true;
      Serializer<bool>::Read(*value, active, *this);
      object->SetActive(active);
    }
    if (const Json* value = member("position")) {
      FieldPath = "position";
      Vec3 position;
      Serializer<Vec3>::Read(*value, position, *this);
      RangeCheck<Vec3>::Check(position, PositionRange, *this);
      transform.SetLocalPosition(position);
    }
    if (const Json* value = member("rotation")) {
      FieldPath = "rotation";
      Quat rotation;
      Serializer<Quat>::Read(*value, rotation, *this);
      transform.SetLocalRotation(rotation);
    }
    if (const Json* value = member("scale")) {
      FieldPath = "scale";
      Vec3 scale;
      Serializer<Vec3>::Read(*value, scale, *this);
      RangeCheck<Vec3>::Check(scale, ScaleRange, *this);
      transform.SetLocalScale(scale);
    }
    FieldPath.clear();

    if (const Json* components = member("components")) {
      if (!components->is_array()) {
        FieldPath = "components";
        Fail("expected an array of components");
      }
      for (size_t i = 0; i < components->size(); ++i) BuildComponent(*object, (*components)[i], i);
    }
    if (const Json* children = member("children")) {
      if (!children->is_array()) {
        FieldPath = "children";
        Fail("expected an array of objects");
      }
      // Counted only while the children of an instance are built, so siblings that use the same
      // template do not add up; only instances nested inside one another do.
      if (instance) ++templateDepth_;
      ++hierarchyDepth_;
      for (const auto& child : *children) Build(child, &transform, base);
      --hierarchyDepth_;
      if (instance) --templateDepth_;
    }
    current_ = savedCurrent;
    objectPath_.resize(parentPathLength);
    return object;
  }

  void BuildComponent(GameObject& object, const Json& entry, size_t index) {
    // Errors name the entry by position, such as components[2], until its type is known, and by
    // type name after that.
    FieldPath = fmt::format("components[{0}]", index);
    const auto typeMember = entry.is_object() ? entry.find("type") : entry.end();
    if (!entry.is_object() || typeMember == entry.end() || !typeMember->is_string())
      Fail("a component is {\"type\": \"Name\", fields...}");
    const std::string& typeName = typeMember->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) Fail("unknown component type \"" + typeName + "\"");
    FieldPath = typeName;
    Component* component = nullptr;
    // Every object already has its Transform, so an entry of this type fills in the existing one
    // instead of adding a second.
    if (typeName == "Transform") {
      component = &object.GetTransform();
    } else {
      if (!type->Create) Fail("\"" + typeName + "\" is not a component type");
      component = object.AddComponent(*type);
    }
    if (auto enabledMember = entry.find("enabled"); enabledMember != entry.end()) {
      bool enabled = true;
      FieldPath = typeName + ".enabled";
      Serializer<bool>::Read(*enabledMember, enabled, *this);
      component->SetEnabled(enabled);
    }
    FieldPath = typeName;
    // Both keys in the list have been dealt with here and are not fields of the component.
    // References among the fields come back through DeferRef and are not yet set when this
    // returns.
    type->ReadFields(type->FromObject(component), entry, *this, {"type", "enabled"});
    FieldPath.clear();
  }

  // Resolves every reference; call after all objects of the description exist.
  void ResolveReferences(const std::vector<Scene*>& scenes) {
    // Puts back the paths saved with the reference, so that Fail reports the object and field that
    // hold it. The roots, and for a copy the copy root, must be set before this runs.
    for (auto& fixup : fixups_) {
      objectPath_ = fixup.ObjectPath;
      FieldPath = fixup.FieldPath;
      fixup.Assign(Resolve(fixup, scenes));
    }
    objectPath_.clear();
    FieldPath.clear();
  }

  std::vector<std::unique_ptr<GameObject>>& Objects() { return objects_; }
  const std::string& Label() const { return label_; }
  // The top objects of the description, which paths outside any template start from.
  void AddRoot(GameObject* root) { roots_.push_back(root); }
  void SetCopyRoot(GameObject* root) { copyRoot_ = root; }

 private:
  struct Fixup {
    Json Value;
    const TypeInfo* Wanted;
    std::function<void(Object*)> Assign;
    GameObject* Owner;
    std::string ObjectPath;
    std::string FieldPath;
  };

  GameObject* FindFrom(GameObject* base, const std::string& path) {
    // The empty path comes up when a reference names just a root, with nothing below it.
    if (path.empty() || path == ".") return base;
    Transform* found = base->GetTransform().Find(path);
    return found ? &found->GetGameObject() : nullptr;
  }

  // Looks for the object at a path, from the nearest place outwards. A relative path is tried in
  // each template instance around the owner, then among the roots of this description, then in the
  // given scenes; the first hit wins. A leading slash skips the template instances, so
  // "/Car/Wheel" starts at a root named Car even when the reference is written inside a template.
  // Returns null when nothing matches.
  GameObject* FindObject(const Fixup& fixup, const std::string& path, const std::vector<Scene*>& scenes) {
    bool absolute = !path.empty() && path[0] == '/';
    std::string rest = absolute ? path.substr(1) : path;
    if (!absolute) {
      // The template instances the reference was written in, innermost first.
      for (GameObject* object = fixup.Owner; object;) {
        GameObject* base = bases_.count(object) ? bases_[object] : nullptr;
        if (!base) break;
        if (GameObject* found = FindFrom(base, rest)) return found;
        // Going on from the parent of the instance root finds the next instance outwards. The walk
        // ends at an object outside any template, or at a live parent that is not in bases_.
        object = base->ParentObject();
      }
    }
    if (rest.empty()) return nullptr;
    // The roots of this description, then of the scenes.
    std::string rootName = rest.substr(0, rest.find('/'));
    // For "Car/Body/Door" the root name is "Car" and the rest "Body/Door". For plain "Car" the
    // rest is empty and the root itself is the result.
    std::string below = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
    if (rootsByName_.empty())
      for (GameObject* root : roots_) rootsByName_[root->Name].push_back(root);
    // Several roots may share a name. They are tried in the order of the description until one has
    // the rest of the path.
    if (auto named = rootsByName_.find(rootName); named != rootsByName_.end())
      for (GameObject* root : named->second)
        if (GameObject* found = FindFrom(root, below)) return found;
    for (Scene* scene : scenes)
      if (GameObject* found = scene->Find(rest)) return found;
    return nullptr;
  }

  // A JSON value of the wrong kind makes the library throw its own exception; it becomes a
  // LoadError here, with the object and field in front. A LoadError from ResolveValue passes
  // through unchanged.
  Object* Resolve(const Fixup& fixup, const std::vector<Scene*>& scenes) {
    try {
      return ResolveValue(fixup, scenes);
    } catch (const Json::exception& e) {
      Fail(e.what());
    }
  }

  // Turns a stored reference into a pointer. The keys are sorted out first, then one of three
  // forms applies: a handle to a live object outside a copy, a list of child indices inside a
  // copy, or a path with an optional component type. An unknown key is an error, so a misspelt
  // "component" does not silently change what is found.
  Object* ResolveValue(const Fixup& fixup, const std::vector<Scene*>& scenes) {
    const Json& v = fixup.Value;
    const Json *ref = nullptr, *componentName = nullptr, *live = nullptr, *local = nullptr, *componentIndex = nullptr;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string& key = it.key();
      // "live", "local" and "componentIndex" are written by the copier of live objects only.
      if (key == "ref")
        ref = &*it;
      else if (key == "component")
        componentName = &*it;
      else if (copyRoot_ && key == "live")
        live = &*it;
      else if (copyRoot_ && key == "local")
        local = &*it;
      else if (copyRoot_ && key == "componentIndex")
        componentIndex = &*it;
      else
        Fail("a reference is {\"ref\": \"path\", \"component\": \"Type\"}, not \"" + key + "\"");
    }
    GameObject* target = nullptr;
    if (live) {
      // A copy keeps pointing at the same outside object (null when it has gone).
      return Object::Lookup(live->at(0).get<uint32_t>(), live->at(1).get<uint32_t>());
    }
    if (local) {
      target = copyRoot_;
      // Each index picks a child, starting from the root of the copy: [1, 0] is the first child of
      // the root's second child, and an empty list is the root itself. The index is checked before
      // GetChild is called.
      for (const auto& index : *local) {
        size_t i = index.get<size_t>();
        if (i >= target->GetTransform().ChildCount()) Fail("a copied reference points nowhere");
        target = &target->GetTransform().GetChild(i)->GetGameObject();
      }
      if (componentIndex) {
        size_t k = componentIndex->get<size_t>();
        // This counts the components of the copy, not those of the original; CopyWriter works the
        // number out to match.
        if (k >= target->Components().size()) Fail("a copied reference points nowhere");
        return target->Components()[k].get();
      }
      return target;
    }
    if (!ref || !ref->is_string()) Fail("a reference is {\"ref\": \"path\"}");
    const std::string& path = ref->get_ref<const std::string&>();
    target = FindObject(fixup, path, scenes);
    if (!target) Fail("reference to nothing: no object at \"" + path + "\"");
    if (componentName) {
      if (!componentName->is_string()) Fail("\"component\" names a component type");
      const std::string& typeName = componentName->get_ref<const std::string&>();
      // A named component must exist and also fit the type of the field. Without a name, the
      // field's type alone decides below.
      Component* component = target->GetComponent(typeName);
      if (!component) Fail("reference to nothing: \"" + path + "\" has no " + typeName);
      if (fixup.Wanted && !fixup.Wanted->Fits(component))
        Fail("\"" + path + "\"'s " + typeName + " is not a " + fixup.Wanted->Name);
      return component;
    }
    // A field with no wanted type gets the object itself. Otherwise the first fitting component is
    // taken, so an object with two of a kind gives the first one.
    if (!fixup.Wanted) return target;
    for (const auto& component : target->Components())
      if (fixup.Wanted->Fits(component.get())) return component.get();
    Fail("reference to nothing: \"" + path + "\" has no " + fixup.Wanted->Name);
  }

  std::string label_;
  std::string objectPath_;
  static constexpr int MaxTemplateDepth = 16;
  GameObject* current_ = nullptr;
  GameObject* copyRoot_ = nullptr;
  int templateDepth_ = 0;   // template instances on the way down to the object being built
  int hierarchyDepth_ = 0;  // generations of children above the object being built
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::unordered_map<GameObject*, GameObject*> bases_;
  std::vector<GameObject*> roots_;
  std::unordered_map<std::string, std::vector<GameObject*>> rootsByName_;  // filled on first use
  std::vector<Fixup> fixups_;
};

// Merges the keys of `over` into the description `into` (templates and overrides).
void MergeDescription(Json& into, const Json& over, const std::string& label) {
  // The description in `into` is changed in place. Components and children are combined with what
  // is there, overrides are carried out at once, and any other key replaces the old value whole.
  // The "template" key is not taken over, because the merge already stands for it.
  for (auto it = over.begin(); it != over.end(); ++it) {
    const std::string& key = it.key();
    if (key == "template") continue;
    if (key == "components") {
      if (!it.value().is_array()) throw LoadError(label + ": components: expected an array of components");
      // Asking for a key that is absent creates it as null, which then becomes an empty array; a
      // template without components can still be given some. The children below work the same way.
      Json& mine = into["components"];
      if (!mine.is_array()) mine = Json::array();
      std::vector<bool> used(mine.size(), false);
      for (const auto& entry : it.value()) {
        bool merged = false;
        if (entry.is_object() && entry.contains("type") && entry["type"].is_string())
          for (size_t i = 0; i < mine.size() && !merged; ++i)
            if (!used[i] && mine[i].is_object() && mine[i].contains("type") && mine[i]["type"] == entry["type"]) {
              // Only the keys written in the entry change; the other fields keep the template's
              // values. A field that is itself an object or array is replaced whole, not merged
              // further.
              for (auto f = entry.begin(); f != entry.end(); ++f) mine[i][f.key()] = f.value();
              used[i] = merged = true;
            }
        if (!merged) mine.push_back(entry);
      }
    } else if (key == "children") {
      if (!it.value().is_array()) throw LoadError(label + ": children: expected an array of objects");
      Json& mine = into["children"];
      if (!mine.is_array()) mine = Json::array();
      // Children are added after the template's own and never matched by name. Changing a child
      // the template already has takes an override.
      for (const auto& child : it.value()) mine.push_back(child);
    } else if (key == "overrides") {
      if (!it.value().is_object()) throw LoadError(label + ": \"overrides\" maps paths to descriptions");
      for (auto o = it.value().begin(); o != it.value().end(); ++o) {
        // Walk the children by name.
        Json* node = &into;
        std::string path = o.key();
        size_t start = 0;
        // Takes one name per round. For "Body/Door" (9 characters) the first round reads "Body"
        // and sets start to 5; the second reads "Door" and sets it to 10, past the end, which
        // stops the loop. Empty names are skipped, so an empty key changes the top object itself.
        while (start <= path.size()) {
          size_t slash = path.find('/', start);
          std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
          start = slash == std::string::npos ? path.size() + 1 : slash + 1;
          if (name.empty()) continue;
          Json* next = nullptr;
          if (node->is_object() && node->contains("children") && (*node)["children"].is_array())
            for (auto& child : (*node)["children"]) {
              if (!child.is_object()) continue;
              // A child that is a template instance without a name of its own takes its
              // template's: expand it to learn it.
              if (!child.contains("name") && child.contains("template"))
                child = SceneLoader::ExpandTemplates(child, label);
              if (NameOf(child) == name) {
                next = &child;
                break;
              }
            }
          if (!next) throw LoadError(label + ": overrides: no object \"" + o.key() + "\" in the template");
          // Going further down into a template instance: its children are in its own file.
          if (start <= path.size() && next->contains("template")) *next = SceneLoader::ExpandTemplates(*next, label);
          if (!next->is_object()) throw LoadError(label + ": overrides: \"" + o.key() + "\" is not an object");
          node = next;
        }
        if (!o.value().is_object())
          throw LoadError(label + ": overrides: \"" + o.key() + "\": expected an object description");
        // The override is merged by the same rules, so it can itself hold components, children and
        // further overrides, whose paths start at this object.
        MergeDescription(*node, o.value(), label);
      }
    } else {
      into[key] = it.value();
    }
  }
}

// The entries are const and shared, so whoever wants to change a template must copy it first, as
// ExpandTemplates does.
std::map<std::string, std::shared_ptr<const Json>>& TemplateCache() {
  static std::map<std::string, std::shared_ptr<const Json>> cache;
  return cache;
}

void IndexPath(const GameObject& root, const GameObject& target, Json& out) {
  std::vector<int> indices;
  // Climbs from the target to the root and puts each sibling index in front, so the list reads
  // from the top down. The root itself gives an empty list.
  for (const GameObject* o = &target; o && o != &root; o = o->ParentObject())
    indices.insert(indices.begin(), o->GetTransform().GetSiblingIndex());
  out = Json::array();
  for (int i : indices) out.push_back(i);
}

// A live object's component goes into its copy when its type is known by name (the
// Transform always: every object has one).
bool IsCopied(const Component& component) {
  return dynamic_cast<const Transform*>(&component) || (component.Type() && !component.Type()->Name.empty());
}

class CopyWriter : public WriteContext {
 public:
  explicit CopyWriter(const GameObject& root) : root_(root) {}
  // A reference is written in one of three ways: null, "local" for something inside the tree being
  // copied, or "live" with slot and generation for something outside it. The first kind of
  // non-null reference leads to the matching part of the copy, the second to the same object as
  // before.
  Json WriteRef(const Object* target, const TypeInfo*) override {
    if (!target) return nullptr;
    const GameObject* object = dynamic_cast<const GameObject*>(target);
    const Component* component = dynamic_cast<const Component*>(target);
    if (component) object = &component->GetGameObject();
    if (object && object->GetTransform().IsChildOf(&root_.GetTransform())) {
      Json result;
      IndexPath(root_, *object, result["local"]);
      if (component) {
        // The index among the components the copy will have: the ones that are copied.
        size_t index = 0;
        // With a Transform, an unregistered component and a third, registered one, a reference to
        // the third gets index 1: the Transform counts, the unregistered one does not.
        for (const auto& other : object->Components()) {
          if (other.get() == component) {
            result["componentIndex"] = index;
            return result;
          }
          if (IsCopied(*other)) ++index;
        }
        return nullptr;  // a component that is not copied: the copy points at nothing
      }
      return result;
    }
    return Json{{"live", Json::array({target->Slot(), target->Generation()})}};
  }

 private:
  const GameObject& root_;
};

Json SerializeObject(const GameObject& object, CopyWriter& writer, bool root) {
  Json d;
  d["name"] = object.Name;
  // Values equal to these defaults are left out, and Build does not touch what is absent.
  if (object.Tag != "Untagged") d["tag"] = object.Tag;
  if (object.Layer() != 0) d["layer"] = object.Layer();
  if (!object.ActiveSelf()) d["active"] = false;
  // The instance mark is not written. It serves only to resolve relative paths, and a copy refers
  // by index or handle instead.
  if (!object.TemplatePath.empty()) d[TemplateMark] = object.TemplatePath;
  const Transform& t = object.GetTransform();
  // The root is written with its world pose because the copy is first built without a parent.
  // Objects below it keep their local pose, which holds under their copied parent.
  Vec3 position = root ? t.Position() : t.LocalPosition();
  Quat rotation = root ? t.Rotation() : t.LocalRotation();
  Vec3 scale = root ? t.LossyScale() : t.LocalScale();
  d["position"] = Json::array({position.x, position.y, position.z});
  d["rotation"] = Json{{"x", rotation.x}, {"y", rotation.y}, {"z", rotation.z}, {"w", rotation.w}};
  d["scale"] = Json::array({scale.x, scale.y, scale.z});
  Json components = Json::array();
  for (const auto& component : object.Components()) {
    // The pose is already in position, rotation and scale above.
    if (component.get() == &t) continue;
    const TypeInfo* type = component->Type();
    if (!IsCopied(*component)) {
      Log::Warning("[{0}] a component without a registered type is not copied", object.Name);
      continue;
    }
    Json entry = type->WriteFields(type->FromObject(component.get()), writer);
    // Added after the fields are written, since WriteFields returns the entry as a new value.
    entry["type"] = type->Name;
    if (!component->Enabled()) entry["enabled"] = false;
    components.push_back(std::move(entry));
  }
  if (!components.empty()) d["components"] = std::move(components);
  Json children = Json::array();
  for (const Transform* child : t.Children())
    if (!child->GetGameObject().IsDestroyed())
      children.push_back(SerializeObject(child->GetGameObject(), writer, false));
  if (!children.empty()) d["children"] = std::move(children);
  return d;
}

// What references may reach besides the objects being built.
enum class Reach {
  LoadedScenes,  // objects built into the running game: every loaded scene
  Survivors,     // a scene file replacing the active scene: only objects that survive the change
};

bool BuildAll(Builder& builder, const Json& description, Transform* parent, PreparedObjects& out, std::string& error,
              bool copy, Reach reach = Reach::LoadedScenes) {
  try {
    if (description.is_array()) {
      for (const auto& item : description) out.Roots.push_back(builder.Build(item, parent, nullptr));
    } else {
      GameObject* root = builder.Build(description, parent, nullptr);
      // Must come before ResolveReferences, since the keys "live", "local" and "componentIndex"
      // are accepted only once a copy root is set.
      if (copy) builder.SetCopyRoot(root);
      out.Roots.push_back(root);
    }
    for (GameObject* root : out.Roots) builder.AddRoot(root);
    Scene* parentScene = parent ? parent->GetGameObject().GetScene() : nullptr;
    // A scene file must not reach into the scene it replaces: those objects are about to go.
    std::vector<Scene*> scenes = reach == Reach::Survivors ? std::vector<Scene*>{&Engine::Get().PersistentScene()}
                                                           : Engine::Get().LoadedScenes();
    // The scene of the parent is searched too when the list lacks it, so that new objects can
    // refer to their surroundings.
    if (parentScene && std::find(scenes.begin(), scenes.end(), parentScene) == scenes.end())
      scenes.push_back(parentScene);
    builder.ResolveReferences(scenes);
  } catch (const std::exception& e) {
    // A load error, or a value of a kind no check above expected (a Json type error).
    error = dynamic_cast<const LoadError*>(&e) ? e.what() : builder.Label() + ": " + e.what();
    // Children before parents, each detached first (a root may hang under a live parent).
    std::vector<std::unique_ptr<GameObject>> doomed = std::move(builder.Objects());
    // For a car with a body with a door, the list is car, body, door and the door goes first. No
    // object is destroyed while a child built here still hangs below it.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
      (*it)->GetTransform().SetParent(nullptr, false);
      it->reset();
    }
    out.Roots.clear();
    return false;
  }
  out.Objects = std::move(builder.Objects());
  return true;
}

}  // namespace

PreparedObjects::PreparedObjects() = default;
// Destroys what was prepared but never started, for example when the caller gives up. After
// StartIn the list is empty and nothing happens here.
PreparedObjects::~PreparedObjects() {
  for (auto it = Objects.rbegin(); it != Objects.rend(); ++it) {
    (*it)->GetTransform().SetParent(nullptr, false);
    it->reset();
  }
}
PreparedObjects::PreparedObjects(PreparedObjects&&) noexcept = default;
PreparedObjects& PreparedObjects::operator=(PreparedObjects&&) noexcept = default;

// Hands all objects to the scene before the first one begins its life, so that code run by
// BeginLife finds the whole group in place. The lists are emptied on the way, so a second call
// starts nothing and returns no roots.
std::vector<GameObject*> PreparedObjects::StartIn(Scene& scene) {
  for (auto& object : Objects) scene.Adopt(std::move(object));
  Objects.clear();
  std::vector<GameObject*> roots = std::move(Roots);
  Roots.clear();
  for (GameObject* root : roots) root->BeginLife();
  return roots;
}

// Returns the description merged over its template, or a plain copy when it has none. Only the top
// object is expanded: children that are instances keep their "template" key until they are built
// or an override reaches into them. The depth follows templates built on other templates;
// expansions begun by overrides do not pass it on and are bounded by the shared stack instead.
Json SceneLoader::ExpandTemplates(const Json& description, const std::string& label, int depth) {
  if (!description.is_object() || !description.contains("template")) return description;
  if (depth > 16) throw LoadError(label + ": templates nest too deep (a template that includes itself?)");
  if (!description["template"].is_string()) throw LoadError(label + ": template: expected a path");
  std::string path = description["template"].get<std::string>();
  auto& expanding = ExpandingTemplates();
  // The resolved file is compared, so two spellings of one path count as the same template. A path
  // that does not resolve stands for itself.
  const std::string key = AssetPaths::Resolve(path).value_or(path);
  if (std::find(expanding.begin(), expanding.end(), key) != expanding.end())
    throw LoadError(label + ": \"" + path + "\" includes itself (through its template or its overrides)");
  if (expanding.size() >= MaxExpansionDepth) throw LoadError(label + ": templates nest too deep at \"" + path + "\"");
  expanding.push_back(key);
  // Takes the key off on every way out, exceptions included. A key left behind would make the next
  // use of that template look like a cycle. It stays on during the merge as well, because
  // overrides may expand more templates.
  struct Pop {
    std::vector<std::string>& Stack;
    ~Pop() { Stack.pop_back(); }
  } pop{expanding};
  // A copy, because the cached template is shared with other instances.
  Json expanded = *LoadTemplateAt(path, depth + 1);
  MergeDescription(expanded, description, label);
  // The merged result has no "template" key, so it is not expanded a second time. This mark is
  // what tells Build that an instance starts here.
  expanded[InstanceMark] = true;
  expanded[TemplateMark] = path;
  return expanded;
}

// Templates already handed out stay valid through their shared_ptr; the next request reads the
// file again.
void SceneLoader::ForgetTemplates() { TemplateCache().clear(); }

std::shared_ptr<const Json> SceneLoader::LoadTemplate(const std::string& relativePath) {
  return LoadTemplateAt(relativePath, 0);
}

// Reads a template file and expands the template it is itself built on, if it names one. Only a
// complete result is cached, so a file that failed is read again next time. Throws LoadError.
std::shared_ptr<const Json> SceneLoader::LoadTemplateAt(const std::string& relativePath, int depth) {
  auto& cache = TemplateCache();
  // Keyed by the file, not the name: the assets folder can change (tests, mods).
  const std::string key = AssetPaths::Resolve(relativePath).value_or(relativePath);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Json raw = JsonFile::ReadAsset(relativePath);
  if (!raw.is_object()) throw LoadError(relativePath + ": a template is one object description");
  std::shared_ptr<const Json> expanded;
  try {
    expanded = std::make_shared<const Json>(ExpandTemplates(raw, relativePath, depth));
  } catch (const Json::exception& e) {
    throw LoadError(relativePath + ": " + e.what());
  }
  Json marked = *expanded;
  marked[InstanceMark] = true;
  // Set after the expansion so that it names this file. When a.json is built on b.json, the inner
  // expansion has marked the result with b.json, and this puts a.json in its place.
  marked[TemplateMark] = relativePath;
  auto result = std::make_shared<const Json>(std::move(marked));
  cache[key] = result;
  return result;
}

// Builds without starting: the caller decides when to call StartIn, or drops `out` to undo
// everything. With a parent given, the new roots hang under it as soon as they are built.
bool SceneLoader::Prepare(const Json& description, const std::string& label, Transform* parent, PreparedObjects& out,
                          std::string& error) {
  Builder builder(label);
  return BuildAll(builder, description, parent, out, error, false);
}

bool SceneLoader::PrepareScene(const std::string& relativePath, PreparedObjects& out, std::string& sceneName,
                               std::string& error) {
  Json file;
  try {
    file = JsonFile::ReadAsset(relativePath);
  } catch (const LoadError& e) {
    error = e.what();
    return false;
  }
  return PrepareSceneJson(file, relativePath, out, sceneName, error);
}

bool SceneLoader::PrepareSceneText(const std::string& text, const std::string& label, PreparedObjects& out,
                                   std::string& sceneName, std::string& error) {
  Json file;
  try {
    file = JsonFile::Parse(text, label);
  } catch (const LoadError& e) {
    error = e.what();
    return false;
  }
  return PrepareSceneJson(file, label, out, sceneName, error);
}

bool SceneLoader::PrepareSceneJson(const Json& file, const std::string& relativePath, PreparedObjects& out,
                                   std::string& sceneName, std::string& error) {
  if (!file.is_object() || !file.contains("objects") || !file.at("objects").is_array()) {
    error = relativePath + ": a scene file is {\"name\": ..., \"objects\": [...]}";
    return false;
  }
  if (file.contains("name") && !file.at("name").is_string()) {
    error = relativePath + ": name: expected a text, got " + JsonKindName(file.at("name"));
    return false;
  }
  // A scene without a name is called by its path or label. The name is set before the objects are
  // built, so it has changed even when this then returns false.
  sceneName = NameOf(file, relativePath);
  Builder builder(relativePath);
  return BuildAll(builder, file.at("objects"), nullptr, out, error, false, Reach::Survivors);
}

// Builds and starts in one go. The objects join the parent's scene, or the active scene when there
// is no parent or it is in none. An array of descriptions starts all its roots, but only the first
// is returned; an empty array gives null.
GameObject* SceneLoader::Instantiate(const Json& description, const std::string& label, Transform* parent) {
  PreparedObjects prepared;
  std::string error;
  if (!Prepare(description, label, parent, prepared, error)) {
    Log::Error("{0}", error);
    return nullptr;
  }
  Scene& scene =
      parent && parent->GetGameObject().GetScene() ? *parent->GetGameObject().GetScene() : Engine::Get().ActiveScene();
  auto roots = prepared.StartIn(scene);
  return roots.empty() ? nullptr : roots.front();
}

GameObject* SceneLoader::Instantiate(const GameObject& original, Transform* parent) {
  Json description = Serialize(original);
  PreparedObjects prepared;
  std::string error;
  Builder builder("copy of " + original.Name);
  // Built without a parent even when one is given, because the description holds the root's world
  // pose.
  if (!BuildAll(builder, description, nullptr, prepared, error, true)) {
    Log::Error("{0}", error);
    return nullptr;
  }
  Scene& scene =
      parent && parent->GetGameObject().GetScene() ? *parent->GetGameObject().GetScene() : Engine::Get().ActiveScene();
  GameObject* root = prepared.Roots.front();
  // Passing true keeps the world pose while the local one is worked out for the new parent. This
  // comes before StartIn, so the copy already hangs in its final place when its life begins.
  if (parent) root->GetTransform().SetParent(parent, true);
  prepared.StartIn(scene);
  return root;
}

// Meant for the copying Instantiate: its references use keys that are accepted only with a copy
// root set, so a result that holds any would be refused by Prepare.
Json SceneLoader::Serialize(const GameObject& root) {
  CopyWriter writer(root);
  return SerializeObject(root, writer, true);
}

}  // namespace sk
