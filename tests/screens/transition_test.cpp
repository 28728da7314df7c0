// Moving on from a built-out restaurant 1 with the pointer, through the real start-up: the
// renovation page's readiness and price, the level change's loading page (at least its
// time), the new-level page that holds everything until it is confirmed, the new
// restaurant's stations, gold and save; a run killed in the middle; the wrap after the last
// restaurant; a scene key that names nothing ending in the loading page's message and retry.
#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "engine/loop/Time.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/config/LevelConfig.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/GM.h"
#include "game/screens/GameApp.h"
#include "game/screens/LevelLoadPage.h"
#include "game/screens/MapPage.h"
#include "game/screens/NewLevelPage.h"
#include "game/screens/RenovatePage.h"
#include "game/screens/TopPage.h"
#include "game/services/SdkRecorder.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/GameCommon.h"
#include "game/sim/OrderManager.h"
#include "game/sim/PlayerActions.h"
#include "screens/MovingOn.h"

namespace fs = std::filesystem;
using movingtest::FindPage;
using movingtest::NodeOf;
using movingtest::PressNode;

namespace {

class TransitionTest : public StartedGame {
 protected:
  void BeforeStart() override {
    hooks = ShippedHooks(GameOptions{});
    // The tutorial's masks would take the presses these tests make; it has tests of its own.
    hooks.startGuide = nullptr;
    hooks.onSaveLoaded = [this] {
      if (startLevel != 1) PlayerActions::MoveToLevel(startLevel);
    };
  }

  const LevelConfig& Level() const { return *ConfigManager::TryGetLevelConfig(GameData::level()); }
  // Every station at its top level with the player's own operations, then `gold`.
  void BuildOut(const BigDecimal& gold) {
    GameData::SetCurGold(BigDecimal("1" + std::string(40, '0')));
    for (const engine::Ref<BuildMono>& ref : BuildManager::I()->GetBuildMonos()) {
      BuildMono* b = ref.Get();
      PlayerActions::UnlockStation(*b);
      while (PlayerActions::LevelUpStation(*b).done) {
      }
    }
    GameData::SetCurGold(gold);
    app->StepFrame();
  }
  RenovatePage* OpenRenovation() {
    page->OnFocus();
    DINER_REQUIRE(Click("down/btnBuild"), "the renovation button takes the press");
    app->StepUntil([] { return FindPage<RenovatePage>() != nullptr; }, 30);
    RenovatePage* r = FindPage<RenovatePage>();
    DINER_REQUIRE(r, "the renovation page opened");
    return r;
  }
  static bool ShownAt(engine::Component& on, const char* path) { return NodeOf(on, path)->activeSelf(); }
  static std::string TextAt(engine::Component& on, const char* path) {
    return NodeOf(on, path)->GetComponent<engine::ui::Text>()->text;
  }
  // Steps until the new-level page shows; the game time it took.
  double UntilNewLevelPage() {
    const double from = engine::Time::timeAsDouble();
    DINER_REQUIRE(app->StepUntil([] { return FindPage<NewLevelPage>() != nullptr; }, 60 * 20),
                  "the new-level page shows within 20 s");
    return engine::Time::timeAsDouble() - from;
  }
  void Confirm() {
    NewLevelPage* n = FindPage<NewLevelPage>();
    DINER_REQUIRE(n, "the new-level page is open");
    DINER_REQUIRE(PressNode(*NodeOf(*n, "content/btnOpen")), "its start button takes the press");
    DINER_REQUIRE(app->StepUntil([] { return !GameApp::I()->isLoadNextLevel; }, 60 * 10),
                  "the level change ends after the confirmation");
    app->StepFrames(2);
  }
  // The analytics events of this name, in order.
  std::vector<nlohmann::json> Events(const std::string& name) const {
    SdkRecorder::Flush();
    std::ifstream in(dir / SdkRecorder::FileName);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);)
      if (nlohmann::json e = nlohmann::json::parse(line, nullptr, false); e.value("name", "") == name)
        out.push_back(std::move(e));
    return out;
  }
  nlohmann::json Saved() const {
    return nlohmann::json::parse(testsupport::ReadText(dir / "PlayerData.data"), nullptr, false);
  }

  int startLevel = 1;
};

