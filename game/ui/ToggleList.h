#pragma once
// A row of tabs made from a template toggle; one is selected at a time.
#include <functional>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/Widgets.h"

class ToggleList : public engine::Component {
 public:
  using RenderAction = std::function<void(int, engine::GameObject*)>;
  using ChangeAction = std::function<void(int, bool, engine::GameObject*)>;
  void ReadFields(const nlohmann::json& fields) override;

  engine::Ref<engine::ui::Toggle> template_;  // "template" in the files
  engine::ObjectRef content;
  std::vector<engine::Ref<engine::ui::Toggle>> toggles;
  RenderAction renderAction;
  int curSelectIndex = -1;

  // Builds `count` tabs, each off and shown, rendered once; then turns on `selectIndex`
  // (0 when it is count or more, none when -1), whose change callback runs.
  void SetContent(int count, RenderAction render, ChangeAction onChange, int selectIndex);
  // Turns on the tab at `index` clamped into the tabs shown; nothing without tabs.
  void SelectTarget(int index);
  // Every tab off (without change callbacks) and none current.
  void ResetNoSelect();
  void Clear();
  // Renders the current tab again.
  void Refresh();
  int GetToggleCount() const { return int(toggles.size()); }
  // Null, logged, when out of range.
  engine::ui::Toggle* GetToggleByIndex(int index) const;

 private:
  engine::ObjectRef templateNode_;
  int count_ = 0;
};
