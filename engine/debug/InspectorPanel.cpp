/*
 * Draws the inspector window anew each frame from the current state of the scenes. A click in the
 * tree sets selected_, which the lower half reads in the same frame to list components and fields.
 * EditValue changes a JSON copy of a field, Inspector::SetField applies that copy to the
 * component, and a successful edit is noted in edited_, which makes the Save button appear. Saving
 * goes through TemplateWriter, and edits and saves both report through status_ and statusIsError_.
 */
#include "engine/debug/InspectorPanel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/debug/Inspector.h"
#include "engine/debug/TemplateWriter.h"
#include "engine/scene/Component.h"

namespace sk {

namespace {

// Substring test that ignores case, so "fl" finds "Wheel_FL"; an empty part matches everything.
bool Contains(const std::string& text, const std::string& part) {
  if (part.empty()) return true;
  // Takes unsigned char because std::tolower is undefined for negative values, which bytes of
  // non-ASCII names can be where char is signed.
  auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
  std::string a(text), b(part);
  std::transform(a.begin(), a.end(), a.begin(), lower);
  std::transform(b.begin(), b.end(), b.begin(), lower);
  return a.find(b) != std::string::npos;
}

// Drag speed for a number: about a hundredth of its size, so springs of 50000 N/m and radii
// of 0.3 m both move at a useful pace.
float DragSpeed(double value) { return static_cast<float>(std::max(0.001, std::abs(value) * 0.01)); }

}  // namespace

void InspectorPanel::Draw() {
  const ImGuiIO& io = ImGui::GetIO();
  // With a font size of 16, a screen 1920 wide gives a window about 653 wide (0.34 of it), while
  // one 400 wide gives 300: the 416 asked for by the font is cut to three quarters.
  const ImVec2 screen = io.DisplaySize;
  // A third of the screen on the left, at least wide enough for a field's name and value;
  // on a narrow phone screen up to three quarters of it.
  const float width = std::min(screen.x * 0.75f, std::max(screen.x * 0.34f, ImGui::GetFontSize() * 26.0f));
  const float margin = ImGui::GetFontSize() * 0.5f;
  // FirstUseEver makes position and size mere defaults, so a window the user has moved or resized
  // stays as it is.
  ImGui::SetNextWindowPos(ImVec2(margin, margin), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(width, screen.y - 2.0f * margin), ImGuiCond_FirstUseEver);
  // ImGui wants End for each Begin, even when Begin returns false for a collapsed window.
  if (!ImGui::Begin("Inspector")) {
    ImGui::End();
    return;
  }
  // Measured before the tree takes its share; DrawSelection later fills whatever height is left.
  const float available = ImGui::GetContentRegionAvail().y;
  DrawTree(available * 0.38f);
  ImGui::Separator();
  DrawSelection();
  ImGui::End();
}

void InspectorPanel::DrawTree(float height) {
  ImGui::TextUnformatted("Objects");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##filter", "filter by name", &filter_);
  ImGui::BeginChild("tree", ImVec2(0.0f, height), true);
  const std::vector<Inspector::TreeNode> nodes = Inspector::ObjectTree();
  // Depth-first list drawn as a tree: a closed node skips its descendants.
  int skipBelow = std::numeric_limits<int>::max();
  // Counts the tree levels opened in ImGui and not yet popped; it has to be back at zero before
  // EndChild.
  int openDepth = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Inspector::TreeNode& node = nodes[i];
    // If a node at depth 1 is closed, skipBelow is 1 and the nodes at depth 2 and deeper are
    // passed over. The next node at depth 1 or 0 gets through and lifts the limit.
    if (node.Depth > skipBelow) continue;
    skipBelow = std::numeric_limits<int>::max();
    // Closes the levels the list has left: going from inside an open node at depth 2 (openDepth 3)
    // to a node at depth 1 pops twice.
    while (openDepth > node.Depth) {
      ImGui::TreePop();
      --openDepth;
    }
    const bool filtering = !filter_.empty();
    if (filtering && !Contains(node.Name, filter_)) continue;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // ImGui reports leaf nodes as open, so while filtering no node hides the matches below it.
    if (!node.HasChildren || filtering) flags |= ImGuiTreeNodeFlags_Leaf;
    if (node.Object.Get() == selected_.Get()) flags |= ImGuiTreeNodeFlags_Selected;
    // The same test guards the pop below, which keeps ImGui's style stack balanced.
    if (!node.ActiveInHierarchy) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1.0f));
    // The index keeps siblings with equal names apart, as ImGui would otherwise derive the same ID
    // for both.
    ImGui::PushID(static_cast<int>(i));
    const bool open = ImGui::TreeNodeEx(node.Name.c_str(), flags);
    ImGui::PopID();
    if (!node.ActiveInHierarchy) ImGui::PopStyleColor();
    // Asks about the last item drawn, so no other widget may come between the tree node and this
    // line. A click on the arrow opens or closes the node without selecting it.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = node.Object;
    if (open) {
      if (filtering) {
        // Popping at once leaves openDepth at 0, so matches are not indented.
        ImGui::TreePop();  // a flat list while filtering
      } else {
        ++openDepth;
      }
    } else {
      skipBelow = node.Depth;
    }
  }
  while (openDepth-- > 0) ImGui::TreePop();
  ImGui::EndChild();
}

