/*
 * Shows a counted list as clones of one template row and hands each shown row to the caller's
 * render callback, either in one pass or staged over time by a sequence. SetContent drives it: it
 * stops the running fill, lets Rebind settle the nodes, has SceneExtend supply enough hidden rows,
 * then activates and renders them. Rows stay in itemList between calls, so it can hold more rows
 * than the current count.
 */
#include "game/ui/ItemList.h"

#include "engine/core/Log.h"
#include "engine/scenefile/Fields.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/ui/SceneExtend.h"

void ItemList::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "ItemList");
  content = f.Node("content");
  template_ = f.Node("template");
  f.Read("time", time);
}

namespace {

// The path of `target` from `root` ("" for root itself); none when it is not under root.
std::optional<std::string> PathUnder(const engine::GameObject& root, const engine::GameObject* target) {
  // Built from the target upwards, each parent put in front: Label under Row under root gives
  // "Label", then "Row/Label". The root's own name is left out, as Transform::Find starts below
  // it.
  std::string path;
  for (const engine::Transform* t = target ? &target->transform() : nullptr; t; t = t->parent()) {
    if (&t->gameObject() == &root) return path;
    path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
  }
  return std::nullopt;
}

}  // namespace

ItemList::ItemList(const ItemList& o)
    : Component(o), content(o.content), template_(o.template_), time(o.time) {
  // Only the paths are taken here; Rebind turns them into nodes at the next SetContent. Rows,
  // callback and running fill are not copied, so a copy starts empty. A node outside the
  // original's object gets no path and stays shared with the original.
  contentPath_ = PathUnder(o.gameObject(), o.content.Get());
  templatePath_ = PathUnder(o.gameObject(), o.template_.Get());
}

void ItemList::Rebind() {
  auto find = [this](const std::string& path) -> engine::GameObject* {
    if (path.empty()) return &gameObject();
    engine::Transform* t = transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  };
  if (contentPath_) content = find(*contentPath_);
  if (templatePath_) template_ = find(*templatePath_);
  // The search runs once per copy; a content or template assigned later is not overwritten.
  contentPath_.reset();
  templatePath_.reset();
}

void ItemList::SetContent(int count, RenderAction render, bool isForceRebuild) {
  fill_.Stop();
  Rebind();
  renderAction = std::move(render);
  engine::GameObject* c = content.Get();
  engine::GameObject* t = template_.Get();
  if (!c || !t) {
    engine::Log::Error("ItemList {}: no content or template", name());
    return;
  }
  t->SetActive(false);
  SceneExtend::TryCreateItems(*c, *t, itemList, count);
  if (isForceRebuild && c->GetComponent<engine::ui::RectTransform>()) engine::ui::UISystem::Layout();
  if (time > 0.0f && count > 0) {
    // The rows are still hidden here; the sequence shows them one by one.
    fill_ = StartSequence(StagedFill(engine::Ref<ItemList>(this), count));
    return;
  }
  for (int i = 0; i < count && i < int(itemList.size()); ++i) {
    engine::GameObject* row = itemList[size_t(i)].Get();
    if (!row) continue;
    row->SetActive(true);
    if (renderAction) renderAction(i, row);
  }
}

engine::Sequence ItemList::StagedFill(engine::Ref<ItemList> self, int count) {
  for (int i = 0; i < count; ++i) {
    // The list is looked up again after each wait and each render, since either may see it
    // destroyed.
    ItemList* list = self.Get();
    if (!list || i >= int(list->itemList.size())) co_return;
    if (engine::GameObject* row = list->itemList[size_t(i)].Get()) {
      row->SetActive(true);
      // A copy: the callback may start another fill, which replaces renderAction.
      RenderAction render = list->renderAction;
      if (render) render(i, row);
    }
    // Waits lie only between rows: 3 rows at 0.1 seconds take two waits, none after the last.
    if (i + 1 < count) {
      list = self.Get();
      if (!list) co_return;
      co_await engine::WaitSeconds{list->time};
    }
  }
}

void ItemList::Clear() {
  fill_.Stop();
  for (auto& r : itemList)
    if (engine::GameObject* go = r.Get()) go->SetActive(false);
}

engine::GameObject* ItemList::GetFirst() const { return itemList.empty() ? nullptr : itemList.front().Get(); }
