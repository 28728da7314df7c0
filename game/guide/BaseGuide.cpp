#include "game/guide/BaseGuide.h"

#include <algorithm>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/guide/GuideManagerMono.h"
#include "game/util/CoordinateTools.h"

namespace eui = engine::ui;

namespace {

// The arrow's tip (its pivot) at `anchored`, canvas units from its parent's bottom-left
// corner: every arrow's parent covers the screen.
void SetTip(engine::GameObject& arrow, engine::Vec2 anchored) {
  if (auto* rt = arrow.GetComponent<eui::RectTransform>()) rt->anchoredPosition = anchored;
  if (!arrow.activeSelf()) arrow.SetActive(true);
}

}  // namespace

engine::GameObject* BaseGuide::uiArrow() const { return manager ? manager->GetArrow() : nullptr; }

engine::GameObject* BaseGuide::InstanceArrow() const { return manager ? manager->InstanceArrow() : nullptr; }

void BaseGuide::PointAt(engine::GameObject* arrow, std::function<engine::GameObject*()> find, float up) {
  if (!arrow) return;
  arrow->SetActive(true);
  arrow->transform().SetAsLastSibling();
  Pointing p;
  p.arrow = arrow->Self();
  p.find = std::move(find);
  p.up = up;
  pointing_.push_back(std::move(p));
  Follow();
}

void BaseGuide::PointAtWorld(engine::GameObject* arrow, std::function<std::optional<engine::Vec3>()> where) {
  if (!arrow) return;
  arrow->SetActive(true);
  arrow->transform().SetAsLastSibling();
  Pointing p;
  p.arrow = arrow->Self();
  p.where = std::move(where);
  pointing_.push_back(std::move(p));
  Follow();
}

void BaseGuide::Update() { Follow(); }

void BaseGuide::Follow() {
  for (Pointing& p : pointing_) {
    engine::GameObject* arrow = p.arrow.Get();
    if (!arrow) continue;
    if (p.find) {
      engine::GameObject* node = p.find();
      if (!node || !node->activeInHierarchy()) {
        if (arrow->activeSelf()) arrow->SetActive(false);
        continue;
      }
      // A node seen for the first time is laid out now (a headless run draws no frame
      // that would); afterwards each drawn frame's layout keeps its rectangle current.
      if (p.lastNode.Get() != node) {
        eui::UISystem::Layout();
        p.lastNode = node->Self();
      }
      // guidepages::ScreenRect, ScaleOf and ToCanvas, with one screen size and the canvases
      // kept.
      const engine::Vec2 screen = eui::UISystem::ScreenSize();
      const eui::Canvas* nodeCanvas = p.nodeCanvas.Of(*node);
      const engine::Rect r = eui::UISystem::ScreenRect(*node, nodeCanvas, screen);
      const float k = eui::UISystem::ScaleOf(nodeCanvas, screen);
      // The tip stays on its target however small the target is drawn.
      const float lift = std::min(p.up * k, r.height * 0.4f);
      const engine::Vec2 tip{r.center().x, r.center().y - lift};
      const float ka = eui::UISystem::ScaleOf(p.arrowCanvas.Of(*arrow), screen);
      SetTip(*arrow, ka > 0.0f ? engine::Vec2{tip.x / ka, (screen.y - tip.y) / ka} : engine::Vec2{});
    } else if (p.where) {
      const std::optional<engine::Vec3> w = p.where();
      const engine::Camera* cam = engine::Camera::main();
      if (!w || !cam) {
        if (arrow->activeSelf()) arrow->SetActive(false);
        continue;
      }
      const engine::Vec2 s = CoordinateTools::WorldToScreenPoint(cam, *w);
      const float k = eui::UISystem::ScaleOf(p.arrowCanvas.Of(*arrow), eui::UISystem::ScreenSize());
      if (k > 0.0f) SetTip(*arrow, {s.x / k, s.y / k});
    }
  }
}

std::optional<engine::Vec2> BaseGuide::ArrowTip() const {
  for (const Pointing& p : pointing_) {
    const engine::GameObject* arrow = p.arrow.Get();
    if (!arrow || !arrow->activeInHierarchy()) continue;
    const auto* rt = arrow->GetComponent<eui::RectTransform>();
    const float k = eui::UISystem::ScaleOf(*arrow);
    if (!rt || k <= 0.0f) continue;
    const float h = eui::UISystem::ScreenSize().y;
    return engine::Vec2{rt->anchoredPosition.x * k, h - rt->anchoredPosition.y * k};
  }
  return std::nullopt;
}
