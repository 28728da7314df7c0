// The page manager on a headless app: layers, hiding, refocusing, closing, one load at a
// time, event removal on destruction and message boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/framework/AssetManager.h"
#include "game/framework/ObjectPool.h"
#include "game/framework/RedManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UISystem.h"

using namespace engine;

namespace {

// UIManager creates the pages itself, so they report through these globals. The fixture resets
// both for each test.
std::vector<std::string> g_log;
int g_removed = 0;

// Writes a line for each callback. The tests compare the whole list, so an extra, missing or
// misplaced callback fails them.
class LoggedPage : public NormalPage {
 public:
  virtual const char* Tag() const = 0;
  void OnOpen() override { g_log.push_back(std::string(Tag()) + ".open"); }
  void OnClose() override { g_log.push_back(std::string(Tag()) + ".close"); }
  void OnFocus() override { g_log.push_back(std::string(Tag()) + ".focus"); }
  // There is no real subscription behind this action; running it just raises the counter, which
  // shows how many times pages had their events removed.
  std::vector<Ostrel::RemoveAction> GetEvents() override {
    return {[] { ++g_removed; }};
  }
  // A real registration, one level below the tag, so a call on "Dialog" reaches "Dialog/dot". The
  // lambda holds its own copy of the tag and never touches the page, so a leftover subscription
  // would show up as a log line after the page is gone.
  std::vector<std::function<void()>> GetRedEvents() override {
    std::string tag = Tag();
    return {Ostrel::RedManager::Regist(tag + "/dot", [tag] { g_log.push_back(tag + ".red"); })};
  }
};

// PageName is the class name as text and must match the string registered in the fixture's
// constructor. The closing semicolon comes from the place of use.
#define LOGGED_PAGE(Class, TagText)                      \
  class Class : public LoggedPage {                      \
   public:                                               \
    static constexpr const char* PageName = #Class;      \
    const char* Tag() const override { return TagText; } \
  }
LOGGED_PAGE(UiTestMainPage, "Main");
LOGGED_PAGE(UiTestEquipPage, "Equip");
LOGGED_PAGE(UiTestShopPage, "Shop");
LOGGED_PAGE(UiTestRenovatePage, "Renovate");
LOGGED_PAGE(UiTestMapPage, "Map");
LOGGED_PAGE(UiTestDialog, "Dialog");
#undef LOGGED_PAGE

// Derives from OpenArgPage and not LoggedPage, so being closed or refocused leaves no line in the
// log. The argument is logged times ten as a whole number: 2.5 gives 25.
class UiTestArgPage : public OpenArgPage<float> {
 public:
  static constexpr const char* PageName = "UiTestArgPage";
  void OnOpen(float arg) override { g_log.push_back("Arg.open " + std::to_string(int(arg * 10))); }
};

class PageTest : public ::testing::Test {
 protected:
  // The app is built before this body runs, so the registrations and resets happen with a live
  // engine.
  PageTest() : app_(Options()) {
    RegisterComponentType<UiTestMainPage>("UiTestMainPage");
    RegisterComponentType<UiTestEquipPage>("UiTestEquipPage");
    RegisterComponentType<UiTestShopPage>("UiTestShopPage");
    RegisterComponentType<UiTestRenovatePage>("UiTestRenovatePage");
    RegisterComponentType<UiTestMapPage>("UiTestMapPage");
    RegisterComponentType<UiTestDialog>("UiTestDialog");
    RegisterComponentType<UiTestArgPage>("UiTestArgPage");
    UIManager::Reset();
    // Nothing cached from an earlier test: the first load of each page waits a frame.
    Ostrel::ObjectPool::Clear();
    Ostrel::AssetManager::UnloadAllAsset(true);
    g_log.clear();
    g_removed = 0;
  }
  // Members are destroyed after this body, so the pages are closed while the app still exists.
  ~PageTest() override {
    UIManager::CloseAllPage();
    UIManager::Reset();
    Prefs::Unload();
    Paths::Reset();
  }
  static AppOptions Options() {
    AppOptions o;
    o.backend = Backend::Headless;
    // The process id keeps test processes running side by side out of each other's data.
    o.dataDir =
        (std::filesystem::temp_directory_path() / ("diner-ui-pages-" + std::to_string(::getpid()))).string();
    return o;
  }
  // The limit makes a load that never finishes fail the test instead of hanging it.
  void Wait() {
    ASSERT_TRUE(app_.StepUntil([] { return !UIManager::isLoad; }, 100));
  }
  // Gives null for an index past the end, a dead reference or a page of another type, so one null
  // check in the test covers all three.
  template <class T>
  static T* Page(const std::vector<Ref<BasePage>>& list, size_t i) {
    return i < list.size() ? dynamic_cast<T*>(list[i].Get()) : nullptr;
  }

