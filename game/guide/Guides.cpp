#include "game/guide/Guides.h"

#include <functional>
#include <map>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameData.h"
#include "game/framework/ObjectPool.h"
#include "game/guide/GuideManagerMono.h"
#include "game/guide/GuidePages.h"
#include "game/guide/HoleMask.h"
#include "game/screens/MainPage.h"
#include "game/services/GuideManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/staff/WaiterMono.h"
#include "game/ui/UIManager.h"

namespace gp = guidepages;
namespace eui = engine::ui;

namespace {

constexpr float kMaskMargin = 16.0f;  // canvas units of the hole around the masked button
constexpr float kMaskCorner = 36.0f;

void Hide(engine::GameObject* go) {
  if (go) go->SetActive(false);
}

// A node of the main screen, found again each time it is asked for.
std::function<engine::GameObject*()> MainNode(std::string path) {
  return [path] { return gp::Node(gp::Main(), path); };
}
std::function<engine::GameObject*()> PageNode(std::string page, std::string path) {
  return [page, path] { return gp::Node(gp::Page(page), path); };
}

// Logs a missing target once, as a layout error, when the guide opens.
void CheckTarget(BasePage* page, const char* path) {
  if (page) gp::Node(page, path, true);
}

void ShowMainNode(const char* path) {
  if (engine::GameObject* go = gp::Node(gp::Main(), path, true)) go->SetActive(true);
}

// Opens `mask` over the main screen's button at `target`, its one button doing `onClick`
// (its listeners replaced), and keeps the hole over the button.
void MaskOver(engine::GameObject* mask, const char* target, std::function<void()> onClick) {
  if (!mask) return;
  mask->SetActive(true);
  mask->transform().SetAsLastSibling();
  if (engine::Transform* b = mask->transform().Find("btn"))
    if (auto* button = b->gameObject().GetComponent<eui::Button>()) {
      button->onClick.RemoveAllListeners();
      button->onClick.AddListener(std::move(onClick));
    }
  engine::GameObject* node = gp::Node(gp::Main(), target);
  auto* hole = mask->GetComponent<HoleMask>();
  if (!node || !hole) return;
  eui::UISystem::Layout();
  const gp::Hole h = gp::HoleOver(*node, *mask, kMaskMargin);
  hole->SetRect(h.center, h.size, kMaskCorner);
  if (engine::Transform* b = mask->transform().Find("btn"))
    if (auto* rt = b->gameObject().GetComponent<eui::RectTransform>()) {
      rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
      rt->anchoredPosition = h.center;
      rt->sizeDelta = h.size;
    }
}

// Keeps an open mask's hole and button over the button at `target`.
void FollowMask(engine::GameObject* mask, const char* target) {
  if (!mask || !mask->activeInHierarchy()) return;
  engine::GameObject* node = gp::Node(gp::Main(), target);
  auto* hole = mask->GetComponent<HoleMask>();
  if (!node || !hole) return;
  const gp::Hole h = gp::HoleOver(*node, *mask, kMaskMargin);
  const MaskVector& o = hole->material.origin;
  if (o.x == h.center.x && o.y == h.center.y && o.z == h.size.x && o.w == h.size.y) return;
  hole->SetRect(h.center, h.size, kMaskCorner);
  if (engine::Transform* b = mask->transform().Find("btn"))
    if (auto* rt = b->gameObject().GetComponent<eui::RectTransform>()) {
      rt->anchoredPosition = h.center;
      rt->sizeDelta = h.size;
    }
}

std::optional<engine::Vec3> Above(const engine::GameObject* go, float up) {
  if (!go) return std::nullopt;
  return go->transform().position() + engine::Vec3{0.0f, up, 0.0f};
}

// The first card box shown over a production slot.
engine::GameObject* FirstCardBox() {
  const BuildManager* bm = BuildManager::I();
  if (!bm) return nullptr;
  for (const auto& s : bm->buildMonos)
    if (const BuildMono* b = s.Get())
      for (const auto& slot : b->productionMonos)
        if (const ProductionMono* p = slot.Get())
          if (engine::GameObject* box = p->PreOpenObject(); box && box->activeInHierarchy()) return box;
  return nullptr;
}

}  // namespace