TEST_F(TransitionTest, TheRenovationPageMovesOnOnlyWhenEveryStationIsAtItsTopAndTheGoldReachesTheCost) {
  const BigDecimal cost = Level().Cost;
  // One station below its top level: only the "not ready" button, no price.
  GameData::CompleteGuide(4);
  GameData::SetCurGold(cost);
  RenovatePage* r = OpenRenovation();
  EXPECT_FALSE(ShownAt(*r, "content/btnUpgrade"));
  EXPECT_TRUE(ShownAt(*r, "content/btnUnUpgrade"));
  EXPECT_EQ(TextAt(*r, "content/upTip"),
            fmt::format("Upgrade all stations to level {0} first!", Level().MaxCommodityLevel));
  EXPECT_EQ(TextAt(*r, "content/center/before/txtName"), Level().LevelName);
  EXPECT_EQ(TextAt(*r, "content/center/after/txtName"), Level().NextLevelName);
  EXPECT_TRUE(ShownAt(*r, "content/reward"));
  EXPECT_EQ(TextAt(*r, "content/reward/txtCount"), "X1");
  ASSERT_TRUE(PressNode(*NodeOf(*r, "content/btnClose")));
  app->StepFrame();

  // Built out, one gold short: the price in red and a button that does nothing.
  BuildOut(cost - BigDecimal(1));
  r = OpenRenovation();
  ASSERT_TRUE(ShownAt(*r, "content/btnUpgrade"));
  EXPECT_FALSE(ShownAt(*r, "content/btnUnUpgrade"));
  EXPECT_TRUE(ShownAt(*r, "content/btnUpgrade/bg2"));
  auto* price = NodeOf(*r, "content/btnUpgrade/horgruop/txtGold")->GetComponent<engine::ui::Text>();
  EXPECT_EQ(price->text, BasePage::GetGameGoldText(cost));
  EXPECT_EQ(price->color, engine::Color(1, 0, 0, 1));
  // Gold earned while it is open does not count until it opens again.
  GameData::AddGold(BigDecimal(1));
  ASSERT_TRUE(PressNode(*NodeOf(*r, "content/btnUpgrade")));
  app->StepFrame();
  EXPECT_EQ(GameData::level(), 1);
  EXPECT_FALSE(GameApp::I()->isLoadNextLevel);
  ASSERT_TRUE(PressNode(*NodeOf(*r, "content/btnClose")));
  app->StepFrame();

  // Opened again with the cost in hand: the move, with the box reward and no gold taken
  // before the new level sets its own.
  r = OpenRenovation();
  EXPECT_EQ(price->color, engine::Color(1, 1, 1, 1));
  EXPECT_TRUE(ShownAt(*r, "content/btnUpgrade/bg1"));
  ASSERT_TRUE(PressNode(*NodeOf(*r, "content/btnUpgrade")));
  EXPECT_EQ(GameData::level(), 2);
  EXPECT_TRUE(GameApp::I()->isLoadNextLevel);
  EXPECT_TRUE(GameData::IsCompleteGuide(5));
  ASSERT_EQ(GameData::GetBoxDatas().size(), 1u);
  EXPECT_EQ(GameData::GetBoxDatas()[0].count, 1);
  EXPECT_EQ(GameData::gold(),
            GameCommon::OpeningCoin(ConfigManager::TryGetLevelConfig(2)->DefaultCash, ModelType::None, 0));
  // A second tap, and a second request, make no second change.
  EXPECT_FALSE(RenovatePage::MoveToNextLevel());
  EXPECT_EQ(GameData::level(), 2);
  // The finished restaurant is one "Fight_End" won, with its time, sent as level 1 ended.
  const std::vector<nlohmann::json> ends = Events("Fight_End");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["properties"]["Type"], "Win");
  EXPECT_GE(ends[0]["properties"]["Level_Time"].get<int64_t>(), 0);
  EXPECT_EQ(ends[0]["properties"]["level_id"], 1);
}

