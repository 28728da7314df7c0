// The started game as a phone drives it: fingers (with the mouse events SDL makes from
// them) on the world and on a repeat button, the back key, the system putting the app in
// the background and bringing it back; and the main screen drawn at the phone and tablet
// shapes, with and without a display cut-out, and in a landscape window.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "StartedGame.h"
#include "engine/app/Application.h"
#include "engine/app/PhoneInsets.h"
#include "engine/core/WallClock.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/WorldRenderer.h"
#include "game/config/LevelConfig.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/QuitPage.h"
#include "game/screens/TipManager.h"
#include "game/screens/TopPage.h"
#include "game/ui/ItemList.h"
#include "game/ui/Widgets.h"

using engine::Rect;
using engine::Vec2;
using engine::ui::UISystem;

namespace {

SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1.0f;
  return e;
}

SDL_Event KeyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  return e;
}

// The settings page, a dialog, is open.
bool SettingsOpen() {
  return std::any_of(
      UIManager::tipPages.begin(), UIManager::tipPages.end(),
      [](const engine::Ref<BasePage>& p) { return p && p->gameObject().name().starts_with("SetPage"); });
}

SDL_Event AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

class PhoneGame : public StartedGame {
 protected:
  void BeforeStart() override {
    hooks.openOfflinePage = [this] { ++offlineOpened; };
  }

  // A finger on a point of the screen, in pixels from the top-left as the user interface's
  // rectangles are. SDL follows each finger event with a mouse event of its own: they are
  // sent too, as a phone does.
  void Finger(Uint32 type, SDL_FingerID id, Vec2 at) {
    const Vec2 size = UISystem::ScreenSize();
    app->PushEvent(FingerEvent(type, id, at.x / size.x, at.y / size.y));
    if (id != 1) return;  // SDL makes mouse events from the first finger only
    SDL_Event m{};
    m.type = type == SDL_FINGERMOTION ? SDL_MOUSEMOTION
             : type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN
                                      : SDL_MOUSEBUTTONUP;
    if (m.type == SDL_MOUSEMOTION) {
      m.motion.which = SDL_TOUCH_MOUSEID;
      m.motion.x = int(at.x);
      m.motion.y = int(at.y);
    } else {
      m.button.which = SDL_TOUCH_MOUSEID;
      m.button.button = SDL_BUTTON_LEFT;
      m.button.x = int(at.x);
      m.button.y = int(at.y);
    }
    app->PushEvent(m);
  }
  void Tap(Vec2 at) {
    Finger(SDL_FINGERDOWN, 1, at);
    app->StepFrame();
    Finger(SDL_FINGERUP, 1, at);
    app->StepFrame();
  }
  // A world point as the user interface's screen pixels.
  Vec2 OnScreen(engine::Vec3 world) const {
    const Vec2 p = CoordinateTools::WorldToScreenPoint(engine::Camera::main(), world);
    return {p.x, UISystem::ScreenSize().y - p.y};
  }
  // One finger slides from `from` to `to` in steps and lifts; the camera then settles.
  void Drag(Vec2 from, Vec2 to) {
    Finger(SDL_FINGERDOWN, 1, from);
    app->StepFrame();
    for (int i = 1; i <= 8; ++i) {
      Finger(SDL_FINGERMOTION, 1, from + (to - from) * (float(i) / 8.0f));
      app->StepFrame();
    }
    Finger(SDL_FINGERUP, 1, to);
    app->StepSeconds(1.0);
  }
  void Back() {
    app->PushEvent(KeyDown(SDLK_AC_BACK));
    app->StepFrame();
    ASSERT_TRUE(app->StepUntil([] { return !UIManager::isLoad; }, 120));
    app->StepFrame();
  }
  static bool QuitAsked() {
    return !UIManager::tipPages.empty() && dynamic_cast<QuitPage*>(UIManager::tipPages.back().Get());
  }

  int offlineOpened = 0;
};

