/*
 * Builds a tab strip from a template toggle and tracks the selected tab. SetContent rewires the
 * reused toggles, and their listeners update curSelectIndex before passing the change on to the
 * caller. SelectTarget switches a toggle on and leaves the rest to that listener, while Refresh
 * renders whatever tab the listener last recorded.
 */
#include "game/ui/ToggleList.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scenefile/Fields.h"
#include "game/ui/SceneExtend.h"

using engine::ui::Toggle;

void ToggleList::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "ToggleList");
  templateNode_ = f.Node("template");
  content = f.Node("content");
}

void ToggleList::SetContent(int count, RenderAction render, ChangeAction onChange, int selectIndex) {
  renderAction = std::move(render);
  curSelectIndex = -1;
  // The files name a node; its Toggle is fetched on the first fill and kept.
  if (!template_ && templateNode_) template_ = engine::Ref<Toggle>(templateNode_->GetComponent<Toggle>());
  Toggle* templ = template_.Get();
  engine::GameObject* parent = content.Get();
  if (!templ || !parent) {
    engine::Log::Error("ToggleList {}: no content or template toggle", name());
    return;
  }
  templ->gameObject().SetActive(false);
  templ->SetIsOnWithoutNotify(false);
  SceneExtend::TryCreateItems(*parent, *templ, toggles, count);
  // The tabs in use; toggles may be longer, as tabs from an earlier, larger fill stay in it
  // hidden.
  count_ = count;
  engine::Ref<ToggleList> self(this);
  for (int i = 0; i < count; ++i) {
    Toggle* tab = toggles[size_t(i)].Get();
    if (!tab) continue;
    // Tabs are reused, so without this the callbacks of earlier fills would run as well.
    tab->onValueChanged.RemoveAllListeners();
    tab->SetIsOnWithoutNotify(false);
    tab->gameObject().SetActive(true);
    engine::ObjectRef row = tab->gameObject().Self();
    tab->onValueChanged.AddListener([self, i, selectIndex, onChange, row](bool on) {
      ToggleList* list = self.Get();
      if (!list) return;
      if (on) {
        // With an initial selection, turning on the current tab again is swallowed; with -1 the
        // callback hears every repeat. Switching off is passed on too but leaves curSelectIndex
        // alone.
        if (selectIndex != -1 && list->curSelectIndex == i) return;
        list->curSelectIndex = i;
      }
      if (onChange) onChange(i, on, row.Get());
    });
    if (renderAction) renderAction(i, &tab->gameObject());
  }
  if (selectIndex == -1 || count <= 0) return;
  if (selectIndex >= count) selectIndex = 0;
  if (Toggle* t = toggles[size_t(selectIndex)].Get()) t->SetIsOn(true);
}

void ToggleList::SelectTarget(int index) {
  if (count_ <= 0 || toggles.empty()) return;
  // With 3 tabs in use out of 5 made, index 7 becomes 2, so a hidden tab is not selected.
  index = std::clamp(index, 0, std::min(count_, int(toggles.size())) - 1);
  engine::Log::Info("SelectTarget:{}", index);
  if (Toggle* t = toggles[size_t(index)].Get()) t->SetIsOn(true);
}

void ToggleList::ResetNoSelect() {
  for (auto& r : toggles)
    if (Toggle* t = r.Get()) t->SetIsOnWithoutNotify(false);
  // With no current tab, Refresh does nothing and the next tab turned on counts as a new choice.
  curSelectIndex = -1;
}

void ToggleList::Clear() {
  for (auto& r : toggles)
    if (Toggle* t = r.Get()) t->gameObject().SetActive(false);
}

void ToggleList::Refresh() {
  if (!renderAction || curSelectIndex < 0 || curSelectIndex >= int(toggles.size())) return;
  if (Toggle* t = toggles[size_t(curSelectIndex)].Get()) renderAction(curSelectIndex, &t->gameObject());
}

Toggle* ToggleList::GetToggleByIndex(int index) const {
  if (index < 0 || index >= int(toggles.size())) {
    engine::Log::Error("index{0}-err", index);
    return nullptr;
  }
  return toggles[size_t(index)].Get();
}
