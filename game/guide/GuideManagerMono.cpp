#include "game/guide/GuideManagerMono.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/SceneBuilder.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/ObjectPool.h"
#include "game/guide/BaseGuide.h"
#include "game/guide/GuideArrow.h"
#include "game/guide/GuidePages.h"
#include "game/guide/Guides.h"
#include "game/guide/HoleMask.h"
#include "game/guide/MyGuideMask.h"
#include "game/screens/GameApp.h"
#include "game/screens/MainPage.h"
#include "game/services/GuideManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/staff/WaiterMono.h"
#include "game/ui/UIManager.h"
#include "game/util/Timer.h"

namespace {

// A field missing from the JSON gives an empty reference; the users of these nodes test for null.
engine::ObjectRef NodeField(const nlohmann::json& fields, const char* name) {
  auto it = fields.find(name);
  return it == fields.end() ? engine::ObjectRef() : engine::SceneBuilder::NodeRef(*it);
}

bool MainPageOpen() {
  for (const auto& p : UIManager::constPages)
    if (engine::ComponentCast<MainPage>(p.Get())) return true;
  return false;
}

// The spotlight needs the main screen and the top bar under it: opened one after the other,
// as the page manager loads one page at a time.
void EnsureMainScreens() {
  GameApp* app = GameApp::I();
  if (!app) return;
  const GameApp::Hooks& hooks = app->hooks;
  auto openTop = [] {
    // Looked up again, as is topPage, because this may run after the wait, when the app may be
    // gone or the top bar already open.
    GameApp* a = GameApp::I();
    if (a && !UIManager::topPage && a->hooks.setTopPage) a->hooks.setTopPage();
  };
  if (!MainPageOpen() && hooks.setConstPage) {
    hooks.setConstPage();
    Timer::Wait(UIManager::WaitPageLoadComplete(), openTop);
    return;
  }
  // While a page is loading the top bar is not requested at all, so a later call has to do it.
  if (!UIManager::isLoad) openTop();
}

}  // namespace

void GuideManagerMono::Install() {
  engine::ui::RegisterUIComponents();
  engine::RegisterComponentType<GuideManagerMono>("GuideManagerMono");
  HoleMask::Register();
  MyGuideMask::Register();
  GuideArrow::Register();
  GuideManager::Backend b;
  b.openGuide = [](std::string_view name) {
    if (GuideManagerMono* m = Get()) m->OpenGuide(name);
  };
  b.closeCurGuide = [] {
    if (GuideManagerMono* m = I()) m->CloseCurGuide();
  };
  b.curGuideName = []() -> std::string_view {
    GuideManagerMono* m = I();
    // The view points into the guide's own string and is valid only until that guide is closed.
    return m && m->curGuide ? std::string_view(m->curGuide->name) : std::string_view{};
  };
  b.setGuideMask = [](engine::Vec2 pos, engine::Vec2 size, std::function<void()> action, bool isRaid) {
    GuideManagerMono* m = Get();
    if (MyGuideMask* mask = m ? m->Spotlight() : nullptr)
      mask->SetGuideData(pos, size, std::move(action), isRaid);
  };
  b.closeGuideMask = [] {
    GuideManagerMono* m = I();
    if (MyGuideMask* mask = m ? m->Spotlight() : nullptr) mask->CloseGuide();
  };
  b.isGuideMaskShown = [] {
    GuideManagerMono* m = I();
    MyGuideMask* mask = m ? m->Spotlight() : nullptr;
    return mask && mask->IsShown();
  };
  b.guideCanvasSize = [] {
    GuideManagerMono* m = Get();
    return m ? m->CanvasSize() : engine::Vec2{};
  };
  b.ensureMainScreens = &EnsureMainScreens;
  GuideManager::Install(std::move(b));
}

GuideManagerMono* GuideManagerMono::Get() {
  if (GuideManagerMono* m = I()) return m;
  engine::GameObject* go = Ostrel::AssetManager::GetAssetLoader(PrefabKey).Instantiate(nullptr);
  GuideManagerMono* m = go ? go->GetComponent<GuideManagerMono>() : nullptr;
  if (!m) {
    engine::Log::Error("GuideManager: {} has no GuideManagerMono on its root", PrefabKey);
    // The object is of no use without the component, and every further call would leave one more
    // in the scene.
    if (go) engine::GameObject::Destroy(go);
    return nullptr;
  }
  engine::GameObject::DontDestroyOnLoad(go);
  return m;
}

void GuideManagerMono::ReadFields(const nlohmann::json& fields) {
  upMask = NodeField(fields, "upMask");
  arrow = NodeField(fields, "arrow");
  canvas = NodeField(fields, "canvas");
  equip_mask = NodeField(fields, "equip_mask");
  guideMask = NodeField(fields, "guideMask");
}

void GuideManagerMono::Awake() {
  // Without a "canvas" field the manager's own object stands in, so CanvasSize still has a scale
  // to read.
  if (!canvas) canvas = gameObject().Self();
  SetShown(upMask.Get(), false);
  SetShown(arrow.Get(), false);
  SetShown(equip_mask.Get(), false);
  RegisterConditions();
}

const std::vector<std::string>& GuideManagerMono::GuideNames() {
  static const std::vector<std::string> names = {"Guide01", "Guide02", "Guide03", "Guide1", "Guide2",
                                                 "Guide3",  "Guide4",  "Guide5",  "Guide6", "Guide7",
                                                 "Guide81", "Guide82", "Guide83"};
  return names;
}