TEST_F(PhoneGame, AFingerTapsAnUnlockMarkerAndDragsTheCameraWithinTheLevelsLimits) {
  Tap(OnScreen(FirstUnlockMarker()));
  ASSERT_TRUE(Shown("unlockInfo")) << "a tap on the marker opens its panel";
  ASSERT_EQ(page->curSelectBuildMono.Get(), stations[0].Get());
  ASSERT_TRUE(Click("unlockInfo/mask"));
  ASSERT_FALSE(Shown("unlockInfo"));

  CameraManager* cm = CameraManager::I();
  const LevelConfig* level = CameraManager::CurrentLevel();
  ASSERT_TRUE(cm && level);
  ASSERT_LT(level->CameraMin, level->CameraMax) << "level 1 scrolls";
  const Vec2 size = UISystem::ScreenSize();
  const Vec2 high{size.x * 0.5f, size.y * 0.35f}, low{size.x * 0.5f, size.y * 0.65f};
  ASSERT_FALSE(engine::Input::IsPointOverUI({high.x, size.y - high.y}));
  ASSERT_FALSE(engine::Input::IsPointOverUI({low.x, size.y - low.y}));
  auto z = [&] { return cm->transform().position().z; };

  const float start = z();
  Drag(low, high);
  const float once = z();
  EXPECT_GT(std::abs(once - start), 0.5f) << "a drag on the world moves the camera";

  // A second finger meanwhile moves nothing.
  Finger(SDL_FINGERDOWN, 1, low);
  app->StepFrame();
  const float held = cm->targetPosition.z;
  Finger(SDL_FINGERDOWN, 2, high);
  for (int i = 0; i < 5; ++i) {
    Finger(SDL_FINGERMOTION, 2, {high.x, high.y + float(i) * 60.0f});
    app->StepFrame();
  }
  Finger(SDL_FINGERUP, 2, high);
  app->StepFrame();
  EXPECT_EQ(cm->targetPosition.z, held);
  Finger(SDL_FINGERUP, 1, low);
  app->StepFrame();

  // Far both ways: each stops at one end of the level's range.
  for (int i = 0; i < 12; ++i) Drag(low, high);
  const float one = z();
  for (int i = 0; i < 24; ++i) Drag(high, low);
  const float other = z();
  EXPECT_NEAR(std::min(one, other), level->CameraMin, 0.05f);
  EXPECT_NEAR(std::max(one, other), level->CameraMax, 0.05f);
}

TEST_F(PhoneGame, AHeldFingerRepeatsARepeatButtonUntilItLifts) {
  engine::GameObject* go = engine::GameObject::Create("btnHold", root);
  auto* rt = go->AddComponent<engine::ui::RectTransform>();
  rt->sizeDelta = {300, 300};
  go->AddComponent<engine::ui::Image>();
  auto* button = go->AddComponent<ButtonEx>();
  button->isLoop = true;
  int clicks = 0;
  button->onClick.AddListener([&clicks] { ++clicks; });
  UISystem::Layout();
  const Vec2 at = UISystem::ScreenRect(*go).center();

  Finger(SDL_FINGERDOWN, 1, at);
  app->StepSeconds(1.0);
  const int held = clicks;
  EXPECT_GE(held, 3) << "0.2 s to start, then one every 0.2 s";
  // A second finger down and up elsewhere neither ends nor restarts the hold.
  Finger(SDL_FINGERDOWN, 2, {at.x, at.y + 400.0f});
  app->StepFrame();
  Finger(SDL_FINGERUP, 2, {at.x, at.y + 400.0f});
  app->StepSeconds(0.6);
  EXPECT_GE(clicks, held + 2);
  Finger(SDL_FINGERUP, 1, at);
  app->StepFrame();
  const int lifted = clicks;
  app->StepSeconds(1.0);
  EXPECT_EQ(clicks, lifted) << "nothing more once the finger lifts";
}

TEST_F(PhoneGame, TheBackgroundWritesAndSyncsTheSaveAndTheReturnChecksTheTimeAway) {
  GameData::SetDiamond(4321);
  app->StepFrame();
  const int before = offlineOpened;
  // What Android sends as the home button is pressed.
  app->PushEvent(AppEvent(SDL_APP_WILLENTERBACKGROUND));
  app->PushEvent(AppEvent(SDL_APP_DIDENTERBACKGROUND));
  app->StepFrame();
  const std::optional<std::string> save = engine::ReadTextFile(dir / "PlayerData.data");
  ASSERT_TRUE(save);
  EXPECT_NE(save->find("\"diamond\":4321"), std::string::npos) << "written on entering the background";
  const std::optional<std::string> log = engine::ReadTextFile(dir / "diner.log");
  ASSERT_TRUE(log);
  EXPECT_NE(log->find("entering the background"), std::string::npos);

  // Three hours away; only the return looks at them.
  engine::WallClock::SetUtcMillis(engine::WallClock::UtcMillis() + int64_t{3} * 3600 * 1000);
  EXPECT_EQ(offlineOpened, before);
  app->PushEvent(AppEvent(SDL_APP_WILLENTERFOREGROUND));
  app->StepFrame();
  // The first tick back may already see the reward due; either way it is offered once.
  EXPECT_LE(offlineOpened, before + 1);
  app->PushEvent(AppEvent(SDL_APP_DIDENTERFOREGROUND));
  app->StepFrame();
  EXPECT_EQ(offlineOpened, before + 1) << "the offline reward is offered on return, once";
}

