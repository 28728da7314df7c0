// The tutorial's hints, the spotlight and the skill screen as drawn, offscreen at 540 x 960:
// each picture is compared with the same moment drawn without the piece looked for, so
// what changed is that piece, and where it changed is where the layout puts it.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "GuideGame.h"
#include "engine/physics/BoxCollider.h"
#include "game/config/CommodityConfig.h"
#include "game/screens/ActiveSkillPage.h"
#include "game/screens/TipManager.h"
#include "game/sim/InvestorManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/PlayerActions.h"
#include "game/ui/ItemList.h"
#include "game/util/TimeTool.h"

namespace {

using engine::Rect;
using engine::Vec2;

// The offscreen frame's size in pixels. Shot's indexing, Grab's read buffer and the y flips all
// rely on it matching what the renderer draws.
constexpr int kW = 540, kH = 960;

// One drawn frame, rows from the top as window points are.
struct Shot {
  // Four bytes a pixel in the order R, G, B, A, with no padding between rows, so a row is kW * 4
  // bytes.
  std::vector<uint8_t> px;
  // Does no bounds check: callers reach it through Each, which clips to the frame.
  const uint8_t* At(int x, int y) const { return &px[(size_t(y) * kW + size_t(x)) * 4]; }
  float Luma(int x, int y) const {
    const uint8_t* p = At(x, y);
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
  // Calls f for each pixel of `r` that lies in the frame. Edges are cut to whole pixels and the
  // far edge is left out: x 10.7 with width 5 visits columns 10 to 14. A rect wholly outside
  // visits nothing.
  template <class F>
  void Each(Rect r, F&& f) const {
    for (int y = std::max(0, int(r.y)); y < std::min(kH, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(kW, int(r.xMax())); ++x) f(x, y);
  }
  // Pixels of `r` that differ from `o` by more than `tol` in some channel.
  int Changed(const Shot& o, Rect r, int tol = 24) const {
    int n = 0;
    Each(r, [&](int x, int y) {
      const uint8_t *a = At(x, y), *b = o.At(x, y);
      // A pixel counts once however many channels differ; alpha is not compared.
      n += std::abs(a[0] - b[0]) > tol || std::abs(a[1] - b[1]) > tol || std::abs(a[2] - b[2]) > tol;
    });
    return n;
  }
  // The mean ratio of this picture's brightness to `o`'s over `r` (pixels bright enough in o).
  float Darkening(const Shot& o, Rect r) const {
    double sum = 0;
    int n = 0;
    Each(r, [&](int x, int y) {
      const float base = o.Luma(x, y);
      // Dark pixels are skipped because dividing by a small base would let tiny differences swing
      // the mean, and a zero base has no ratio.
      if (base < 40) return;
      sum += Luma(x, y) / base;
      ++n;
    });
    // With no bright pixel the answer is 1, "not darkened", so a test expecting darkness fails on
    // an empty region instead of passing. A pixel going from 200 to 60 contributes 0.3.
    return n ? float(sum / n) : 1.0f;
  }
  // Share of `r` close to the colour.
  float Share(Rect r, uint32_t rgb, int tol = 20) const {
    int n = 0, all = 0;
    Each(r, [&](int x, int y) {
      const uint8_t* p = At(x, y);
      ++all;
      // The colour is 0xRRGGBB, and the shift binds before the mask: 0x3A7BD5 gives 58, 123, 213.
      // Unlike in Changed, a difference of exactly `tol` still passes.
      n += std::abs(p[0] - int(rgb >> 16)) <= tol && std::abs(p[1] - int(rgb >> 8 & 255)) <= tol &&
           std::abs(p[2] - int(rgb & 255)) <= tol;
    });
    return all ? float(n) / float(all) : 0.0f;
  }
};

class GuideShotsTest : public GuideGame {
 protected:
  void Configure() override {
    options.backend = engine::Backend::Offscreen;
    // Still false during the fixture's first set-up; a test that wants investors sets it and then
    // calls Restart().
    if (investors) {
      game.level = 2;
      options.dt = 0.1;
      options.dtGiven = true;
    }
  }
  // The frame drawn now; kept as a PNG under DINER_KEEP_SHOTS when that names a folder.
  Shot Grab(const char* name) {
    // A change such as SetActive shows only once a frame is drawn, so two successive shots are
    // also one game step apart. Thresholds on the pair have to leave room for that movement.
    app->StepFrame();
    Shot s;
    s.px.resize(size_t(kW) * kH * 4);
    // The call is given no buffer size, so px must already hold the whole frame. RGBA32 means R,
    // G, B, A in memory on either byte order, which is what At's callers index.
    EXPECT_EQ(SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, s.px.data(), kW * 4), 0)
        << SDL_GetError();
    if (const char* keep = std::getenv("DINER_KEEP_SHOTS"))
      if (SDL_Surface* surf =
              SDL_CreateRGBSurfaceWithFormatFrom(s.px.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_RGBA32)) {
        // The surface borrows s.px without copying it, so it has to be saved and freed while `s`
        // is alive. A failed save does not fail the test.
        IMG_SavePNG(surf, (std::string(keep) + "/" + name + ".png").c_str());
        SDL_FreeSurface(surf);
      }
    return s;
  }
  // Clears what the tutorial is showing, then replaces the list of completed guides with `codes`.
  // Guides left out of the list can still come up, which the arrow test needs.
  void Quiet(std::vector<int32_t> codes) {
    GuideManager::CloseCurGuide();
    Guides()->CloseMask();
    Guides()->GetArrow()->SetActive(false);
    GameData::playerData->guides = std::move(codes);
  }
  static engine::GameObject* FirstUnlockMarker() {
    auto* l = TipManager::I()->unlockList->GetComponent<ItemList>();
    // Rows are tried in list order; empty references and inactive markers are passed over, and
    // null means none is showing.
    for (const auto& row : l->itemList)
      if (engine::GameObject* go = row.Get(); go && go->activeInHierarchy()) return go;
    return nullptr;
  }
  // A window point of the restaurant.
  static Vec2 OnScreen(engine::Vec3 world) {
    // Screen points count y from the bottom and shots from the top, so y is flipped: 200 becomes
    // 760.
    const Vec2 s = CoordinateTools::WorldToScreenPoint(engine::Camera::main(), world);
    return {s.x, float(kH) - s.y};
  }

  bool investors = false;
};

TEST_F(GuideShotsTest, TheArrowPointsDownAtTheFirstStationsUnlockMarker) {
  Quiet({2});
  // Guide01 comes with the first order a waiter takes.
  ASSERT_TRUE(app->StepUntil([] { return Showing() == "Guide01"; }, 60 * 90)) << "showing: " << Showing();
  engine::GameObject* marker = FirstUnlockMarker();
  ASSERT_NE(marker, nullptr);
  // The guide keeps its arrow shown; its glyph is what is hidden for the second picture.
  engine::GameObject* glyph = &Guides()->GetArrow()->transform().Find("icon")->gameObject();
  const Shot with = Grab("guide01_arrow");
  glyph->SetActive(false);
  const Shot without = Grab("guide01_none");
  glyph->SetActive(true);

  // The arrow's tip lies on the marker (a tap there reaches it) and the glyph stands above.
  const Vec2 tip = *Guides()->curGuide->ArrowTip();
  const engine::BoxCollider* box = marker->GetComponent<engine::BoxCollider>();
  // The tip is a window point, so its y is flipped back to the camera's bottom-up screen before
  // casting the ray.
  const engine::Ray ray =
      engine::Camera::main()->ScreenPointToRay(engine::Vec3{tip.x, float(kH) - tip.y, 0.0f});
  float distance = 0;
  EXPECT_TRUE(box->Raycast(ray, 1000.0f, distance)) << "the tip is over the unlock marker";
  // This box ends 5 pixels over the tip and the next starts 30 under it, so pixels right at the
  // tip count for neither. 900 changed pixels are about a ninth of the box.
  const Rect above{tip.x - 45, tip.y - 95, 90, 90};
  const Rect below{tip.x - 45, tip.y + 30, 90, 90};
  EXPECT_GT(with.Changed(without, above), 900) << "the glyph is drawn above the tip";
  EXPECT_LT(with.Changed(without, below), 20) << "nothing of it under the tip";
  // The 400 spare pixels cover glyph parts outside the box and whatever moved between the two
  // frames.
  EXPECT_LT(with.Changed(without, {0, 0, float(kW), float(kH)}), with.Changed(without, above) + 400)
      << "nothing else changed";
}

TEST_F(GuideShotsTest, TheMaskDarkensAllButTheOneButtonItLetsThrough) {
  ASSERT_EQ(Showing(), "Guide1");
  const ShownMask shown = MaskShowing();
  ASSERT_TRUE(shown.mask);
  const Shot with = Grab("guide1_mask");
  shown.mask->gameObject().SetActive(false);
  Guides()->GetArrow()->SetActive(false);
  const Shot without = Grab("guide1_none");

  const Rect hole = HoleOnScreen(*shown.mask);
  const Rect button = RectOf(*MainNode("down/btnLevelUp"));
  // Six pixels are trimmed from each side so that blended edges do not count. A 120 x 60 button
  // leaves 108 x 48 = 5184 pixels, of which at most 102 may differ.
  const Rect inside{button.x + 6, button.y + 6, button.width - 12, button.height - 12};
  EXPECT_LT(with.Changed(without, inside), int(inside.width * inside.height * 0.02f))
      << "the button shows as it is";
  // Strips above, below, left and right of the hole, each kept 4 pixels off its edge.
  for (const Rect& far :
       {Rect{0, 0, float(kW), hole.y - 4}, Rect{0, hole.yMax() + 4, float(kW), 40},
        Rect{0, hole.y, hole.x - 4, hole.height}, Rect{hole.xMax() + 4, hole.y, 60, hole.height}}) {
    const float k = with.Darkening(without, far);
    EXPECT_GT(k, 0.15f) << "the world stays visible under the mask at " << far.x << "," << far.y;
    EXPECT_LT(k, 0.45f) << "darkened at " << far.x << "," << far.y;
  }
}

TEST_F(GuideShotsTest, TheSpotlightIsAroundTheFirstInvestor) {
  investors = true;
  Restart();
  // With all eight codes complete, no tutorial hint's mask can be the one MaskShowing finds below.
  Quiet({1, 2, 3, 4, 5, 6, 7, 8});
  BuildMono* b = BuildManager::I()->buildMonos[0].Get();
  GameData::AddGold(BigDecimal(b->commodityConfig->UnlockPrice));
  ASSERT_TRUE(PlayerActions::UnlockStation(*b));
  // At 0.1 seconds a step this waits up to 300 seconds of game time; investors only come once a
  // station is unlocked.
  ASSERT_TRUE(app->StepUntil([] { return InvestorManager::I()->isInvestor; }, 3000));
  const ShownMask spot = MaskShowing();
  ASSERT_TRUE(spot.mask);
  const Shot with = Grab("investor_spotlight");
  spot.mask->gameObject().SetActive(false);
  Guides()->Spotlight()->jiantou->SetActive(false);
  const Shot without = Grab("investor_none");

  const Rect hole = HoleOnScreen(*spot.mask);
  const Vec2 c = hole.center();
  const float r = hole.width * 0.5f;
  const Vec2 feet = OnScreen(InvestorManager::I()->Prefab->transform().position());
  EXPECT_LT(std::hypot(feet.x - c.x, feet.y - c.y), r * 0.5f) << "the hole is centred near the investor";
  // Clear inside the circle, dark outside it, dark in the box's corners too.
  const Rect core{c.x - r * 0.6f, c.y - r * 0.6f, r * 1.2f, r * 1.2f};
  // The core's half side is 0.6 r, so its corners lie about 0.85 r from the centre, still inside
  // the circle.
  EXPECT_GT(with.Darkening(without, core), 0.95f);
  // A square this small in the box's corner comes no nearer the centre than about 1.24 r, so a
  // round hole leaves it dark while a square one would not.
  const float corner = r * 0.12f;
  EXPECT_LT(with.Darkening(without, {hole.x, hole.y, corner, corner}), 0.5f) << "a round hole";
  EXPECT_LT(with.Darkening(without, {c.x - r, hole.yMax() + 10, 2 * r, 60}), 0.5f);
}

TEST_F(GuideShotsTest, TheSkillScreenInEachState) {
  Quiet({1, 2, 3, 4, 5, 6, 7, 8});
  BuildMono* b = BuildManager::I()->buildMonos[0].Get();
  ASSERT_TRUE(PlayerActions::UnlockStation(*b));
  TapNode(MainNode("top/btnActiveSkill"));
  ActiveSkillPage* page = nullptr;
  ASSERT_TRUE(app->StepUntil(
      [&page] {
        // The assignment inside the condition leaves `page` set on a match and null otherwise, so
        // the pointer is valid once the wait succeeds.
        for (const auto& p : UIManager::activePages)
          if ((page = dynamic_cast<ActiveSkillPage*>(p.Get()))) return true;
        return false;
      },
      60));
  struct Look {
    const char* name;
    engine::ObjectRef button;
    uint32_t colour;
  };
  // Grab steps a frame first, so the button checks see the state just drawn. A failed ASSERT here
  // leaves only the lambda, and the test goes on to its next state.
  auto check = [&](const Look& look, const std::vector<engine::ObjectRef>& hidden) {
    SCOPED_TRACE(look.name);
    const Shot s = Grab(look.name);
    const Rect r = RectOf(*look.button.Get());
    ASSERT_GT(r.width, 100.0f);
    EXPECT_GT(s.Share(r, look.colour), 0.5f) << "its button is drawn";
    for (const engine::ObjectRef& h : hidden) EXPECT_FALSE(Shown(h.Get()));
  };
  // Exactly one of the page's four buttons shows in each state, so every call lists the other
  // three as hidden.
  check({"skill_unselect", page->btnSelect, 0x3A7BD5}, {page->btnStart, page->btnStop, page->btnCD});
  // The picker: the locked commodities' rows under their mask.
  TapNode(page->btnSelect.Get());
  ActiveSkillSelectPage* picker = nullptr;
  ASSERT_TRUE(app->StepUntil(
      [&picker] {
        for (const auto& p : UIManager::tipPages)
          if ((picker = dynamic_cast<ActiveSkillSelectPage*>(p.Get()))) return true;
        return false;
      },
      60));
  app->StepFrames(2);
  const Shot rows = Grab("skill_picker");
  auto* list = picker->transform().Find("content/list")->gameObject().GetComponent<ItemList>();
  ASSERT_EQ(list->itemList.size(), LevelManager::I()->commodityConfigs.size());
  // Only the first station was unlocked above, so row 0 stands for an unlocked commodity and row 2
  // for a locked one.
  const Rect unlockedRow = RectOf(*list->itemList[0].Get()), locked = RectOf(*list->itemList[2].Get());
  EXPECT_LT(rows.Share(locked, 0xFFFFFF, 10), 0.2f) << "a locked row is masked";
  EXPECT_GT(rows.Share(unlockedRow, 0xFFFFFF, 10), 0.3f) << "an unlocked row is not";
  UIManager::CloseCurPage();
  // The choice is set on the page directly instead of by tapping a picker row, so Refresh has to
  // be called for it to show.
  page->curSelectConfig = LevelManager::I()->commodityConfigs[0];
  page->Refresh();
  ASSERT_TRUE(app->StepUntil([page] { return Shown(page->selectIcon.Get()); }, 30));
  check({"skill_select", page->btnStart, 0xF2B134}, {page->btnSelect, page->btnStop, page->btnCD});
  const Shot picked = Grab("skill_select_icon");
  EXPECT_GT(picked.Share(RectOf(*page->selectIcon.Get()), 0xFFFFFF, 30), 0.0f);
  TapNode(page->btnStart.Get());
  check({"skill_open", page->btnStop, 0xC0392B}, {page->btnSelect, page->btnStart, page->btnCD});
  const Shot open = Grab("skill_open_state");
  // Text is thin strokes over a background, so a 3% share within a wide tolerance is enough.
  EXPECT_GT(open.Share(RectOf(*page->state.Get()), 0x2FA84F, 40), 0.03f) << "the running state's text";
  // Moves the clock on instead of playing the running time out; the frame after it lets the page
  // change to its cooldown button.
  AdvanceClock(10.0);
  app->StepFrame();
  check({"skill_cd", page->btnCD, 0x8A8A8A}, {page->btnSelect, page->btnStart, page->btnStop});
}

}  // namespace