TEST_F(TransitionTest, TheLoadingPageStaysItsTimeAndTheNewLevelPageHoldsUntilConfirmed) {
  int changes = 0;
  auto remove = Ostrel::EventSystem::RegistEvent(
      Ostrel::GameEventCode::OnChangeLevel,
      Ostrel::EventHandler<>::Tagged(&changes, 1, [&changes] { ++changes; }));
  BuildOut(Level().Cost);
  ASSERT_TRUE(RenovatePage::MoveToNextLevel());
  GameApp::I()->LoadCurLevel();
  EXPECT_EQ(changes, 1) << "two calls start one level change";
  remove();
  const LevelConfig& next = Level();
  ASSERT_EQ(next.Id, 2);

  // The loading page, for at least LevelLoadTime of game time.
  app->StepFrames(2);
  ASSERT_NE(FindPage<LevelLoadPage>(), nullptr);
  EXPECT_EQ(UIManager::constPages.size(), 1u) << "the old screens went when it arrived";
  EXPECT_EQ(UIManager::topPage.Get(), nullptr);
  const double from = engine::Time::timeAsDouble();
  ASSERT_TRUE(app->StepUntil([] { return FindPage<LevelLoadPage>() == nullptr; }, 60 * 20));
  EXPECT_GE(engine::Time::timeAsDouble() - from + 2.0 / 60.0, double(GameConst::LevelLoadTime()));

  UntilNewLevelPage();
  NewLevelPage* n = FindPage<NewLevelPage>();
  EXPECT_EQ(TextAt(*n, "content/lblTitle"), next.LevelName);
  // It holds: no main screen, no customers, whatever the time.
  app->StepSeconds(20.0);
  EXPECT_EQ(FindPage<NewLevelPage>(), n);
  EXPECT_EQ(FindPage<MainPage>(), nullptr);
  EXPECT_TRUE(GameApp::I()->isLoadNextLevel);
  EXPECT_EQ(OrderManager::I(), nullptr) << "the level's second half waits";
  ASSERT_NE(BuildManager::I(), nullptr);

  Confirm();
  EXPECT_NE(FindPage<MainPage>(), nullptr);
  EXPECT_NE(dynamic_cast<TopPage*>(UIManager::topPage.Get()), nullptr);
  EXPECT_EQ(FindPage<NewLevelPage>(), nullptr);
  ASSERT_NE(OrderManager::I(), nullptr);
  // The new restaurant's own stations, locked, and its opening gold, also on the disk.
  const auto menu = GameCommon::LevelCommodityConfigs(2);
  ASSERT_EQ(BuildManager::I()->buildMonos.size(), menu.size());
  for (size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(BuildManager::I()->buildMonos[i]->commodityConfig, menu[i]);
    EXPECT_FALSE(BuildManager::I()->buildMonos[i]->IsUnLock());
  }
  const BigDecimal opening = GameCommon::OpeningCoin(next.DefaultCash, ModelType::None, 0);
  EXPECT_EQ(GameData::gold(), opening);
  EXPECT_TRUE(GameData::upGradeDatas().empty());
  const nlohmann::json saved = Saved();
  EXPECT_EQ(saved["level"], 2);
  EXPECT_EQ(saved["_gold"], opening.ToString());
  EXPECT_EQ(saved["IsfirstEnter"], false);
  // And it plays: the first station can be unlocked and the customers come.
  app->StepSeconds(3.0);
  EXPECT_GE(CustomerManager::I()->customerMonos.size(), 1u);
  EXPECT_TRUE(GameData::gold() >= BigDecimal(menu[0]->UnlockPrice));
}