TEST_F(PhoneGame, TheBackKeyClosesTheTopPageElseAsksBeforeLeaving) {
  Back();
  ASSERT_TRUE(QuitAsked()) << "nothing open: the question";
  Back();
  EXPECT_FALSE(QuitAsked()) << "back again stays in the game";
  EXPECT_FALSE(engine::Application::quitRequested());

  ASSERT_TRUE(UIManager::OpenPageAsync("SetPage"));
  ASSERT_TRUE(app->StepUntil([] { return !UIManager::isLoad && SettingsOpen(); }, 120));
  app->StepSeconds(0.5);
  Back();
  EXPECT_TRUE(app->StepUntil([] { return !SettingsOpen(); }, 120)) << "closed as its button would";
  EXPECT_FALSE(QuitAsked()) << "one press closes one page";

  Back();
  ASSERT_TRUE(QuitAsked());
  app->StepSeconds(0.5);
  engine::Transform* leave = UIManager::tipPages.back()->transform().Find("content/btnLeave");
  ASSERT_NE(leave, nullptr);
  UISystem::Layout();
  Tap(UISystem::ScreenRect(leave->gameObject()).center());
  EXPECT_TRUE(engine::Application::quitRequested());
}

// The main screen drawn offscreen at one window shape, with a cut-out inset or none.
struct Shape {
  const char* name;
  int w, h, top, bottom;
};

class ScreenShapeShot : public StartedGame, public ::testing::WithParamInterface<Shape> {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
  void Configure(engine::AppOptions& o) const override {
    o.windowWidth = GetParam().w;
    o.windowHeight = GetParam().h;
    if (GetParam().top || GetParam().bottom) o.safeArea = std::make_pair(GetParam().top, GetParam().bottom);
  }
  void BeforeStart() override {
    hooks.setTopPage = [] {
      TopPage::Register();
      UIManager::SetTopPageAsync<TopPage>();
    };
  }
  std::vector<uint8_t> Grab() {
    std::vector<uint8_t> px(size_t(GetParam().w) * GetParam().h * 4);
    EXPECT_EQ(
        SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), GetParam().w * 4),
        0);
    return px;
  }
};