// ---- Guide01: the first station, after a waiter has taken the first order

void Guide01::OnOpen() {
  PointAtWorld(uiArrow(), [] {
    const BuildManager* bm = BuildManager::I();
    const BuildMono* first = bm ? bm->GetFirstBuild() : nullptr;
    return first ? Above(&first->gameObject(), 0.5f) : std::nullopt;
  });
}
void Guide01::Close() { Hide(uiArrow()); }

// ---- Guide02: the unlock panel's button

void Guide02::OnOpen() {
  CheckTarget(gp::Main(), "unlockInfo/content/btnUnlock");
  PointAt(uiArrow(), MainNode("unlockInfo/content/btnUnlock"));
}
void Guide02::Close() { Hide(uiArrow()); }

// ---- Guide03: a production slot's card box

void Guide03::OnOpen() {
  PointAtWorld(uiArrow(), [] { return Above(FirstCardBox(), 0.5f); });
}
void Guide03::Close() { Hide(uiArrow()); }

// ---- Guide1: the level-up button, the rest of the screen masked

void Guide1::OnOpen() {
  ShowMainNode("down/btnLevelUp");
  GuideManagerMono* m = manager;
  MaskOver(m->OpenMask(), "down/btnLevelUp", [] {
    GuideManager::CloseCurGuide();
    if (GuideManagerMono* g = GuideManagerMono::I()) {
      g->CloseMask();
      Hide(g->GetArrow());
    }
    UIManager::OpenPageAsync("UpgradePage");
  });
  CheckTarget(gp::Main(), "guidePoint/levelPoint");
  PointAt(uiArrow(), MainNode("guidePoint/levelPoint"));
}
void Guide1::Update() {
  BaseGuide::Update();
  FollowMask(manager->upMask.Get(), "down/btnLevelUp");
}

// ---- Guide2: the first upgrade's buy button

namespace {

engine::GameObject* FirstBuyButton() {
  engine::GameObject* list = gp::Node(gp::Page("UpgradePage"), "content/list");
  if (!list) return nullptr;
  // The rows sit in the scrolled content under the list's viewport.
  engine::Transform* rows = list->transform().Find("Content");
  if (!rows) rows = &list->transform();
  for (engine::Transform* row : rows->children()) {
    if (!row->gameObject().activeSelf()) continue;  // the row template
    if (engine::Transform* buy = row->Find("btnBuy")) return &buy->gameObject();
  }
  return nullptr;
}

}  // namespace

void Guide2::OnOpen() {
  CheckTarget(gp::Page("UpgradePage"), "content/list");
  // An arrow of its own on the guide canvas, drawn above the list and never clipped by it.
  engine::GameObject* a = InstanceArrow();
  if (a) own = a->Self();
  PointAt(a, &FirstBuyButton);
}
void Guide2::Close() {
  if (engine::GameObject* a = own.Get()) engine::GameObject::Destroy(a);
}

// ---- Guide3: a closed staff member

void Guide3::OnOpen() {
  MainPage* main = gp::Main();
  engine::GameObject* a = InstanceArrow();
  if (!a) return;
  own = a->Self();
  // Under the main screen, first: its panels draw over it.
  if (main) {
    a->transform().SetParent(&main->transform(), false);
    a->transform().SetAsFirstSibling();
  }
  const engine::Ref<WaiterMono> staff = manager->receptionMono;
  PointAtWorld(a, [staff] {
    const WaiterMono* w = staff.Get();
    return w ? Above(&w->gameObject(), 1.0f) : std::nullopt;
  });
  a->transform().SetAsFirstSibling();
}
void Guide3::Close() {
  if (engine::GameObject* a = own.Get()) Ostrel::ObjectPool::Release(a, 0.0f);
}

// ---- Guide4 and Guide5: the renovation button

void Guide4::OnOpen() {
  ShowMainNode("down/btnBuild");
  CheckTarget(gp::Main(), "guidePoint/buildPoint");
  PointAt(uiArrow(), MainNode("guidePoint/buildPoint"));
}
void Guide4::Close() { Hide(uiArrow()); }

// ---- Guide6: the renovation page's move button

