#pragma once
// Builds objects from their JSON descriptions (scene files, templates) and copies live objects.
//
// An object: {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees), "scale",
// "components": [{"type": "Rigidbody", "enabled": true, <fields>}], "children": [...]}, or
// {"template": "templates/x.json", <keys that replace the template's>, "components": [entries
// merged into the template's component of the same type, or added], "children": [added],
// "overrides": {"Body/Wheel_FL": {<the same keys, for that descendant>}}}.
//
// References {"ref": "Body/Wheel_FL", "component": "Wheel"} are resolved once every object of
// the file exists: relative to the template instance they were written in, then from the
// roots of the description, then from the loaded scenes (for a scene file: only from the
// objects that survive the change, never from the scene being replaced); a leading "/"
// skips the template instances.
//
// A description that fails builds nothing: the error names the file, the object path and the
// field, and no half-built object is left behind.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"

namespace sk {

// Objects built but not yet alive; handed to a scene, then started.
class PreparedObjects {
 public:
  PreparedObjects();
  ~PreparedObjects();
  PreparedObjects(PreparedObjects&&) noexcept;
  PreparedObjects& operator=(PreparedObjects&&) noexcept;

  // Moves the objects into the scene and runs Awake/OnEnable on them.
  std::vector<GameObject*> StartIn(Scene& scene);
  std::vector<std::unique_ptr<GameObject>> Objects;  // pre-order
  std::vector<GameObject*> Roots;
};

class SceneLoader {
 public:
  // A scene file {"name": "...", "objects": [...]}; on failure `error` is set and nothing is built.
  static bool PrepareScene(const std::string& relativePath, PreparedObjects& out, std::string& sceneName,
                           std::string& error);
  // The same from the text of a scene file; `label` names it in errors.
  static bool PrepareSceneText(const std::string& text, const std::string& label, PreparedObjects& out,
                               std::string& sceneName, std::string& error);
  // Objects from a description (one object or an array of them); throws nothing.
  static bool Prepare(const Json& description, const std::string& label, Transform* parent, PreparedObjects& out,
                      std::string& error);

  // Builds a description into the active scene (or under parent); null on failure (logged).
  static GameObject* Instantiate(const Json& description, const std::string& label, Transform* parent = nullptr);
  // A fresh copy of a live object with its current field values; references inside the copy
  // point into the copy, references to anything else stay as they were.
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  // A template file's description, expanded and cached; throws LoadError.
  static std::shared_ptr<const Json> LoadTemplate(const std::string& relativePath);
  // Drops the expanded templates kept, so the next use reads the files again (a template
  // written while the game runs).
  static void ForgetTemplates();

  // The description of a live object as Instantiate would read it.
  static Json Serialize(const GameObject& root);
  // Resolves "template" keys of a description (recursively).
  static Json ExpandTemplates(const Json& description, const std::string& label, int depth = 0);

 private:
  static std::shared_ptr<const Json> LoadTemplateAt(const std::string& relativePath, int depth);
  static bool PrepareSceneJson(const Json& file, const std::string& label, PreparedObjects& out, std::string& sceneName,
                               std::string& error);
};

}  // namespace sk
