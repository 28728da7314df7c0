// The services inside the real game, brought up by the shipped start-up hooks: the boost
// button through the local test advert, the analytics file of a short session, the
// settings page's switches across a restart, and the debug panel under the pointer.
#include <SDL.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "StartedGame.h"
#include "app/GameStart.h"
#include "engine/app/Application.h"
#include "engine/core/Prefs.h"
#include "game/ai/AIGuiTools.h"
#include "game/config/GameConst.h"
#include "game/screens/GM.h"
#include "game/screens/SetPage.h"
#include "game/screens/TestAdPage.h"
#include "game/services/AdProvider.h"
#include "game/services/AudioManager.h"
#include "game/services/SdkRecorder.h"
#include "game/services/Vibrator.h"
#include "game/sim/BuildMono.h"

namespace {

// Looks through the open tip pages in order and gives the first of type T, or null when none is
// open. An empty entry casts to null and is passed over. The tests use it both to fetch a page and
// as the condition of a wait.
template <class T>
T* OpenTip() {
  for (auto& p : UIManager::tipPages)
    if (auto* page = dynamic_cast<T*>(p.Get())) return page;
  return nullptr;
}

// Fixture that starts the game with the shipped hooks and can start it a second time on the same
// data folder. The helpers step frames themselves, so a caller can check the result as soon as
// they return.
class ServicesGame : public StartedGame {
 protected:
  // Serves the first run. Restart() builds its own GameRun, so it sets the same hooks there by
  // hand.
  void BeforeStart() override { hooks = Hooks(); }
  // The shipped hooks without the tutorial: a new player's first hint masks the screen
  // around one button, and these tests press others.
  static GameApp::Hooks Hooks() {
    GameApp::Hooks h = ShippedHooks(GameOptions{});
    h.startGuide = nullptr;
    return h;
  }

