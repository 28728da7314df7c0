// The moving-on pages drawn offscreen over restaurant 1 at 540 x 960: the renovation page,
// the map, the loading page (with its failure message), the new-level page, the upgrade
// page and the offline page. On each, every text that shows fits its rectangle, its ink is
// drawn inside it, and the ink stands well apart from what it is drawn on.
#include <SDL.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/screens/LevelLoadPage.h"
#include "game/screens/MapPage.h"
#include "game/screens/NewLevelPage.h"
#include "game/screens/OfflinePage.h"
#include "game/screens/RenovatePage.h"
#include "game/screens/UpgradePage.h"
#include "screens/MovingOn.h"

using engine::Rect;
using engine::ui::UISystem;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int64_t kNow = 1710504000;

struct Rgb {
  int r, g, b;
};

struct Picture {
  std::vector<uint8_t> px;
  const uint8_t* At(int x, int y) const { return &px[(size_t(y) * kWidth + size_t(x)) * 4]; }
  static bool Near(const uint8_t* p, Rgb c, int tol) {
    return std::abs(p[0] - c.r) <= tol && std::abs(p[1] - c.g) <= tol && std::abs(p[2] - c.b) <= tol;
  }
  template <class F>
  void Each(Rect r, F&& f) const {
    for (int y = std::max(0, int(r.y)); y < std::min(kHeight, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(kWidth, int(r.xMax())); ++x) f(At(x, y));
  }
  int Count(Rect r, Rgb c) const {
    int n = 0;
    Each(r, [&](const uint8_t* p) { n += Near(p, c, 12); });
    return n;
  }
  // The commonest colour in `r`: what a text there is drawn on.
  Rgb Backdrop(Rect r) const {
    std::map<uint32_t, int> seen;
    Each(r, [&](const uint8_t* p) { ++seen[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]]; });
    uint32_t best = 0;
    int most = 0;
    for (auto [c, n] : seen)
      if (n > most) best = c, most = n;
    return {int(best >> 16), int(best >> 8 & 255), int(best & 255)};
  }
};

// Emoji and symbols are drawn in their own colours; letters and digits in the text's.
bool HasLettersOrDigits(const std::string& s) {
  for (unsigned char c : s)
    if (std::isalnum(c)) return true;
  return false;
}

bool Inside(const Rect& in, const Rect& r) {
  return r.x >= in.x - 0.5f && r.y >= in.y - 0.5f && r.xMax() <= in.xMax() + 0.5f &&
         r.yMax() <= in.yMax() + 0.5f;
}

class MovingShotTest : public StartedGame {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
  void BeforeStart() override {
    // Away long enough for the offline page, with the first station unlocked.
    movingtest::WriteSave(dir, movingtest::ReturningPlayer(kNow, 3 * 3600, 12));
    hooks = ShippedHooks(GameOptions{});
  }
  Picture Grab() {
    app->StepFrame();
    Picture pic;
    pic.px.resize(size_t(kWidth) * kHeight * 4);
    EXPECT_EQ(
        SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pic.px.data(), kWidth * 4), 0)
        << SDL_GetError();
    return pic;
  }
  // Every text that shows on `page`, checked in the frame drawn now.
  void CheckTexts(BasePage& page) {
    SCOPED_TRACE(page.name());
    const Picture shot = Grab();
    UISystem::Layout();
    int checked = 0;
    std::vector<engine::GameObject*> nodes{&page.gameObject()};
    for (size_t i = 0; i < nodes.size(); ++i)
      for (engine::Transform* c : nodes[i]->transform().children())
        if (c->gameObject().activeSelf()) nodes.push_back(&c->gameObject());
    for (engine::GameObject* go : nodes) {
      auto* text = go->GetComponent<engine::ui::Text>();
      if (!text || text->text.empty()) continue;
      const Rect r = UISystem::ScreenRect(*go);
      // Under a mask, only what the mask shows whole (a list's visible rows).
      bool clipped = false;
      for (engine::Transform* t = go->transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<engine::ui::Mask>())
          clipped = clipped || !Inside(UISystem::ScreenRect(t->gameObject()), r);
      if (clipped || !Inside({0, 0, float(kWidth), float(kHeight)}, r)) continue;
      SCOPED_TRACE("\"" + text->text + "\" at " + go->name());
      const engine::Vec2 size = text->PreferredSize();
      auto* rt = go->GetComponent<engine::ui::RectTransform>();
      EXPECT_LE(size.x, rt->rect().width + 1.0f) << "too wide for its rectangle";
      EXPECT_LE(size.y, rt->rect().height + 1.0f) << "too tall for its rectangle";
      ++checked;
      if (!HasLettersOrDigits(text->text)) continue;
      const engine::Color c = engine::ui::Multiply(text->color, text->tint);
      const Rgb ink{c.R8(), c.G8(), c.B8()};
      EXPECT_GE(shot.Count(r, ink), 8) << "its ink is drawn inside its rectangle";
      const Rgb back = shot.Backdrop(r);
      EXPECT_GT(std::abs(ink.r - back.r) + std::abs(ink.g - back.g) + std::abs(ink.b - back.b), 150)
          << "ink " << ink.r << "," << ink.g << "," << ink.b << " on " << back.r << "," << back.g << ","
          << back.b;
    }
    EXPECT_GE(checked, 2);
  }
  template <class T>
  T* Await() {
    app->StepUntil([] { return movingtest::FindPage<T>() != nullptr; }, 30);
    T* p = movingtest::FindPage<T>();
    DINER_REQUIRE(p, "the page opened");
    return p;
  }
};

TEST_F(MovingShotTest, EveryTextOfTheMovingOnPagesIsInsideItsRectangleAndReadable) {
  OfflinePage* offline = Await<OfflinePage>();
  CheckTexts(*offline);
  offline->Claim();
  app->StepFrame();

  GameData::SetCurGold(BigDecimal(500));
  UIManager::OpenPageAsync<UpgradePage>();
  CheckTexts(*Await<UpgradePage>());
  UIManager::CloseCurPage();

  UIManager::OpenPageAsync<RenovatePage>();
  RenovatePage* renovate = Await<RenovatePage>();
  CheckTexts(*renovate);
  UIManager::OpenPageAsync<MapPage>();
  CheckTexts(*Await<MapPage>());
  UIManager::CloseCurPage();
  UIManager::CloseCurPage();

  UIManager::SetConstPageAsync<LevelLoadPage>(1.5f);
  LevelLoadPage* loading = Await<LevelLoadPage>();
  app->StepSeconds(0.7);
  CheckTexts(*loading);
  loading->ShowError("Could not load Assets/GameAssets/Scene/Level2Missing.scene.", [] {});
  CheckTexts(*loading);

  UIManager::SetConstPageAsync<NewLevelPage>(
      NewLevelPageArg{.levelConfig = ConfigManager::TryGetLevelConfig(2), .callback = [] {}});
  CheckTexts(*Await<NewLevelPage>());
}

}  // namespace