void Guide6::OnOpen() {
  CheckTarget(gp::Page("RenovatePage"), "content/btnUpgrade");
  PointAt(uiArrow(), PageNode("RenovatePage", "content/btnUpgrade"));
}
void Guide6::Close() { Hide(uiArrow()); }

// ---- Guide7: the box button

void Guide7::OnOpen() {
  CheckTarget(gp::Main(), "box/btnBox");
  PointAt(uiArrow(), MainNode("box/btnBox"));
}
void Guide7::Close() { Hide(uiArrow()); }

// ---- Guide81: the equipment button, the rest of the screen masked

void Guide81::OnOpen() {
  ShowMainNode("down/btnEquip");
  MaskOver(manager->equip_mask.Get(), "down/btnEquip", [] {
    if (GuideManagerMono* g = GuideManagerMono::I()) Hide(g->equip_mask.Get());
    GuideManager::CloseCurGuide();
    UIManager::OpenPageAsync("EquipPage");
    if (GuideManagerMono* g = GuideManagerMono::I()) Hide(g->GetArrow());
  });
  CheckTarget(gp::Main(), "guidePoint/equipPoint");
  PointAt(uiArrow(), MainNode("guidePoint/equipPoint"));
}
void Guide81::Close() {
  Hide(uiArrow());
  if (manager) Hide(manager->equip_mask.Get());
}
void Guide81::Update() {
  BaseGuide::Update();
  FollowMask(manager->equip_mask.Get(), "down/btnEquip");
}

// ---- Guide82 and Guide83: the equipment list and the item page, a frame after they open

void Guide82::OnOpen() {
  const int64_t opened = engine::Time::frameCount();
  PointAt(
      uiArrow(),
      [opened]() -> engine::GameObject* {
        // The list fills its rows in the frame the page opens.
        if (engine::Time::frameCount() <= opened) return nullptr;
        // The rows follow the list's inactive template.
        engine::GameObject* content = gp::Node(gp::Page("EquipPage"), "Panel/EquipList");
        if (!content) return nullptr;
        const std::vector<engine::Transform*> rows = content->transform().children();
        if (rows.size() > 1) return &rows[1]->gameObject();
        // Nothing of the open tab's kind is owned (the box gave another kind): the tab of
        // the first kind that is, so the list has an item to point at once it is tapped.
        // The tabs stand in the order of the kinds' values.
        engine::GameObject* group = gp::Node(gp::Page("EquipPage"), "ToggleGroup");
        if (!group) return nullptr;
        int tab = 0;
        for (engine::Transform* c : group->transform().children()) {
          if (!c->gameObject().GetComponent<engine::ui::Toggle>()) continue;
          if (tab <= int(EquipmentType::HAND) &&
              !GameData::GetOwnedEquipmentWithSequence(EquipmentType(tab)).empty())
            return &c->gameObject();
          ++tab;
        }
        return nullptr;
      },
      100.0f);
}
void Guide82::Close() { Hide(uiArrow()); }

void Guide83::OnOpen() {
  const int64_t opened = engine::Time::frameCount();
  PointAt(
      uiArrow(),
      [opened]() -> engine::GameObject* {
        if (engine::Time::frameCount() <= opened) return nullptr;
        return gp::Node(gp::Page("EquipInfoPage"), "Bottom/WearBtn");
      },
      1.0f);
}
void Guide83::Close() { Hide(uiArrow()); }

// ---- the factory

std::unique_ptr<BaseGuide> MakeGuide(std::string_view name) {
  using Make = std::unique_ptr<BaseGuide> (*)();
  static const std::map<std::string_view, Make> makers = {
      {"Guide01", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide01>(); }},
      {"Guide02", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide02>(); }},
      {"Guide03", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide03>(); }},
      {"Guide1", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide1>(); }},
      {"Guide2", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide2>(); }},
      {"Guide3", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide3>(); }},
      {"Guide4", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide4>(); }},
      {"Guide5", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide5>(); }},
      {"Guide6", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide6>(); }},
      {"Guide7", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide7>(); }},
      {"Guide81", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide81>(); }},
      {"Guide82", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide82>(); }},
      {"Guide83", []() -> std::unique_ptr<BaseGuide> { return std::make_unique<Guide83>(); }},
  };
  auto it = makers.find(name);
  return it == makers.end() ? nullptr : it->second();
}