  // Level 1's first station at level 20: the boost button shows.
  void UnlockBoost() {
    BuildMono* first = stations[0].Get();
    DINER_REQUIRE(first, "no first station");
    first->Unlock();
    // The level is written straight into the field, so saving and the page's OnFocus() are called
    // by hand before the button is looked for.
    first->lv = 20;
    first->Save();
    page->OnFocus();
    DINER_REQUIRE(!GameData::LockBoost() && Shown("down/btnBoost"), "the boost button stays hidden");
  }
  // The page opens asynchronously: the request is made first, then up to 120 frames are stepped
  // until the page is among the open tips. The pointer belongs to the current run and must be
  // fetched again after Restart().
  SetPage* OpenSettings() {
    DINER_REQUIRE(UIManager::OpenPageAsync("SetPage"), "SetPage is not registered");
    DINER_REQUIRE(app->StepUntil([] { return OpenTip<SetPage>() != nullptr; }, 120), "SetPage did not open");
    return OpenTip<SetPage>();
  }
  // Clicks a node given by its path below the page. One frame is stepped even when the click
  // fails, so that the page can react before the caller looks; the return value tells whether the
  // click was taken.
  bool ClickIn(BasePage* p, const std::string& rel) {
    const bool ok = engine::ui::UISystem::ClickPath(PathOf(p->gameObject()) + "/" + rel);
    app->StepFrame();
    return ok;
  }
  // Reads the analytics file back, one JSON object a line. The recorder is flushed first so that
  // lines still held in memory are in the file. The ordered JSON type keeps the keys as written,
  // which the analytics test compares; a malformed line throws and fails the test.
  std::vector<nlohmann::ordered_json> Events() {
    SdkRecorder::Flush();
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(dir / SdkRecorder::FileName);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
  }
  // Counts the click sounds in the audio record since it was last cleared, so a test clears the
  // record before it relies on a number.
  int Clicks() const {
    int n = 0;
    for (const AudioManager::Play& p : AudioManager::Record()) n += p.clip == AudioName::Click;
    return n;
  }
  // The same data folder in a new run, as the next launch.
  void Restart() {
    // Launched again at once: no time away, so no offline earnings page over the screens.
    const int64_t now = engine::WallClock::UtcMillis();
    // The old run is destroyed before the new one is built on its folder. Pages and objects taken
    // from it are gone after this, and of the fixture's members just run and app are set again
    // below.
    run.reset();
    engine::WallClock::SetUtcMillis(now);
    engine::WallClock::SetZoneOffset(0);
    engine::AppOptions o;
    // The second run is headless whatever Backend() of the fixture says, so a test that reads
    // pixels cannot do so after a restart.
    o.backend = engine::Backend::Headless;
    o.dataDir = dir.string();
    o.assetsDir = (std::filesystem::path(DINER_SOURCE_DIR) / "assets").string();
    run = std::make_unique<GameRun>(o, GameOptions{}, report);
    // The hooks must be in place before Init(), so that the start-up goes through them and leaves
    // the tutorial out.
    run->hooks = Hooks();
    DINER_REQUIRE(run->Init(), run->error());
    app = &run->app();
    // Up to 1800 frames, thirty seconds at 60 a second, for the level to be entered.
    DINER_REQUIRE(app->StepUntil([] { return GameApp::I() && GameApp::I()->IsEntered(); }, 60 * 30),
                  "the second start-up did not end");
  }
};

// Two cases run through the real button. From 0 the boost becomes the full grant; from 10 seconds
// below the cap, a grant of 10 or more is cut off at the cap instead of being added whole.
TEST_F(ServicesGame, TheBoostButtonsCompletedAdvertStartsTheBoostAndExtendsItUpToTheCap) {
  UnlockBoost();
  LocalAdProvider::outcome = AdOutcome::fill;
  const float grant = float(GameConst::AdDouble_duration());
  const float cap = float(GameConst::AdDouble_TimeMax());
  // With a grant of zero the first case would expect 0 and its time check would hold without any
  // reward.
  ASSERT_GT(grant, 0.0f);
  struct Case {
    float before, after;
  };
  for (const Case c : {Case{0.0f, grant}, Case{cap - 10.0f, cap}}) {
    SCOPED_TRACE(c.before);
    GameData::SetBoostRemainTime(c.before);
    ASSERT_TRUE(Click("down/btnBoost"));
    ASSERT_TRUE(app->StepUntil([] { return OpenTip<TestAdPage>() != nullptr; }, 60));
    // While the advert shows nothing is granted yet.
    EXPECT_LE(GameData::BoostRemainTime(), c.before + 0.01f);
    // The advert's own length plus one second of slack, turned into frames at 60 a second.
    ASSERT_TRUE(app->StepUntil([] { return OpenTip<TestAdPage>() == nullptr; },
                               int64_t((TestAdPage::kSeconds + 1.0f) * 60)));
    // The main page counts the boost down frame by frame meanwhile: a second at most.
    EXPECT_NEAR(GameData::BoostRemainTime(), c.after, 1.0f);
    EXPECT_TRUE(Shown("down/remainTime"));
    EXPECT_EQ(Notice(), "");
  }
}

// The first three cases end without a completed advert by the provider's outcome; in the last the
// advert is there, but the player closes it. The player must see the same result in each: no boost
// time and the same notice.
TEST_F(ServicesGame, AnAdvertThatDoesNotCompleteGrantsNothingAndShowsTheNotice) {
  UnlockBoost();
  struct Case {
    AdOutcome outcome;
    bool closeEarly;  // the player taps the advert's close button
  };
  for (const Case c : {Case{AdOutcome::nofill, false}, Case{AdOutcome::fail, false},
                       Case{AdOutcome::skip, false}, Case{AdOutcome::fill, true}}) {
    SCOPED_TRACE(std::string(AdOutcomeName(c.outcome)) + (c.closeEarly ? ", closed early" : ""));
    LocalAdProvider::outcome = c.outcome;
    GameData::SetBoostRemainTime(0.0f);
    // Without this wait the notice of the case before would still be up and would satisfy the wait
    // for a notice below at once.
    app->StepSeconds(3.5);  // the last notice goes
    ASSERT_EQ(Notice(), "");
    ASSERT_TRUE(Click("down/btnBoost"));
    if (c.closeEarly) {
      ASSERT_TRUE(app->StepUntil([] { return OpenTip<TestAdPage>() != nullptr; }, 60));
      app->StepSeconds(1.0);
      ASSERT_TRUE(ClickIn(OpenTip<TestAdPage>(), "content/btnClose"));
    }
    // Both halves are needed: no advert page is open just after the click either, so it is the
    // notice that shows the attempt has ended.
    ASSERT_TRUE(app->StepUntil([] { return OpenTip<TestAdPage>() == nullptr && !Notice().empty(); }, 3 * 60));
    EXPECT_EQ(Notice(), "Ad is loading...");
    EXPECT_EQ(GameData::BoostRemainTime(), 0.0f);
    EXPECT_FALSE(Shown("down/remainTime"));
  }
}

// The first three events come from the start-up. The calls below add the rest: Upgrade, then
// click, play and over for an advert that has no fill, and last Leave_Game from the quit handler.
TEST_F(ServicesGame, TheAnalyticsFileHoldsTheSessionInOrderWithTheSuperPropertiesOnEachEvent) {
  SdkRecorder::Upgrade();  // as the upgrade page reports a purchase
  LocalAdProvider::outcome = AdOutcome::nofill;
  AdsTools::ShowReward([](bool) {}, AdsType::Get_Boost);
  app->StepFrame();
  // The handler is called directly, so the run is still alive when Events() flushes and reads the
  // file.
  GameApp::I()->OnApplicationQuit();
  const std::vector<nlohmann::ordered_json> ev = Events();
  std::vector<std::string> names;
  for (const auto& e : ev) names.push_back(e["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Login", "Fight_Start", "Home", "Upgrade", "Ads_Click",
                                             "Ads_Play", "Ads_Over", "Leave_Game"}));
  // The name check above does not stop the test when it fails, so the count is asserted before the
  // loop uses the same index in the names and in the table of own keys.
  ASSERT_EQ(ev.size(), 8u);
  const std::vector<std::string> supers{"level_id", "IsNew", "game_version", "game_ver"};
  // Each event's own keys in the order written, matching the names above by position. The super
  // properties follow them: Ads_Click must hold Ads_Type, Level, level_id, IsNew, game_version,
  // game_ver, in that order.
  const std::vector<std::vector<std::string>> own{{"First_Login"},
                                                  {"Level"},
                                                  {"First_Login"},
                                                  {"Upgrade_buy"},
                                                  {"Ads_Type", "Level"},
                                                  {"Ads_Type", "Ads_Has", "Level"},
                                                  {"Ads_Type", "Ads_Reward", "Level"},
                                                  {"Duration", "Level"}};
  for (size_t i = 0; i < ev.size(); ++i) {
    SCOPED_TRACE(names[i]);
    std::vector<std::string> keys;
    for (auto it = ev[i]["properties"].begin(); it != ev[i]["properties"].end(); ++it)
      keys.push_back(it.key());
    std::vector<std::string> want = own[i];
    want.insert(want.end(), supers.begin(), supers.end());
    EXPECT_EQ(keys, want);
    EXPECT_EQ(ev[i]["properties"]["level_id"], 1);
    EXPECT_EQ(ev[i]["properties"]["IsNew"], true);
    EXPECT_EQ(ev[i]["properties"]["game_version"], "KELPX");
    EXPECT_EQ(ev[i]["properties"]["game_ver"], "1.0.4");
  }
  EXPECT_EQ(ev[0]["properties"]["First_Login"], true);
  EXPECT_EQ(ev[1]["properties"]["Level"], 1);
  EXPECT_EQ(ev[3]["properties"]["Upgrade_buy"], 1);
  EXPECT_EQ(ev[4]["properties"]["Ads_Type"], "Get_Boost");
  EXPECT_EQ(ev[5]["properties"]["Ads_Has"], false);
  EXPECT_EQ(ev[6]["properties"]["Ads_Reward"], false);
  EXPECT_GE(ev[7]["properties"]["Duration"].get<int64_t>(), 1);
  EXPECT_EQ(ev[7]["properties"]["Level"], 1);
}

