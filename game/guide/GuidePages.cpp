/*
 * Finds open pages and their nodes afresh on each call, so guides that ask every frame keep up
 * with pages that close and reopen, and converts window pixels to canvas units for arrows and mask
 * holes.
 */
#include "game/guide/GuidePages.h"

#include "engine/ui/UISystem.h"
#include "game/screens/MainPage.h"
#include "game/ui/BasePage.h"
#include "game/ui/UIManager.h"

namespace eui = engine::ui;

namespace guidepages {

MainPage* Main() {
  for (const auto& p : UIManager::constPages)
    if (auto* main = engine::ComponentCast<MainPage>(p.Get())) return main;
  return nullptr;
}

BasePage* Page(std::string_view name) {
  // Tip pages are searched first, so they win when a name is in several lists.
  for (const auto* list : {&UIManager::tipPages, &UIManager::activePages, &UIManager::constPages})
    for (const auto& ref : *list)
      if (BasePage* p = ref.Get(); p && p->gameObject().activeInHierarchy() && p->gameObject().name() == name)
        return p;
  return nullptr;
}

engine::GameObject* Node(BasePage* page, std::string_view path, bool log) {
  if (!page) return nullptr;
  if (log) return page->GetChild(&page->gameObject(), path);
  engine::Transform* t = page->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

engine::Rect ScreenRect(const engine::GameObject& node) { return eui::UISystem::ScreenRect(node); }

engine::Vec2 ToCanvas(engine::Vec2 screen, const engine::GameObject& on) {
  const float k = eui::UISystem::ScaleOf(on);
  const float h = eui::UISystem::ScreenSize().y;
  return k > 0.0f ? engine::Vec2{screen.x / k, (h - screen.y) / k} : engine::Vec2{};
}

Hole HoleOver(const engine::GameObject& node, const engine::GameObject& mask, float margin) {
  const engine::Rect r = ScreenRect(node);
  const float k = eui::UISystem::ScaleOf(mask);
  const engine::Vec2 screen = eui::UISystem::ScreenSize();
  if (k <= 0.0f) return {};
  // ToCanvas measures from the bottom-left corner, so half the canvas is taken off. In a 1080x1920
  // window at scale 2, a 200x100 node centred at (540, 1720) becomes (270, 100), then (0, -380);
  // with margin 16 its size is 132x82.
  const engine::Vec2 c = ToCanvas(r.center(), mask);
  return {{c.x - screen.x * 0.5f / k, c.y - screen.y * 0.5f / k},
          {r.width / k + margin * 2.0f, r.height / k + margin * 2.0f}};
}

}  // namespace guidepages
