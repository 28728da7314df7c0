// A drawn frame of restaurant 1 with the main screen and the top bar, brought up by the
// real start-up on the offscreen backend: station 1 unlocked through its marker in the world
// and the unlock panel, then selected by a tap on it; the information panel, its texts and
// the currency counters looked for in the pixels, at the rectangles the UI tree gives them.
#include <SDL.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "StartedGame.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/MainPage.h"
#include "game/screens/TipManager.h"
#include "game/screens/TopPage.h"
#include "game/sim/BuildMono.h"
#include "game/ui/ItemList.h"
#include "game/ui/UIManager.h"

using engine::Rect;
using engine::ui::UISystem;

namespace {

constexpr int kWidth = 540, kHeight = 960;  // the offscreen picture of StartedGame

struct Rgb {
  int r, g, b;
};
constexpr Rgb kPanel{0xFF, 0xF4, 0xDC};  // the panel's card
constexpr Rgb kWhite{255, 255, 255};     // the counters

// One frame read back from the renderer, rows from the top as the UI's rectangles are.
struct Picture {
  std::vector<uint8_t> px;
  const uint8_t* At(int x, int y) const { return &px[(size_t(y) * kWidth + size_t(x)) * 4]; }
  static bool Near(const uint8_t* p, Rgb c, int tol) {
    return std::abs(p[0] - c.r) <= tol && std::abs(p[1] - c.g) <= tol && std::abs(p[2] - c.b) <= tol;
  }
  template <class F>
  void Each(Rect r, F&& f) const {
    for (int y = std::max(0, int(r.y)); y < std::min(kHeight, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(kWidth, int(r.xMax())); ++x) f(x, y, At(x, y));
  }
  int Count(Rect r, Rgb c, int tol = 10) const {
    int n = 0;
    Each(r, [&](int, int, const uint8_t* p) { n += Near(p, c, tol); });
    return n;
  }
  float Share(Rect r, Rgb c, int tol = 10) const {
    const float area = std::max(1.0f, float(int(r.width) * int(r.height)));
    return float(Count(r, c, tol)) / area;
  }
  // The commonest colour in `r`: what a text there is drawn on.
  Rgb Backdrop(Rect r) const {
    std::map<uint32_t, int> seen;
    Each(r, [&](int, int, const uint8_t* p) { ++seen[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]]; });
    uint32_t best = 0;
    int most = 0;
    for (auto [c, n] : seen)
      if (n > most) best = c, most = n;
    return {int(best >> 16), int(best >> 8 & 255), int(best & 255)};
  }
  // Whether the pixels of colour `c` in `r` are the same ones in both pictures: the text
  // drawn there did not change, whatever moved behind a translucent backing.
  bool SameInk(const Picture& o, Rect r, Rgb c) const {
    bool same = true;
    Each(r,
         [&](int x, int y, const uint8_t* p) { same = same && Near(p, c, 10) == Near(o.At(x, y), c, 10); });
    return same;
  }
};

class MainShotTest : public StartedGame {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
  void BeforeStart() override {
    engine::Random::InitState(3);
    hooks.setTopPage = [] {
      TopPage::Register();
      UIManager::SetTopPageAsync<TopPage>();
    };
  }
  void SetUp() override {
    StartedGame::SetUp();
    if (HasFatalFailure()) return;
    main = page;
    top = dynamic_cast<TopPage*>(UIManager::topPage.Get());
    ASSERT_NE(top, nullptr);
    station = stations[0];
  }

  static engine::GameObject* Node(engine::Component& on, const std::string& p) {
    engine::Transform* t = on.transform().Find(p);
    return t ? &t->gameObject() : nullptr;
  }
  // The node's rectangle in window pixels, from the laid-out tree.
  static Rect RectOf(engine::Component& on, const std::string& p) {
    engine::GameObject* go = Node(on, p);
    EXPECT_NE(go, nullptr) << p;
    if (!go) return {};
    UISystem::Layout();
    return UISystem::ScreenRect(*go);
  }
  // The colour a text is drawn in.
  static Rgb InkOf(engine::Component& on, const std::string& p) {
    auto* text = Node(on, p)->GetComponent<engine::ui::Text>();
    const engine::Color c = engine::ui::Multiply(text->color, text->tint);
    return {c.R8(), c.G8(), c.B8()};
  }
  // A finger on the station's body.
  void TapStation() {
    engine::GameObject* body = station->root.Get();
    auto* box = body ? body->GetComponent<engine::BoxCollider>() : nullptr;
    ASSERT_NE(box, nullptr);
    TapWorld(box->bounds().center);
  }
  Picture Grab() {
    Picture pic;
    pic.px.resize(size_t(kWidth) * kHeight * 4);
    EXPECT_EQ(
        SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pic.px.data(), kWidth * 4), 0)
        << SDL_GetError();
    return pic;
  }
  // The same moment drawn without any screen: what lies behind the user interface.
  Picture WorldOnly() {
    engine::WorldRenderer world;
    world.Draw(app->renderContext());
    SDL_RenderFlush(app->renderer());
    return Grab();
  }