TEST_F(ServicesGame, TheSwitchesApplyAtOnceAndSurviveARestart) {
  EXPECT_TRUE(AudioManager::MusicAudible()) << "the loop starts at the end of start-up";
  SetPage* set = OpenSettings();
  EXPECT_TRUE(GM::isGM);
  // Opening the page may leave entries of its own, so both records are emptied before the counted
  // clicks.
  AudioManager::ClearRecord();
  Vibrator::ClearRecord();
  ASSERT_TRUE(ClickIn(set, "content/options/music/toggle"));
  EXPECT_FALSE(GameData::isMusic());
  EXPECT_FALSE(AudioManager::MusicAudible());
  ASSERT_TRUE(ClickIn(set, "content/options/vibrations/toggle"));
  EXPECT_FALSE(Vibrator::IsVibration());
  ASSERT_TRUE(ClickIn(set, "content/options/vibrations/toggle"));
  // The vibration switch has been pressed twice by now. A single entry of 30 shows that turning it
  // off did not vibrate.
  EXPECT_EQ(Vibrator::Record(), std::vector<int32_t>{30}) << "one tap when turned back on";
  ASSERT_TRUE(ClickIn(set, "content/options/soundEffects/toggle"));
  EXPECT_FALSE(GameData::isSound());
  // The four are music, vibrations off, vibrations on and sound effects. The last still sounds
  // because its click is played while sound is on.
  EXPECT_EQ(Clicks(), 4) << "each switch clicks before it acts";
  // Sound off: the next click of any screen is silent.
  ASSERT_TRUE(ClickIn(set, "content/options/vibrations/toggle"));
  // This fifth press is not recorded, and it leaves vibrations off, so that the restart finds the
  // three switches off.
  EXPECT_EQ(Clicks(), 4);
  ASSERT_TRUE(ClickIn(set, "content/btnClose"));
  EXPECT_FALSE(GM::isGM);
  EXPECT_EQ(OpenTip<SetPage>(), nullptr);

  Restart();
  EXPECT_FALSE(GameData::isSound());
  EXPECT_FALSE(GameData::isMusic());
  EXPECT_FALSE(GameData::isVibrations());
  EXPECT_FALSE(Vibrator::IsVibration()) << "copied at level start";
  EXPECT_EQ(AudioManager::ShotVolume(), 0.0f);
  EXPECT_FALSE(AudioManager::MusicAudible());
  SetPage* again = OpenSettings();
  // The saved values were checked above; this checks that the toggles of the newly opened page are
  // drawn from them.
  for (const char* t : {"vibrations", "soundEffects", "music"}) {
    engine::Transform* node =
        again->gameObject().transform().Find(std::string("content/options/") + t + "/toggle");
    ASSERT_NE(node, nullptr) << t;
    EXPECT_FALSE(node->gameObject().GetComponent<engine::ui::Toggle>()->isOn()) << t;
  }
  // Sound and music back on: the loop the start-up could not start begins now.
  ASSERT_TRUE(ClickIn(again, "content/options/soundEffects/toggle"));
  ASSERT_TRUE(ClickIn(again, "content/options/music/toggle"));
  EXPECT_TRUE(AudioManager::MusicAudible());
}