TEST_P(ScreenShapeShot, TheBarsAreWhollyOnScreenClearOfTheCutOutAndApart) {
  const Shape s = GetParam();
  auto* top = dynamic_cast<TopPage*>(UIManager::topPage.Get());
  ASSERT_NE(top, nullptr);
  // Every button the bars can show, as a player further on sees them.
  const std::vector<std::string> below = {"down/btnBoost", "down/btnLevelUp", "down/btnEquip",
                                          "down/btnBuild", "down/btnTreasure"};
  const std::vector<std::string> above = {"top/gold", "top/diamond", "top/btnShop", "top/btnSet"};
  std::vector<engine::GameObject*> bottomBar, topBar;
  for (const std::string& p : below) bottomBar.push_back(Node(p));
  for (const std::string& p : above) {
    engine::Transform* t = top->transform().Find(p);
    topBar.push_back(t ? &t->gameObject() : nullptr);
  }
  topBar.push_back(Node("top/btnActiveSkill"));
  for (engine::GameObject* go : bottomBar) ASSERT_NE(go, nullptr);
  for (engine::GameObject* go : topBar) ASSERT_NE(go, nullptr);
  for (engine::GameObject* go : bottomBar) go->SetActive(true);
  for (engine::GameObject* go : topBar) go->SetActive(true);
  app->StepFrame();
  UISystem::Layout();
  const std::vector<uint8_t> shot = Grab();
  const std::string file = std::string(DINER_BINARY_DIR) + "/shape-" + s.name + ".png";
  EXPECT_TRUE(app->SaveScreenshot(file)) << "for a look: " << file;

  // The world alone at the same moment: a bar's piece must differ from it where drawn.
  engine::WorldRenderer world;
  world.Draw(app->renderContext());
  SDL_RenderFlush(app->renderer());
  const std::vector<uint8_t> bare = Grab();
  auto drawnShare = [&](Rect r) {
    int differ = 0, all = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(s.h, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(s.w, int(r.xMax())); ++x, ++all) {
        const size_t i = (size_t(y) * s.w + size_t(x)) * 4;
        differ += std::abs(shot[i] - bare[i]) + std::abs(shot[i + 1] - bare[i + 1]) +
                      std::abs(shot[i + 2] - bare[i + 2]) >
                  30;
      }
    return all ? float(differ) / float(all) : 0.0f;
  };

  auto check = [&](const std::vector<engine::GameObject*>& bar, const char* which) {
    for (size_t i = 0; i < bar.size(); ++i) {
      const Rect r = UISystem::ScreenRect(*bar[i]);
      SCOPED_TRACE(std::string(which) + " " + bar[i]->name());
      EXPECT_GE(r.x, -0.5f);
      EXPECT_LE(r.xMax(), float(s.w) + 0.5f);
      EXPECT_GE(r.y, float(s.top) - 0.5f) << "below the cut-out";
      EXPECT_LE(r.yMax(), float(s.h - s.bottom) + 0.5f) << "above the cut-out";
      EXPECT_GT(drawnShare(r), 0.5f) << "drawn where the layout puts it";
      for (size_t j = i + 1; j < bar.size(); ++j) {
        const Rect o = UISystem::ScreenRect(*bar[j]);
        const bool apart = r.xMax() <= o.x + 0.5f || o.xMax() <= r.x + 0.5f || r.yMax() <= o.y + 0.5f ||
                           o.yMax() <= r.y + 0.5f;
        EXPECT_TRUE(apart) << "overlaps " << bar[j]->name();
      }
    }
  };
  check(bottomBar, "bottom");
  check(topBar, "top");
  // The counters' texts lie inside their backings.
  for (const char* p : {"top/gold/txtValue", "top/diamond/txtValue"}) {
    engine::Transform* t = top->transform().Find(p);
    ASSERT_NE(t, nullptr) << p;
    const Rect r = UISystem::ScreenRect(t->gameObject()), b = UISystem::ScreenRect(t->parent()->gameObject());
    EXPECT_TRUE(r.x >= b.x - 0.5f && r.xMax() <= b.xMax() + 0.5f && r.y >= b.y - 0.5f &&
                r.yMax() <= b.yMax() + 0.5f)
        << p;
  }
}