  MainPage* main = nullptr;
  TopPage* top = nullptr;
  engine::Ref<BuildMono> station;
};

TEST_F(MainShotTest, TheSelectedStationsPanelAndTheCountersAreDrawnWhereTheLayoutPutsThem) {
  ASSERT_FALSE(station->IsUnLock()) << "a new player starts with station 1 locked";
  // A tap on the station's unlock marker in the world, then the panel's own button.
  TapWorld(FirstUnlockMarker());
  ASSERT_TRUE(Shown("unlockInfo"));
  ASSERT_EQ(main->curSelectBuildMono.Get(), station.Get());
  ASSERT_TRUE(Click("unlockInfo/content/btnUnlock"));
  ASSERT_TRUE(station->IsUnLock());
  ASSERT_FALSE(Shown("unlockInfo"));

  // Enough for one level-up; the counters settle after their count-up.
  GameData::SetCurGold(station->GetCurUpPrice() + BigDecimal(80));
  GameData::SetDiamond(35);
  app->StepSeconds(1.0);

  // A first tap may open the station's slot; tapping again selects it.
  for (int i = 0; i < 3 && !Shown("buildInfo"); ++i) TapStation();
  ASSERT_TRUE(Shown("buildInfo")) << "a tap on the station opens its panel";
  ASSERT_EQ(main->curSelectBuildMono.Get(), station.Get());

  app->StepFrame();
  const Picture shot = Grab();
  const Picture world = WorldOnly();

  // The card: its colour fills its rectangle and stops at its edges; the world has none of it.
  const Rect card = RectOf(*main, "buildInfo/content");
  ASSERT_GT(card.width, 100.0f);
  ASSERT_GT(card.height, 100.0f);
  EXPECT_GT(shot.Share(card, kPanel), 0.4f);
  EXPECT_LT(world.Share(card, kPanel), 0.02f);
  for (const Rect& band :
       {Rect{card.x - 6, card.y, 4, card.height}, Rect{card.xMax() + 2, card.y, 4, card.height},
        Rect{card.x, card.y - 6, card.width, 4}, Rect{card.x, card.yMax() + 2, card.width, 4}})
    EXPECT_LT(shot.Share(band, kPanel), 0.05f)
        << "card colour outside the card at " << band.x << "," << band.y;

  // Each text shows its colour inside its own rectangle, where the world behind had none.
  struct Label {
    engine::Component* page;
    const char* path;
  };
  const Label labels[] = {
      {main, "buildInfo/content/txtLv"},
      {main, "buildInfo/content/txtName"},
      {main, "buildInfo/content/price/txtValue"},
      {top, "top/gold/txtValue"},
      {top, "top/diamond/txtValue"},
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.path);
    auto* text = Node(*l.page, l.path)->GetComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text.empty());
    const Rgb ink = InkOf(*l.page, l.path);
    const Rect r = RectOf(*l.page, l.path);
    EXPECT_GE(shot.Count(r, ink), 8) << "\"" << text->text << "\" at " << r.x << "," << r.y;
    EXPECT_LE(world.Count(r, ink), 2);
    // Readable: the ink stands well apart from what it is drawn on.
    const Rgb back = shot.Backdrop(r);
    EXPECT_GT(std::abs(ink.r - back.r) + std::abs(ink.g - back.g) + std::abs(ink.b - back.b), 150)
        << "ink " << ink.r << "," << ink.g << "," << ink.b << " on " << back.r << "," << back.g << ","
        << back.b;
  }
  EXPECT_EQ(Text("buildInfo/content/txtLv"), "Level 1");

  // The level-up redraws the level and the gold in their own rectangles; the name's stays.
  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  ASSERT_EQ(station->lv, 2);
  app->StepFrame();
  const Picture after = Grab();
  const auto same = [&](engine::Component& page, const char* path) {
    return after.SameInk(shot, RectOf(page, path), InkOf(page, path));
  };
  EXPECT_FALSE(same(*main, "buildInfo/content/txtLv"));
  EXPECT_FALSE(same(*top, "top/gold/txtValue"));
  EXPECT_TRUE(same(*main, "buildInfo/content/txtName"));

  // A tap beside the card closes it, and it is gone from the picture.
  const Rect mask = RectOf(*main, "buildInfo/mask");
  UISystem::PointerDown({mask.x + 5, mask.yMax() - 5});
  UISystem::PointerUp({mask.x + 5, mask.yMax() - 5});
  app->StepFrame();
  ASSERT_FALSE(Shown("buildInfo"));
  const Picture closed = Grab();
  EXPECT_LT(closed.Share(card, kPanel), 0.02f);
  EXPECT_GE(closed.Count(RectOf(*top, "top/gold/txtValue"), kWhite), 15) << "the counters stay";
}

}  // namespace