TEST_F(ServicesGame, TheBatterySaverSwitchIsSavedInThePreferencesAndBackAfterARestart) {
  using engine::Application;
  // Reads the toggle on the page, not the application's flag. A missing node also reads as off, so
  // it is the expectation of true after the restart that proves the path.
  auto switchOn = [](SetPage* p) {
    engine::Transform* node = p->gameObject().transform().Find("content/options/batterySaver/toggle");
    auto* toggle = node ? node->gameObject().GetComponent<engine::ui::Toggle>() : nullptr;
    return toggle && toggle->isOn();
  };
  EXPECT_FALSE(Application::batterySaver()) << "off for a new player";
  SetPage* set = OpenSettings();
  EXPECT_FALSE(switchOn(set));
  ASSERT_TRUE(ClickIn(set, "content/options/batterySaver/toggle"));
  EXPECT_TRUE(Application::batterySaver());
  EXPECT_EQ(Application::frameRateCap(), Application::kBatterySaverFps);
  // The default of -1 tells a key that was never written from a stored 0 or 1.
  EXPECT_EQ(engine::Prefs::GetInt(SetPage::BatterySaverKey, -1), 1);
  EXPECT_FALSE(engine::Prefs::IsDirty()) << "written at once";
  ASSERT_TRUE(ClickIn(set, "content/btnClose"));

  Restart();
  EXPECT_TRUE(Application::batterySaver()) << "back from the preferences";
  SetPage* again = OpenSettings();
  EXPECT_TRUE(switchOn(again));
  ASSERT_TRUE(ClickIn(again, "content/options/batterySaver/toggle"));
  EXPECT_FALSE(Application::batterySaver());
  EXPECT_EQ(Application::frameRateCap(), 60) << "the game's own target again";
  ASSERT_TRUE(ClickIn(again, "content/btnClose"));

  Restart();
  EXPECT_FALSE(Application::batterySaver());
  // The command line turns it on for the run and leaves the preference alone.
  SetPage::ApplyBatterySaver(true);
  EXPECT_TRUE(Application::batterySaver());
  // The 0 was stored by the click before the last restart. It stays while the flag is on, so the
  // next launch would start with the saver off.
  EXPECT_EQ(engine::Prefs::GetInt(SetPage::BatterySaverKey, -1), 0);
}