TEST_F(TransitionTest, ARunKilledInTheMiddleStartsInTheNewRestaurant) {
  BuildOut(Level().Cost);
  ASSERT_TRUE(RenovatePage::MoveToNextLevel());
  UntilNewLevelPage();
  // The process dies on the new-level page: the disk starts the next run.
  const fs::path copy = dir.parent_path() / (dir.filename().string() + "-after-kill");
  fs::remove_all(copy);
  fs::create_directories(copy);
  fs::copy_file(dir / "PlayerData.data", copy / "PlayerData.data");
  run.reset();
  engine::AppOptions o;
  o.backend = engine::Backend::Headless;
  o.dataDir = copy.string();
  o.assetsDir = AssetsDir().string();
  run = std::make_unique<GameRun>(o, GameOptions{}, report);
  ASSERT_TRUE(run->Init());
  app = &run->app();
  ASSERT_TRUE(app->StepUntil([] { return GameApp::I() && GameApp::I()->IsEntered(); }, 60 * 30));
  EXPECT_EQ(GameData::level(), 2);
  ASSERT_NE(LevelManager::I()->levelConfig, nullptr);
  EXPECT_EQ(LevelManager::I()->levelConfig->Id, 2);
  EXPECT_EQ(BuildManager::I()->buildMonos.size(), GameCommon::LevelCommodityConfigs(2).size());
  EXPECT_EQ(GameData::gold(),
            GameCommon::OpeningCoin(ConfigManager::TryGetLevelConfig(2)->DefaultCash, ModelType::None, 0));
  run.reset();
  fs::remove_all(copy);
}

TEST_F(TransitionTest, TheDebugPanelsLevelButtonsChangeTheLevelThroughTheLevelChangeAndHideThePanel) {
  struct Case {
    int button, level;
  };
  for (const Case c : {Case{5, 2}, Case{4, 1}}) {
    SCOPED_TRACE(c.button);
    GM::isGM = true;  // the settings page is open
    GM::Press(c.button);
    EXPECT_EQ(GameData::level(), c.level);
    EXPECT_TRUE(GameApp::I()->isLoadNextLevel);
    EXPECT_FALSE(GM::isGM) << "the panel goes as the level changes";
    UntilNewLevelPage();
    Confirm();
    EXPECT_EQ(LevelManager::I()->levelConfig->Id, c.level);
    EXPECT_EQ(BuildManager::I()->buildMonos.size(), GameCommon::LevelCommodityConfigs(c.level).size());
  }
}

class LastLevelTest : public TransitionTest {
 protected:
  void BeforeStart() override {
    startLevel = 8;
    TransitionTest::BeforeStart();
  }
};

TEST_F(LastLevelTest, AfterTheLastRestaurantTheGameStartsOverAtTheFirst) {
  ASSERT_EQ(GameData::level(), 8);
  ASSERT_EQ(ConfigManager::GetLastLevelConfig()->Id, 8);
  BuildOut(Level().Cost);
  ASSERT_TRUE(RenovatePage::MoveToNextLevel());
  EXPECT_EQ(GameData::level(), 1);
  UntilNewLevelPage();
  EXPECT_EQ(TextAt(*FindPage<NewLevelPage>(), "content/lblTitle"),
            ConfigManager::TryGetLevelConfig(1)->LevelName);
  Confirm();
  EXPECT_EQ(LevelManager::I()->levelConfig->Id, 1);
  EXPECT_EQ(BuildManager::I()->buildMonos.size(), GameCommon::LevelCommodityConfigs(1).size());
}

TEST_F(TransitionTest, TheMapShowsTheChapterWithTheLevelsUpToThePlayersUnlocked) {
  GameData::CompleteGuide(4);
  RenovatePage* r = OpenRenovation();
  ASSERT_TRUE(PressNode(*NodeOf(*r, "content/btnMap")));
  app->StepUntil([] { return FindPage<MapPage>() != nullptr; }, 30);
  MapPage* m = FindPage<MapPage>();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->maps.size(), 3u);
  EXPECT_TRUE(m->maps[0]->activeSelf());
  EXPECT_FALSE(m->maps[1]->activeSelf());
  EXPECT_FALSE(m->maps[2]->activeSelf());
  // Level 1 of chapter 1 (levels 1 to 3) is the player's; the others show their names locked.
  const char* names[] = {"Corner Grill", "Harbour Cafe", "Lantern Noodles"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string point = fmt::format("Viewport/Content/map_point{0}", i + 1);
    engine::GameObject* p = &m->maps[0]->transform().Find(point)->gameObject();
    EXPECT_EQ(p->transform().Find("unlock")->gameObject().activeSelf(), i == 0);
    EXPECT_EQ(p->transform().Find("lock")->gameObject().activeSelf(), i != 0);
    const char* name = i == 0 ? "unlock/txtName" : "lock/txtName";
    EXPECT_EQ(p->transform().Find(name)->gameObject().GetComponent<engine::ui::Text>()->text, names[i]);
  }
  // Scrolled to the chapter's start, where its first level stands.
  engine::GameObject* first = &m->maps[0]->transform().Find("Viewport/Content/map_point1")->gameObject();
  engine::ui::UISystem::Layout();
  const engine::Rect view =
      engine::ui::UISystem::ScreenRect(m->maps[0]->transform().Find("Viewport")->gameObject());
  const engine::Rect at = engine::ui::UISystem::ScreenRect(*first);
  EXPECT_TRUE(at.y >= view.y && at.yMax() <= view.yMax()) << "the first level is in view";
  // Closing it returns to the renovation page.
  ASSERT_TRUE(PressNode(*NodeOf(*m, "content/btnClose")));
  app->StepFrame();
  EXPECT_EQ(FindPage<MapPage>(), nullptr);
  EXPECT_TRUE(r->gameObject().activeSelf());
}