void InspectorPanel::DrawSelection() {
  // The handle is resolved anew in each frame, and null leads to the hint instead of the fields.
  GameObject* object = selected_.Get();
  if (!object) {
    ImGui::TextDisabled("Choose an object above.");
    return;
  }
  ImGui::TextUnformatted(object->Path().c_str());
  // The root may be a parent of the selected object, so the path shown is that of the file Save
  // would write to.
  if (const GameObject* root = TemplateWriter::TemplateRootOf(*object))
    ImGui::TextDisabled("from %s", root->TemplatePath.c_str());
  else
    ImGui::TextDisabled("not from a template");
  // Room kept for the status text: a negative child height tells ImGui to stop that far above the
  // bottom edge.
  const float statusHeight = ImGui::GetTextLineHeightWithSpacing() * 2.5f;
  ImGui::BeginChild("fields", ImVec2(0.0f, -statusHeight), false);
  for (const Inspector::ComponentFields& entry : Inspector::Describe(*object)) {
    Component* component = entry.Target.Get();
    // Drawing an earlier entry can run component code through SetField, so the handle is checked
    // right before use.
    if (!component) continue;
    // Two components of the same type share a header label; the address keeps their IDs apart.
    ImGui::PushID(component);
    if (ImGui::CollapsingHeader(entry.TypeName.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) DrawComponent(entry);
    ImGui::PopID();
  }
  ImGui::EndChild();
  ImGui::Separator();
  // The message stays until the next edit or save replaces it, even when another object is
  // selected.
  if (!status_.empty()) {
    const ImVec4 color = statusIsError_ ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f) : ImVec4(0.5f, 1.0f, 0.6f, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::TextWrapped("%s", status_.c_str());
    ImGui::PopStyleColor();
  }
}

void InspectorPanel::DrawComponent(const Inspector::ComponentFields& entry) {
  Component* target = entry.Target.Get();
  if (!target) return;
  Component& component = *target;
  {
    if (entry.Fields.empty()) ImGui::TextDisabled("no fields");
    // EndTable belongs inside this block: ImGui allows it only when BeginTable returned true.
    if (ImGui::BeginTable("fields", 3, ImGuiTableFlags_SizingStretchProp)) {
      ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch, 0.42f);
      ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch, 0.58f);
      ImGui::TableSetupColumn("save", ImGuiTableColumnFlags_WidthFixed);
      for (const Inspector::Field& field : entry.Fields) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(field.Name.c_str());
        ImGui::TableNextColumn();
        // The editors share the label "##value" and the buttons the label "Save", so the field
        // name has to make their IDs distinct.
        ImGui::PushID(field.Name.c_str());
        // A copy for the editor to change; the component itself is reached only through SetField.
        // After a refusal the next frame describes the component again and shows the value it
        // kept.
        Json value = field.Value;
        if (!field.Editable) {
          ImGui::TextDisabled("%s", value.dump().c_str());
        } else if (EditValue("##value", value, field.Range ? &*field.Range : nullptr)) {
          const std::string error = Inspector::SetField(component, field.Name, value);
          statusIsError_ = !error.empty();
          status_ = error.empty() ? entry.TypeName + "." + field.Name + " changed" : error;
          // The pointer serves as a key for lookup and is not dereferenced through this set.
          if (error.empty()) edited_.insert({&component, field.Name});
        }
        ImGui::TableNextColumn();
        if (edited_.count({&component, field.Name}) && ImGui::SmallButton("Save")) Save(component, field.Name);
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
  }
}