TEST_F(ServicesGame, TheDebugPanelShowsWithTheSettingsAndItsAddGoldButtonWorksUnderThePointer) {
  // The count of built panel frames is compared before and after some steps: standing still means
  // the panel is hidden, growing means it is drawn.
  const int64_t before = GM::FramesBuilt();
  app->StepFrames(3);
  EXPECT_EQ(GM::FramesBuilt(), before) << "no panel without the settings page";
  OpenSettings();
  const BigDecimal gold = GameData::gold();
  const engine::Rect r = GM::ButtonRect(0);
  const engine::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
  // Move, press and release each get a frame of their own, so the panel sees them as separate
  // states. The quick tap further down covers the other case.
  engine::ui::UISystem::PointerMove(at);
  app->StepFrame();
  engine::ui::UISystem::PointerDown(at);
  app->StepFrame();
  engine::ui::UISystem::PointerUp(at);
  app->StepFrame();
  EXPECT_EQ(GameData::gold(), gold + BigDecimal("10000000000000000"));
  EXPECT_GT(GM::FramesBuilt(), before);
  // A quick tap, pressed and released within one frame, works too (add diamonds).
  const int32_t diamonds = GameData::diamond();
  const engine::Rect d = GM::ButtonRect(2);
  const engine::Vec2 tap{d.x + d.width / 2, d.y + d.height / 2};
  // The input queue measures y from the bottom and the button rectangles from the top, so y is
  // turned over: on a screen 960 high, 100 from the top becomes 860. The tap is given to both the
  // UI system and the queue.
  const engine::Vec2 fromBottom{tap.x, engine::ui::UISystem::ScreenSize().y - tap.y};
  engine::ui::UISystem::PointerDown(tap);
  engine::ui::UISystem::PointerUp(tap);
  engine::Input::QueueMove(fromBottom);
  engine::Input::QueueDown(0, fromBottom);
  engine::Input::QueueUp(0, fromBottom);
  app->StepFrames(2);
  EXPECT_EQ(GameData::diamond(), diamonds + 10000);
  // A press elsewhere on the panel's column does nothing to the gold.
  const engine::Rect low = GM::ButtonRect(GM::kButtons - 1);
  // 40 below the lower edge of the last button, so the point lies on none of them.
  engine::ui::UISystem::PointerDown({low.x + low.width / 2, low.yMax() + 40.0f});
  app->StepFrame();
  engine::ui::UISystem::PointerUp({low.x + low.width / 2, low.yMax() + 40.0f});
  app->StepFrame();
  EXPECT_EQ(GameData::gold(), gold + BigDecimal("10000000000000000"));
  // The customers' machines write their texts for the panel while they walk about.
  ASSERT_TRUE(app->StepUntil([] { return Vantor::AIGuiTools::Count() > 0; }, 60 * 30));
  // Searching backwards from position 0 can match only at the start, so this checks a prefix; the
  // text after it may vary.
  EXPECT_EQ(Vantor::AIGuiTools::Labels()[0].text.rfind("<size=30>当前状态:", 0), 0u);
  UIManager::CloseCurPage();
  // Read after the page has closed, so that frames built before then do not count.
  const int64_t shown = GM::FramesBuilt();
  app->StepFrames(3);
  EXPECT_EQ(GM::FramesBuilt(), shown) << "closing the settings hides the panel";
}

// The settings page drawn offscreen with the debug panel over it.
class ServicesShot : public ServicesGame {
 protected:
  // The tests of this fixture read the drawn picture back from the renderer, so they need a
  // backend that draws.
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
};

