// The top bar on a headless app: counters that count a rise up and show a fall at once,
// the shop buttons behind guide 8, the buttons clicked by path, the hiding events.
#include "game/screens/TopPage.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RunState.h"
#include "engine/core/WallClock.h"
#include "engine/scene/Object.h"
#include "engine/ui/UISystem.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/ObjectPool.h"
#include "game/ui/UIManager.h"

namespace fs = std::filesystem;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

// Climbs from the node to the root and puts each parent's name in front, so a node c under b under
// a gives "a/b/c". ShopButtonsWaitForGuideEight needs this full path for ClickPath.
std::string PathOf(const engine::GameObject& go) {
  std::string path = go.name();
  for (engine::Transform* t = go.transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

class TopPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's data; the
    // removal below clears what an earlier process with the same id left.
    dir = fs::temp_directory_path() / ("diner-toppage-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::AppOptions o;
    o.backend = engine::Backend::Headless;
    o.dataDir = dir.string();
    o.assetsDir = (fs::path(DINER_SOURCE_DIR) / "assets").string();
    app = std::make_unique<engine::App>(o);
    ASSERT_TRUE(app->Init());
    // A fixed clock and a zero zone offset keep the tests independent of the machine's time. The
    // product is beyond 32 bits, hence the int64_t.
    engine::WallClock::SetUtcMillis(int64_t{1710504000} * 1000);
    engine::WallClock::SetZoneOffset(0);
    app->SetStartHook([](engine::App& a) { engine::ui::UISystem::Install(a); });
    app->StepFrame();
    // These managers are reached through static calls, so their state outlives a test; each test
    // starts by clearing it.
    UIManager::Reset();
    Ostrel::ObjectPool::Clear();
    Ostrel::AssetManager::UnloadAllAsset(true);
    ConfigManager::Init();
    GameData::Reset();
    GameData::Init();
    TopPage::Register();
    // The hooks note the request instead of opening a page, so a test can compare the order of
    // clicks with one list.
    TopPage::openShopPage = [this] { opened.push_back("shop"); };
    TopPage::openSetPage = [this] { opened.push_back("set"); };
  }
  void TearDown() override {
    // Pages are closed while the app still exists, and the directory goes last because the app was
    // given it as its data directory.
    UIManager::CloseAllPage();
    app.reset();
    engine::RunState::EndRun();
    fs::remove_all(dir);
  }
  // The page loads over several frames, so this steps until the load ends, for at most 100 frames.
  // It returns null if the top page is absent or of another type, which callers must check. EXPECT
  // is used because ASSERT cannot stand in a function that returns a value.
  TopPage* Open() {
    UIManager::SetTopPageAsync<TopPage>();
    EXPECT_TRUE(app->StepUntil([] { return !UIManager::isLoad; }, 100));
    return dynamic_cast<TopPage*>(UIManager::topPage.Get());
  }
  static std::string Text(TopPage* page, const char* path) {
    engine::Transform* t = page->transform().Find(path);
    auto* text = t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
    // The marker tells a wrong path or a node without a Text component from a counter that is
    // really empty.
    return text ? text->text : "<none>";
  }
  // The counter's texts over `seconds`, one per frame.
  std::vector<std::string> Watch(TopPage* page, const char* path, double seconds) {
    std::vector<std::string> seen;
    // Counts on 60 frames to the second: 0.6 s gives 36 entries, and entry 0 is the text after the
    // first step, not before it.
    for (int i = 0; i < int(seconds * 60); ++i) {
      app->StepFrame();
      seen.push_back(Text(page, path));
    }
    return seen;
  }

  fs::path dir;
  std::unique_ptr<engine::App> app;
  std::vector<std::string> opened;
};

TEST_F(TopPageTest, ARiseCountsUpUnderTheNewSuffixAndSettlesOnTheMoneyText) {
  GameData::SetCurGold(BigDecimal(1000));
  TopPage* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, "top/gold/txtValue"), BasePage::GetGameGoldText(BigDecimal(1000)));

  GameData::AddGold(BigDecimal(500));
  const std::vector<std::string> seen = Watch(page, "top/gold/txtValue", 0.6);
  // Mid-way the counter stands between 1 and 1.5, with the suffix, in at most 2 decimals.
  const std::string mid = seen[12];
  // back() on an empty string is undefined, so this has to stop the test first.
  ASSERT_FALSE(mid.empty());
  EXPECT_EQ(mid.back(), 'K') << mid;
  const float v = std::stof(mid.substr(0, mid.size() - 1));
  EXPECT_GT(v, 1.0f);
  EXPECT_LT(v, 1.5f);
  // Counts from the dot to the end: "1.23K" has 5 characters with the dot at 1, so 4 for the dot,
  // two decimals and the suffix. With no dot, npos makes the unsigned subtraction wrap to size +
  // 1, so "1K" gives 3 and still passes.
  EXPECT_LE(mid.size() - mid.find('.'), 4u) << mid;
  EXPECT_EQ(seen.back(), BasePage::GetGameGoldText(BigDecimal(1500)));
  EXPECT_EQ(page->startNum, BigDecimal(1500));

  // A fall is shown at once.
  GameData::DelGold(BigDecimal(1400));
  // No frame is stepped after DelGold, so the text must already have changed inside the call.
  EXPECT_EQ(Text(page, "top/gold/txtValue"), BasePage::GetGameGoldText(BigDecimal(100)));
  EXPECT_EQ(page->startNum, BigDecimal(100));
}