// 9:16, 9:19.5 and 9:20 phones and a 3:4 tablet, each with no cut-out and with one (a
// notch above, the gesture bar below).
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreenShapeShot,
    ::testing::Values(Shape{"9x16", 540, 960, 0, 0}, Shape{"9x16_cutout", 540, 960, 60, 30},
                      Shape{"9x19_5", 540, 1170, 0, 0}, Shape{"9x19_5_cutout", 540, 1170, 70, 35},
                      Shape{"9x20", 540, 1200, 0, 0}, Shape{"9x20_cutout", 540, 1200, 75, 35},
                      Shape{"3x4", 768, 1024, 0, 0}, Shape{"3x4_cutout", 768, 1024, 40, 30}),
    [](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

class LandscapeShot : public StartedGame {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
  void Configure(engine::AppOptions& o) const override {
    o.windowWidth = 960;
    o.windowHeight = 540;
  }
  void BeforeStart() override {
    hooks.setTopPage = [] {
      TopPage::Register();
      UIManager::SetTopPageAsync<TopPage>();
    };
  }
};

TEST_F(LandscapeShot, ALandscapeWindowShowsThePortraitGameWholeBetweenBlackBars) {
  auto* top = dynamic_cast<TopPage*>(UIManager::topPage.Get());
  ASSERT_NE(top, nullptr);
  app->StepFrame();
  const SDL_Rect v = app->view();
  ASSERT_EQ(v.w, 405);
  ASSERT_EQ(v.h, 540);
  std::vector<uint8_t> px(size_t(960) * 540 * 4);
  ASSERT_EQ(SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), 960 * 4), 0);
  auto at = [&](int x, int y) { return &px[(size_t(y) * 960 + size_t(x)) * 4]; };
  for (int y : {5, 270, 535})
    for (int x : {3, v.x - 3, v.x + v.w + 3, 956}) {
      const uint8_t* p = at(x, y);
      EXPECT_EQ(p[0] + p[1] + p[2], 0) << "a bar at " << x << "," << y;
    }

  // The settings button, which a cut-off layout lost, and the bottom buttons are inside
  // the view, the bottom ones below the restaurant's top bar.
  engine::Transform* set = top->transform().Find("top/btnSet");
  ASSERT_NE(set, nullptr);
  const Rect s = UISystem::ScreenRect(set->gameObject());
  EXPECT_GE(s.x, 0.0f);
  EXPECT_LE(s.xMax(), float(v.w) + 0.5f);
  EXPECT_GE(s.y, 0.0f);
  const Rect b = UISystem::ScreenRect(*Node("down/btnLevelUp"));
  EXPECT_LE(b.yMax(), float(v.h) + 0.5f);
  EXPECT_GT(b.y, s.yMax());

  // A tap on the settings button as the window shows it opens the settings.
  const Vec2 c = s.center();
  SDL_Event down = FingerEvent(SDL_FINGERDOWN, 1, (float(v.x) + c.x) / 960.0f, (float(v.y) + c.y) / 540.0f);
  SDL_Event up = down;
  up.type = SDL_FINGERUP;
  app->PushEvent(down);
  app->StepFrame();
  app->PushEvent(up);
  app->StepFrame();
  EXPECT_TRUE(app->StepUntil([] { return !UIManager::isLoad && SettingsOpen(); }, 120))
      << "the settings page opens";
}

}  // namespace

// A phone's activity reports its cut-out through its native method, from its own thread,
// whenever the window's insets change; the next frame keeps the bars clear of it, as
// --safe-area does.
class ReportedCutOut : public StartedGame {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
  void Configure(engine::AppOptions& o) const override {
    o.windowWidth = 540;
    o.windowHeight = 1170;
  }
  void BeforeStart() override {
    hooks.setTopPage = [] {
      TopPage::Register();
      UIManager::SetTopPageAsync<TopPage>();
    };
  }
  static void Report(int top, int bottom) {
    std::thread([=] {
      Java_org_diner_game_DinerActivity_nativeSetSafeArea(nullptr, nullptr, top, bottom);
    }).join();
  }
};

TEST_F(ReportedCutOut, TheActivitysInsetsMoveTheTopBarDownAndTheBottomBarUp) {
  auto* top = dynamic_cast<TopPage*>(UIManager::topPage.Get());
  ASSERT_NE(top, nullptr);
  engine::Transform* gold = top->transform().Find("top/gold");
  engine::GameObject* build = Node("down/btnBuild");
  ASSERT_NE(gold, nullptr);
  ASSERT_NE(build, nullptr);
  build->SetActive(true);
  app->StepFrame();
  UISystem::Layout();
  const Rect goldBefore = UISystem::ScreenRect(gold->gameObject());
  const Rect buildBefore = UISystem::ScreenRect(*build);
  ASSERT_LT(goldBefore.y, 80.0f) << "the bar starts above where the cut-out will be";

  Report(120, 60);
  EXPECT_EQ(app->renderContext().safeTop, 0) << "taken at the next frame, on the game's thread";
  app->StepFrame();
  UISystem::Layout();
  EXPECT_EQ(app->renderContext().safeTop, 120);
  EXPECT_EQ(app->renderContext().safeBottom, 60);
  const Rect goldCut = UISystem::ScreenRect(gold->gameObject());
  const Rect buildCut = UISystem::ScreenRect(*build);
  EXPECT_GE(goldCut.y, 120.0f - 0.5f);
  EXPECT_LE(buildCut.yMax(), 1170.0f - 60.0f + 0.5f);
  EXPECT_LT(buildCut.yMax(), buildBefore.yMax() - 1.0f);

  // A later report replaces it (the bars shown or hidden, a rotation).
  Report(0, 0);
  app->StepFrame();
  UISystem::Layout();
  EXPECT_NEAR(UISystem::ScreenRect(gold->gameObject()).y, goldBefore.y, 0.5f);
  EXPECT_NEAR(UISystem::ScreenRect(*build).yMax(), buildBefore.yMax(), 0.5f);
}