TEST_F(ServicesShot, TheSettingsPageShowsItsSwitchesAndThePanelDrawsItsButtonsOverTheGame) {
  SetPage* set = OpenSettings();
  app->StepFrames(2);
  // The size of the whole picture. With no rectangle given SDL copies the full viewport, so these
  // must agree with it: the buffer holds four bytes a pixel and each row takes kW * 4.
  constexpr int kW = 540, kH = 960;
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  ASSERT_EQ(SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4), 0);
  // Gives the share, 0 to 1, of a rectangle's pixels that match. The rectangle is cut to the
  // picture first, so x from -5 to 10 looks at columns 0 to 9; nothing left gives 0 instead of a
  // division by zero.
  auto count = [&](engine::Rect r, auto&& match) {
    int n = 0, all = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(kH, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(kW, int(r.xMax())); ++x, ++all)
        n += match(&px[(size_t(y) * kW + size_t(x)) * 4]);
    return all ? float(n) / float(all) : 0.0f;
  };
  // The card in its cream colour, and each switch's green "on" track.
  engine::GameObject& card = set->gameObject().transform().Find("content")->gameObject();
  // RGBA32 puts red, green and blue at bytes 0, 1 and 2 on any platform. Each channel may be off
  // by up to 7.
  const float cream = count(engine::ui::UISystem::ScreenRect(card), [](const uint8_t* p) {
    return std::abs(p[0] - 0xFF) < 8 && std::abs(p[1] - 0xF4) < 8 && std::abs(p[2] - 0xDC) < 8;
  });
  EXPECT_GT(cream, 0.3f);
  for (const char* t : {"vibrations", "soundEffects", "music"}) {
    engine::GameObject& on =
        set->gameObject().transform().Find(std::string("content/options/") + t + "/toggle/on")->gameObject();
    EXPECT_GT(count(engine::ui::UISystem::ScreenRect(on),
                    [](const uint8_t* p) { return p[1] > 140 && p[0] < 100 && p[2] < 100; }),
              0.25f)
        << t;
  }
  // Outside the card the page's dimmed backdrop takes the pointer, so no tap reaches the world.
  const engine::ui::Graphic* hit = engine::ui::UISystem::HitTest({20.0f, 240.0f});
  // The hit must be on the page's root object itself, not on one of its children.
  EXPECT_TRUE(hit && &hit->gameObject() == &set->gameObject());
  // Every debug button: ImGui's blue, and its light label inside.
  for (int i = 0; i < GM::kButtons; ++i) {
    SCOPED_TRACE(GM::kLabels[i]);
    const engine::Rect r = GM::ButtonRect(i);
    // Three pixels are left off each side so that the button's edge does not count.
    const engine::Rect inner{r.x + 3, r.y + 3, r.width - 6, r.height - 6};
    EXPECT_GT(count(inner, [](const uint8_t* p) { return p[2] > p[0] + 25; }), 0.5f);
    // The label's strokes are thin, so the share asked for is small: of 6000 inner pixels, more
    // than 24 must be light.
    EXPECT_GT(count(inner, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }), 0.004f);
  }
  // Left in the data folder for a look by hand while the test runs under a debugger.
  EXPECT_TRUE(app->SaveScreenshot(dir / "settings.png"));
}

TEST_F(ServicesShot, TheBatterySaverSwitchShowsItsOwnStateAndNoOther) {
  SetPage* set = OpenSettings();
  app->StepFrames(2);
  constexpr int kW = 540, kH = 960;
  // Takes a new picture at each call, so it shows the state after the latest frame. It measures
  // the whole toggle, not its "on" part as above, and so works for a switch that is off. A missing
  // row gives -1, which fails the "greater than" checks.
  auto greenIn = [&](const char* row) {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    EXPECT_EQ(SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4), 0);
    engine::Transform* track =
        set->gameObject().transform().Find(std::string("content/options/") + row + "/toggle");
    if (!track) return -1.0f;
    const engine::Rect r = engine::ui::UISystem::ScreenRect(track->gameObject());
    int n = 0, all = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(kH, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(kW, int(r.xMax())); ++x, ++all) {
        const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
        n += p[1] > 140 && p[0] < 100 && p[2] < 100;
      }
    return all ? float(n) / float(all) : 0.0f;
  };
  EXPECT_LT(greenIn("batterySaver"), 0.05f) << "off for a new player";
  EXPECT_GT(greenIn("music"), 0.25f);
  ASSERT_TRUE(ClickIn(set, "content/options/batterySaver/toggle"));
  // The picture is read from the renderer, so the changed switch has to be drawn before it is
  // measured.
  app->StepFrames(2);
  EXPECT_GT(greenIn("batterySaver"), 0.25f);
  EXPECT_GT(greenIn("music"), 0.25f) << "the music switch is not the saver's";
}

}  // namespace