TEST_F(TopPageTest, WithoutASuffixTheCountGoesThroughWholeNumbersAndDiamondsCountToo) {
  GameData::SetCurGold(BigDecimal(10));
  GameData::SetDiamond(3);
  TopPage* page = Open();
  ASSERT_NE(page, nullptr);
  GameData::AddGold(BigDecimal(2));
  // Both rises start before any frame is stepped, so the frames watched for gold also carry the
  // diamonds from 3 to 43.
  GameData::AddDiamond(40);
  const std::vector<std::string> gold = Watch(page, "top/gold/txtValue", 0.6);
  for (const std::string& s : gold) EXPECT_TRUE(s == "10" || s == "11" || s == "12") << s;
  EXPECT_EQ(gold.back(), "12");
  EXPECT_EQ(Text(page, "top/diamond/txtValue"), "43");
  EXPECT_EQ(page->startDiamNum, BigDecimal(43));
}

TEST_F(TopPageTest, ShopButtonsWaitForGuideEightAndButtonsAndEventsWorkByPath) {
  TopPage* page = Open();
  ASSERT_NE(page, nullptr);
  const std::string root = PathOf(page->gameObject());
  EXPECT_FALSE(page->btnShop->activeSelf());
  EXPECT_FALSE(page->btnAddDiamond->activeSelf());
  GameData::CompleteGuide(8);
  // Read without stepping a frame: completing the guide must show the buttons within the call
  // itself.
  EXPECT_TRUE(page->btnShop->activeSelf());
  EXPECT_TRUE(page->btnAddDiamond->activeSelf());

  EXPECT_TRUE(engine::ui::UISystem::ClickPath(root + "/top/btnShop"));
  EXPECT_TRUE(engine::ui::UISystem::ClickPath(root + "/top/diamond/btnAdd"));
  EXPECT_TRUE(engine::ui::UISystem::ClickPath(root + "/top/btnSet"));
  EXPECT_EQ(opened, (std::vector<std::string>{"shop", "shop", "set"}));
  // Without hooks the pages are asked for by name; a missing one is said in the log.
  TopPage::openShopPage = nullptr;
  {
    engine::LogCapture log;
    EXPECT_TRUE(engine::ui::UISystem::ClickPath(root + "/top/btnShop"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "page ShopPage is not available"));
  }

  // Despite the "Hide" in the event names, the argument is the new active state: false hides the
  // button.
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideSetButton, false);
  EXPECT_FALSE(page->btnSet->activeSelf());
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideShopButton, false);
  EXPECT_FALSE(page->btnShop->activeSelf());
  EXPECT_FALSE(page->btnAddDiamond->activeSelf());
  EventSystem::CallEvent<bool>(GameEventCode::SetTopPageActive, false);
  EXPECT_FALSE(page->gameObject().activeSelf());
  // The page has to keep listening while it is inactive, or nothing could bring it back through
  // this event.
  EventSystem::CallEvent<bool>(GameEventCode::SetTopPageActive, true);
  EXPECT_TRUE(page->gameObject().activeSelf());
}

TEST_F(TopPageTest, ACoinFlyInScattersFliesIntoTheGoldIconAndASecondRequestIsDropped) {
  TopPage* page = Open();
  ASSERT_NE(page, nullptr);
  app->StepFrame();  // the fly-in components start and hide their template icon
  UICurrencyCollect* gold = page->goldCollect.Get();
  ASSERT_NE(gold, nullptr);
  EXPECT_FALSE(gold->transform().Find("icon")->gameObject().activeSelf());
  // The count is held to limits: a request for 10 gives maxIcon and one for 0 still gives minIcon.
  EXPECT_EQ(gold->IconCount(10), gold->maxIcon);
  EXPECT_EQ(gold->IconCount(0), gold->minIcon);

  EventSystem::CallEvent(GameEventCode::PlayCoinFly);
  ASSERT_TRUE(gold->isPlaying());
  const std::vector<engine::GameObject*> icons = gold->Icons();
  ASSERT_EQ(int(icons.size()), gold->maxIcon);
  EventSystem::CallEvent(GameEventCode::PlayCoinFly);
  EXPECT_EQ(gold->Icons().size(), icons.size()) << "one fly-in at a time";

  // In the last frame before the icons go, every one is close to the gold icon on screen.
  const float k = engine::ui::UISystem::ScaleOf(page->gameObject());
  std::vector<float> lastDistances;
  // The 200 frames are a ceiling, so a fly-in that never ends fails the checks below instead of
  // hanging the test.
  for (int i = 0; i < 200 && gold->isPlaying(); ++i) {
    app->StepFrame();
    // Leaves before the distances are cleared, so the list keeps the values of the last frame in
    // which the icons were still flying.
    if (!gold->isPlaying()) break;
    engine::ui::UISystem::Layout();
    const engine::Vec2 target =
        engine::ui::UISystem::ScreenRect(page->transform().Find("top/gold/gold")->gameObject()).center();
    lastDistances.clear();
    for (engine::GameObject* icon : gold->Icons()) {
      const engine::Vec2 at = engine::ui::UISystem::ScreenRect(*icon).center();
      lastDistances.push_back(std::hypot(at.x - target.x, at.y - target.y));
    }
  }
  // Without this check an empty list would let the loop below pass with nothing measured.
  ASSERT_EQ(lastDistances.size(), icons.size());
  // The limit is in layout units and the distances in screen units, so it is scaled: at a scale of
  // 0.5 it is 30.
  for (float d : lastDistances) EXPECT_LT(d, 60.0f * k);
  app->StepSeconds(0.2);
  EXPECT_FALSE(gold->isPlaying());
  EXPECT_TRUE(gold->Icons().empty());
  EXPECT_EQ(gold->transform().Find("parentOfCurrency"), nullptr) << "the container goes with its icons";
}