// Picks a widget by the JSON kind and changes the value only when the widget reports an edit.
// Lists and objects call it again for their items.
bool InspectorPanel::EditValue(const char* label, Json& value, const FieldRange* range) {
  ImGui::SetNextItemWidth(-1.0f);
  if (value.is_boolean()) {
    bool on = value.get<bool>();
    if (!ImGui::Checkbox(label, &on)) return false;
    value = on;
    return true;
  }
  // Must come before the is_number test, which is true for integers as well and would turn them
  // into doubles.
  if (value.is_number_integer() || value.is_number_unsigned()) {
    long long number = value.get<long long>();
    // At 0.2 per pixel, five pixels of dragging make one step. The range is not applied here;
    // judging the number is left to the field's Read.
    if (!ImGui::DragScalar(label, ImGuiDataType_S64, &number, 0.2f)) return false;
    value = number;
    return true;
  }
  if (value.is_number()) {
    double number = value.get<double>();
    double lo = range ? range->Min : -std::numeric_limits<double>::max();
    double hi = range ? range->Max : std::numeric_limits<double>::max();
    // An open end of a range arrives as infinity and becomes the largest finite double: 0 to
    // infinity drags from 0 up to that maximum.
    if (!std::isfinite(lo)) lo = -std::numeric_limits<double>::max();
    if (!std::isfinite(hi)) hi = std::numeric_limits<double>::max();
    if (!ImGui::DragScalar(label, ImGuiDataType_Double, &number, DragSpeed(number), &lo, &hi, "%.6g")) return false;
    value = number;
    return true;
  }
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    // Reports a change on Enter, so half-typed text is not set on the component at each keystroke.
    if (!ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue)) return false;
    value = text;
    return true;
  }
  if (value.is_array() || value.is_object()) {
    // A short list of numbers (a vector, a colour) on one line; anything else as a subtree.
    const bool flat = value.is_array() && value.size() <= 4 && !value.empty() &&
                      std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_number(); });
    if (flat) {
      // Four slots are enough because a flat list has at most four items.
      double numbers[4] = {};
      for (size_t i = 0; i < value.size(); ++i) numbers[i] = value[i].get<double>();
      if (!ImGui::DragScalarN(label, ImGuiDataType_Double, numbers, static_cast<int>(value.size()),
                              DragSpeed(numbers[0]), nullptr, nullptr, "%.4g"))
        return false;
      // All items are written back as doubles, so dragging one number of [1, 2] also makes the
      // other a floating-point value.
      for (size_t i = 0; i < value.size(); ++i) value[i] = numbers[i];
      return true;
    }
    const std::string summary = value.is_array() ? std::to_string(value.size()) + " items" : "";
    if (!ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_SpanAvailWidth, "%s", summary.c_str())) return false;
    bool changed = false;
    size_t index = 0;
    // The iterator refers into the value itself, so a nested edit changes it in place and the
    // caller can pass the whole value to SetField.
    for (auto it = value.begin(); it != value.end(); ++it, ++index) {
      ImGui::PushID(static_cast<int>(index));
      const std::string name = value.is_object() ? it.key() : "[" + std::to_string(index) + "]";
      ImGui::TextUnformatted(name.c_str());
      // With |= the call runs for each item; a short-circuiting || would leave out the widgets
      // after the first changed one.
      changed |= EditValue("##item", *it, range);
      ImGui::PopID();
    }
    ImGui::TreePop();
    return changed;
  }
  // Kinds without an editor, such as null, are shown as plain text.
  ImGui::TextDisabled("%s", value.dump().c_str());
  return false;
}

// Writes the value the component has now, which the game may have changed since the edit. If
// writing fails, the mark in edited_ stays and so does the button, ready for another try.
void InspectorPanel::Save(Component& component, const std::string& field) {
  const TemplateWriter::Result result = TemplateWriter::WriteField(component, field);
  statusIsError_ = !result.Written;
  status_ = result.Message;
  if (result.Written) edited_.erase({&component, field});
}

}  // namespace sk
