#pragma once
// The inspector's window (drawn with Dear ImGui inside an ImGuiLayer frame):
//
//   +-- Inspector ------------------------------+
//   | Objects            (filter ______)         |
//   |   > Car_0                                  |   the scene's objects as a tree;
//   |       Wheel_FL   <- selected               |   a click selects one
//   |--------------------------------------------|
//   | Car_0/Wheel_FL    from templates/cars/...  |
//   | v PhysicsWheel                             |   every component, every reflected
//   |     Radius            [0.34    ]           |   field, edited in place: the component
//   |     SuspensionSpring                       |   gets the value at once
//   |       Spring          [50000   ] [Save]    |   Save writes the field into the
//   | > Wheel                                    |   template file it came from
//   | status: PhysicsWheel.SuspensionSpring ...  |
//   +--------------------------------------------+
#include <set>
#include <string>
#include <utility>

#include "engine/debug/Inspector.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Component;

class InspectorPanel {
 public:
  // Draws the window; call between ImGui's NewFrame and Render.
  void Draw();

  void Select(GameObject* object) { selected_ = Ref<GameObject>(object); }
  GameObject* Selected() const { return selected_.Get(); }
  // The last edit's or write's outcome, shown at the bottom.
  const std::string& Status() const { return status_; }

 private:
  void DrawTree(float height);
  void DrawSelection();
  void DrawComponent(const Inspector::ComponentFields& entry);
  // Draws an editor for a value; true when the player changed it.
  bool EditValue(const char* label, Json& value, const struct FieldRange* range);
  void Save(Component& component, const std::string& field);

  Ref<GameObject> selected_;
  std::string filter_;
  std::string status_;
  bool statusIsError_ = false;
  // Fields edited since the last save, by component and name.
  std::set<std::pair<const Component*, std::string>> edited_;
};

}  // namespace sk