TEST(TopPageCount, StepTexts) {
  struct Case {
    float value;
    const char* suffix;
    const char* text;
  };
  // An empty or blank suffix cuts to a whole number, so 10.7 reads 10 and not 11, and the blank
  // stays in the text. With a letter, two decimals are kept at most and trailing zeros dropped.
  const Case cases[] = {
      {10.7f, "", "10"}, {10.7f, " ", "10 "},     {1.5f, "K", "1.5K"},
      {1.0f, "K", "1K"}, {1.2345f, "M", "1.23M"}, {999.0f, "K", "999K"},
  };
  for (const Case& c : cases) EXPECT_EQ(TopPage::CountText(c.value, c.suffix), c.text) << c.value;
}

// Rounded counts read as fmt's shortest text of the rounded number, across every hundredth
// up to a few thousand, their float neighbours, large numbers and the odd ones.
TEST(TopPageCount, RoundedTextsReadAsTheShortestTextOfTheRoundedNumber) {
  std::vector<float> values;
  for (int i = 0; i <= 300000; ++i) {
    const float v = float(i) / 100.0f;
    // The floats just below and above each hundredth catch an error of a single bit, and the
    // negated value covers the sign.
    values.insert(values.end(), {v, std::nextafter(v, 0.0f), std::nextafter(v, 1e9f), -v});
  }
  // A xorshift generator with a fixed seed gives the same values on every run. The seed must not
  // be zero, as zero would only produce zeros.
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    float v;
    const auto bits = static_cast<uint32_t>(x);
    // Copies the bits instead of converting the number, so the whole float range can come up,
    // including NaN, infinities and denormals.
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (float v : {1e11f, 9.99999e12f, 1e13f, 1.0001e13f, 3e15f, 1e30f, 1e-3f, 4.9e-3f, 5e-3f, 5.1e-3f,
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::nanf(""), -0.0f, -0.004f})
    values.push_back(v);
  int wrong = 0;
  for (float v : values) {
    // Worked in double: 1.2345 becomes 123.45, rounds to 123 and reads "1.23M". Small negatives
    // keep their sign, so -0.004 is expected as "-0M".
    const std::string expected = fmt::format("{}M", std::nearbyint(double(v) * 100.0) / 100.0);
    const std::string got = TopPage::CountText(v, "M");
    // Every mismatch is counted but just the first ten are printed, which keeps a broad failure
    // readable across more than a million values.
    if (got != expected && ++wrong <= 10) ADD_FAILURE() << v << ": " << got << " vs " << expected;
  }
  EXPECT_EQ(wrong, 0);
}

// A count-up keeps its last text while the shown number stays; every step must read as the
// text made afresh.
TEST(TopPageCount, KeptStepTextsReadAsFreshOnes) {
  // The steps repeat, cross a hundredth (1.004 to 1.006) and fall back. 0.004 and -0.004 round to
  // zeros that compare equal yet read "0K" and "-0K", so a kept text cannot rest on plain
  // equality.
  const std::vector<float> rise = {1.0f, 1.001f, 1.004f, 1.006f, 1.006f,  1.0149f, 1.015f, 1.5f,   1.99f,
                                   2.0f, 10.7f,  10.2f,  0.004f, -0.004f, -0.0f,   0.0f,   999.0f, 999.999f};
  for (const char* suffix : {"", " ", "K", "M"}) {
    // One object takes the whole series, so each text is checked against what the step before left
    // behind.
    TopPage::CountTexts kept(suffix);
    for (float v : rise) EXPECT_EQ(kept.For(v), TopPage::CountText(v, suffix)) << v << suffix;
  }
  TopPage::CountTexts kept("K");
  // NaN is unequal even to itself; the second one and the return to 1 check that it neither sticks
  // nor spoils the next text.
  for (float v : {1.0f, std::nanf(""), std::nanf(""), 1.0f})
    EXPECT_EQ(kept.For(v), TopPage::CountText(v, "K")) << v;
}

}  // namespace