  App app_;
};

TEST_F(PageTest, ClosingAFullScreenRefocusesWhatItCovered) {
  UIManager::SetConstPageAsync<UiTestMainPage>();
  Wait();
  UIManager::OpenPageAsync<UiTestEquipPage>();
  Wait();
  auto* equip = Page<UiTestEquipPage>(UIManager::activePages, 0);
  ASSERT_NE(equip, nullptr);
  EXPECT_EQ(equip->transform().parent()->gameObject().name(), "Layer_2");
  g_log.clear();
  UIManager::OpenPageAsync<UiTestShopPage>();
  // Checked before waiting: the covered page is hidden when the request is made, not when the new
  // page arrives.
  EXPECT_FALSE(equip->gameObject().activeSelf());
  Wait();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Equip.close", "Shop.open"}));
  EXPECT_TRUE(UIManager::CheckPageIsOpen<UiTestEquipPage>()) << "the first active page counts";
  EXPECT_FALSE(UIManager::CheckPageIsOpen<UiTestShopPage>());

  g_log.clear();
  UIManager::CloseCurPage();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Shop.close", "Equip.focus"}));
  EXPECT_TRUE(equip->gameObject().activeSelf());
  // Equip also got OnClose when it was covered, but it was not destroyed, so its removal action
  // has not run. Only Shop's has.
  EXPECT_EQ(g_removed, 1) << "the closed page's subscriptions are removed";

  g_log.clear();
  UIManager::CloseCurPage();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Equip.close", "Main.focus"}));
  g_log.clear();
  UIManager::CloseCurPage();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Main.focus"}))
      << "nothing to close: the constant pages are refocused";
}

TEST_F(PageTest, OpeningHidesTheFirstActivePageAndWithAnArgumentTheLast) {
  UIManager::OpenPageAsync<UiTestRenovatePage>();
  Wait();
  UIManager::OpenTipPageAsync<UiTestDialog>();  // hides nothing
  Wait();
  UIManager::OpenPageAsync<UiTestMapPage>();
  Wait();
  auto* renovate = Page<UiTestRenovatePage>(UIManager::activePages, 0);
  auto* map = Page<UiTestMapPage>(UIManager::activePages, 1);
  ASSERT_TRUE(renovate && map);
  EXPECT_TRUE(map->gameObject().activeSelf());
  EXPECT_FALSE(UIManager::CheckPageIsOpen<UiTestDialog>()) << "a dialog is not an active page";

  g_log.clear();
  // Active pages are now Renovate and Map. Opening without an argument hides the one at index 0,
  // so Map stays visible although it was opened last.
  UIManager::OpenPageAsync<UiTestShopPage>();
  Wait();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Renovate.close", "Shop.open"}));
  EXPECT_TRUE(map->gameObject().activeSelf());

  g_log.clear();
  // Opening with an argument hides the last active page instead, here Shop at index 2; the new
  // page follows it at index 3.
  UIManager::OpenPageAsync<UiTestArgPage>(2.5f);
  Wait();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Shop.close", "Arg.open 25"}));

  // The dialog closes first, refocusing the topmost active page (which logs nothing);
  // closing that one uncovers the hidden Shop page, active again.
  auto* shop = Page<UiTestShopPage>(UIManager::activePages, 2);
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(shop->gameObject().activeSelf());
  g_log.clear();
  UIManager::CloseCurPage();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Dialog.close"}));
  UIManager::CloseCurPage();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Dialog.close", "Shop.focus"}));
  EXPECT_TRUE(shop->gameObject().activeSelf());
  // Renovate, Map and Shop remain. The dialog never counted among them, so closing it did not
  // shorten the list.
  EXPECT_EQ(UIManager::activePages.size(), 3u);
}

TEST_F(PageTest, OneLoadAtATimeAndDestructionClearsSubscriptions) {
  LogCapture log;
  UIManager::SetTopPageAsync<UiTestDialog>();
  // Sent while the top page is still loading. The request is refused with an error and not queued,
  // so waiting does not bring the page later.
  UIManager::OpenPageAsync<UiTestShopPage>();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "正在加载其他界面"));
  Wait();
  EXPECT_TRUE(UIManager::activePages.empty()) << "the dropped request made nothing";
  ASSERT_TRUE(UIManager::topPage);
  EXPECT_EQ(UIManager::topPage->transform().parent()->gameObject().name(), "Layer_3");

  g_log.clear();
  Ostrel::RedManager::Call("Dialog");
  EXPECT_EQ(g_log, (std::vector<std::string>{"Dialog.red"}));
  BasePage* top = UIManager::topPage.Get();
  int clicks = 0;
  top->SetButtonAction(top->GetChild(&top->gameObject(), "btnClose"), [&] { ++clicks; });
  auto* button = top->GetChild(&top->gameObject(), "btnClose")->GetComponent<ui::Button>();
  button->onClick.Invoke();
  EXPECT_EQ(clicks, 1);
  // A missing child gives null and an error in the log, so callers have to check the result.
  EXPECT_EQ(top->GetChild(&top->gameObject(), "btnNothing"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "找不到子节点:btnNothing"));

  // The constant page replaces everything, the top page included, without OnClose.
  g_log.clear();
  UIManager::SetConstPageAsync<UiTestMainPage>();
  EXPECT_FALSE(UIManager::topPage);
  EXPECT_EQ(g_removed, 1);
  // The click listener is already gone when the call returns, before any frame has been stepped
  // for the new page to load.
  EXPECT_EQ(button->onClick.listenerCount(), 0);
  Ostrel::RedManager::Call("Dialog");
  EXPECT_TRUE(g_log.empty()) << "no close, and the red-dot subscription is gone";
  Wait();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Main.open"}));
}

TEST_F(PageTest, MessageBoxesReplaceEachOther) {
  // The box can be read straight after the call, without stepping the app.
  UIManager::CommonTip("金币不足", 1.0f);
  GameObject* first = UIManager::lastCommonTip.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform().Find("txtValue")->gameObject().GetComponent<ui::Text>()->text, "金币不足");
  UIManager::CommonTip("second", 1.0f);
  GameObject* second = UIManager::lastCommonTip.Get();
  ASSERT_NE(second, first);
  EXPECT_FALSE(first->activeSelf()) << "the first box is hidden at once";
  EXPECT_TRUE(second->activeSelf());
  // The extra 0.2 s takes the clock safely past the box's one second.
  app_.StepSeconds(1.2);
  EXPECT_FALSE(second->activeSelf()) << "back in the pool after its time";
}

}  // namespace