void GuideManagerMono::RegisterConditions() {
  // The code is captured by value and the progress read at each request, so a guide stops opening
  // as soon as its code is complete. Guides may share a code: completing 2 shuts out both Guide1
  // and Guide2.
  auto notDone = [](int code) { return [code] { return !GameData::IsCompleteGuide(code); }; };
  guide2Conditions["Guide01"] = notDone(1);
  guide2Conditions["Guide02"] = notDone(1);
  guide2Conditions["Guide03"] = notDone(6);
  guide2Conditions["Guide1"] = notDone(2);
  guide2Conditions["Guide2"] = notDone(2);
  // This condition has a side effect: it stores the staff member that Guide3::OnOpen copies from
  // receptionMono, so it must run just before the guide opens. Once code 3 is complete it returns
  // early and leaves the reference as it was.
  guide2Conditions["Guide3"] = [this] {
    if (GameData::IsCompleteGuide(3)) return false;
    NPCManager* staff = NPCManager::I();
    WaiterMono* closed = staff ? staff->GetWaitOpenReceptionMono() : nullptr;
    receptionMono = engine::Ref<WaiterMono>(closed);
    return closed != nullptr;
  };
  guide2Conditions["Guide4"] = [] {
    const BuildManager* bm = BuildManager::I();
    // Level 15 is the first that passes.
    return GameData::IsCompleteGuide(3) && !GameData::IsCompleteGuide(4) && bm && bm->GetFirstBuildLv() > 14;
  };
  guide2Conditions["Guide5"] = [] {
    const BuildManager* bm = BuildManager::I();
    const LevelConfig* level = ConfigManager::TryGetLevelConfig(GameData::level());
    // Not while the renovation page is up: its own hint takes over there.
    return GameData::IsCompleteGuide(3) && !GameData::IsCompleteGuide(5) && bm && bm->IsMeetUpCondition() &&
           level && GameData::gold() >= level->Cost && !guidepages::Page("RenovatePage");
  };
  // Shares code 5 with Guide5 but tests neither gold nor the page; the guide hides its arrow while
  // RenovatePage is not open.
  guide2Conditions["Guide6"] = [] { return GameData::IsCompleteGuide(3) && !GameData::IsCompleteGuide(5); };
  guide2Conditions["Guide7"] = notDone(7);
  guide2Conditions["Guide81"] = notDone(8);
  guide2Conditions["Guide82"] = notDone(8);
  guide2Conditions["Guide83"] = notDone(8);
}

bool GuideManagerMono::OpenGuide(std::string_view name) {
  // A name without an entry, or with an empty function, passes. The condition runs before the test
  // for a showing guide, so its side effects happen even when the request is then dropped.
  if (auto it = guide2Conditions.find(name); it != guide2Conditions.end() && it->second && !it->second())
    return false;
  if (curGuide) return false;
  std::unique_ptr<BaseGuide> guide = MakeGuide(name);
  if (!guide) {
    engine::Log::Error("没有这个引导:{0}", name);
    return false;
  }
  guide->name = std::string(name);
  // Needed before OnOpen, where the guides reach the arrow and masks through it.
  guide->manager = this;
  // Held before OnOpen runs, so an OpenGuide made from inside it is refused instead of replacing
  // this guide.
  curGuide = std::move(guide);
  engine::Log::Info("打开引导:{0}", name);
  curGuide->OnOpen();
  return true;
}

void GuideManagerMono::CloseCurGuide() {
  if (!curGuide) return;
  // Out first: a Close that asks for another guide finds none showing.
  std::unique_ptr<BaseGuide> guide = std::move(curGuide);
  engine::Log::Info("关闭引导:{0}", guide->name);
  // The guide is destroyed when this function returns, after its Close has run.
  guide->Close();
}

void GuideManagerMono::Update() {
  if (curGuide) curGuide->Update();
}

engine::GameObject* GuideManagerMono::OpenMask() {
  engine::GameObject* mask = upMask.Get();
  if (mask) {
    mask->SetActive(true);
    // Moved last to draw over its siblings. Guide1 opens the mask before it calls PointAt, which
    // then moves the arrow last in its turn.
    mask->transform().SetAsLastSibling();
  }
  return mask;
}

void GuideManagerMono::CloseMask() { SetShown(upMask.Get(), false); }

engine::GameObject* GuideManagerMono::InstanceArrow() {
  // Captured by value, so the factory given to the pool does not depend on this manager staying
  // alive.
  const engine::ObjectRef shared = arrow;
  engine::GameObject* copy = Ostrel::ObjectPool::GetObject<engine::GameObject>(
      ArrowPoolKey,
      [shared]() -> engine::GameObject* {
        engine::GameObject* a = shared.Get();
        return a ? engine::GameObject::Instantiate(*a, nullptr) : nullptr;
      },
      &gameObject());
  if (copy) {
    // Awake hid the shared arrow, so a fresh clone can start inactive, and a reused one may come
    // back from Guide3 with another place among its siblings.
    copy->SetActive(true);
    copy->transform().SetAsLastSibling();
  }
  return copy;
}

MyGuideMask* GuideManagerMono::Spotlight() const {
  engine::GameObject* go = guideMask.Get();
  return go ? go->GetComponent<MyGuideMask>() : nullptr;
}

engine::Vec2 GuideManagerMono::CanvasSize() const {
  engine::GameObject* c = canvas.Get();
  const engine::Vec2 screen = engine::ui::UISystem::ScreenSize();
  // A missing canvas counts as scale 1. For a 1080x1920 window at scale 2 the answer is 540x960; a
  // scale of zero or less gives the window size instead of dividing by it.
  const float k = c ? engine::ui::UISystem::ScaleOf(*c) : 1.0f;
  return k > 0.0f ? engine::Vec2{screen.x / k, screen.y / k} : screen;
}