// ---- a key that names no asset ----

class MissingSceneTest : public TransitionTest {
 protected:
  void BeforeStart() override {
    TransitionTest::BeforeStart();
    assets = movingtest::CopyAssets(dir.parent_path() / (dir.filename().string() + "-assets"),
                                    [](const std::string& name, std::string& text) {
                                      if (name == "level")
                                        movingtest::ReplaceIn(text, R"("LevelMap":"Level2")",
                                                              R"("LevelMap":"Level2Missing")");
                                    });
  }
  fs::path AssetsDir() const override { return assets; }
  void TearDown() override {
    TransitionTest::TearDown();
    fs::remove_all(assets);
  }
  fs::path assets;
};

TEST_F(MissingSceneTest, TheLevelChangeEndsInAMessageAndARetryThatWorksOnceTheSceneIsThere) {
  BuildOut(Level().Cost);
  engine::LogCapture log;
  ASSERT_TRUE(RenovatePage::MoveToNextLevel());
  // The save already names the new level: a restart would resume there.
  app->StepFrames(2);
  EXPECT_EQ(Saved()["level"], 2);
  const double from = engine::Time::unscaledTimeAsDouble();
  ASSERT_TRUE(app->StepUntil([] { return !GameApp::I()->transitionError.empty(); }, 60 * 30));
  EXPECT_GE(engine::Time::unscaledTimeAsDouble() - from, GameApp::StepTimeOut - 0.1);
  EXPECT_EQ(GameApp::I()->transitionStep, 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Assets/GameAssets/Scene/Level2Missing.scene"));
  app->StepFrames(2);
  LevelLoadPage* loading = FindPage<LevelLoadPage>();
  ASSERT_NE(loading, nullptr);
  ASSERT_TRUE(loading->ErrorShown());
  EXPECT_NE(TextAt(*loading, "content/error/txtMessage").find("Level2Missing"), std::string::npos);

  // Still missing: the retry waits its time again and says so again.
  ASSERT_TRUE(PressNode(*NodeOf(*loading, "content/error/btnRetry")));
  app->StepFrame();
  EXPECT_FALSE(loading->ErrorShown());
  ASSERT_TRUE(app->StepUntil(
      [] { return FindPage<LevelLoadPage>() && FindPage<LevelLoadPage>()->ErrorShown(); }, 60 * 30));

  // The scene arrives; the retry goes on to the new restaurant.
  fs::copy_file(assets / "GameAssets/Scene/Level2.scene", assets / "GameAssets/Scene/Level2Missing.scene");
  ASSERT_TRUE(PressNode(*NodeOf(*FindPage<LevelLoadPage>(), "content/error/btnRetry")));
  UntilNewLevelPage();
  Confirm();
  EXPECT_TRUE(GameApp::I()->transitionError.empty());
  EXPECT_EQ(LevelManager::I()->levelConfig->Id, 2);
  EXPECT_EQ(BuildManager::I()->buildMonos.size(), GameCommon::LevelCommodityConfigs(2).size());
}

}  // namespace
