// What the world renderer puts on screen: painter's order, hidden objects, shapes and
// emoji on a small fixture, and the shipped restaurants with people and staff in them.
#include "render/Picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/EmojiCache.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "render/WorldView.h"

using namespace engine;
using testsupport::Hex;
using testsupport::Picture;
using testsupport::ScreenBox;
namespace fs = std::filesystem;

namespace {

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = std::make_unique<testsupport::WorldView>(
        fs::temp_directory_path() / ("diner-render-" + std::to_string(::getpid())), 540, 960);
    ASSERT_TRUE(view_->ok()) << view_->error();
    app_ = &view_->app();
  }
  void TearDown() override { view_.reset(); }
  // A camera straight above the origin looking down, 10 units of world across the height.
  Camera* TopCamera() {
    auto* go = GameObject::Create("Cam");
    go->transform().SetPosition({0, 20, 0});
    go->transform().SetEulerAngles({90, 0, 0});
    auto* c = go->AddComponent<Camera>();
    c->orthographicSize = 5;
    c->backgroundColor = Color::FromBytes(10, 10, 10);
    return c;
  }
  GameObject* Solid(const char* name, SolidShape shape, Vec3 pos, Vec3 size, uint32_t rgb) {
    RendererData d;
    d.shape = shape;
    d.size = {size.x, size.y, size.z};
    d.radius = size.x * 0.5f;
    d.height = size.y;
    d.color = Hex(rgb);
    auto* go = GameObject::Create(name);
    go->transform().SetPosition(pos);
    go->AddComponent<Renderer>(d);
    return go;
  }
  GameObject* Instance(const std::string& key, Vec3 at) { return view_->Instance(key, at); }
  Vec3 Pix(Vec3 world) { return Camera::main()->WorldToScreenPoint(world); }
  const LevelConfig* LoadLevel(int level) { return view_->LoadLevel(level); }
  Picture Grab() { return view_->Grab(); }

  std::unique_ptr<testsupport::WorldView> view_;
  App* app_ = nullptr;
};

TEST_F(PictureTest, NearerSolidsCoverFartherOnesWhateverTheirOrder) {
  TopCamera();
  // The tall box is made first and stands in the middle of the low one: it must cover it.
  Solid("Tall", SolidShape::Box, {0, 1, 0}, {1, 2, 1}, 0xE53935);
  Solid("Floor", SolidShape::Box, {0, 0, 0}, {8, 0.1f, 8}, 0x43A047);
  Solid("Low", SolidShape::Box, {0, 0.25f, 0}, {3, 0.5f, 3}, 0x1E88E5);
  Solid("Drum", SolidShape::Cylinder, {2, 0.5f, 3}, {1, 1, 1}, 0xFDD835);
  Solid("Mat", SolidShape::Disc, {-2, 0.06f, 3}, {1.2f, 0, 1.2f}, 0x8E24AA);
  auto* hidden = Solid("Hidden", SolidShape::Box, {-2, 1, -3}, {1, 2, 1}, 0xFFFFFF);
  hidden->SetActive(false);
  app_->StepFrame();
  const Picture p = Grab();
  auto at = [&](Vec3 w) {
    const Vec3 s = Pix(w);
    return p.At(int(s.x), int(s.y));
  };
  EXPECT_TRUE(Picture::LooksLike(at({0, 2, 0}), Hex(0xE53935)));
  EXPECT_TRUE(Picture::LooksLike(at({1, 0.5f, 1}), Hex(0x1E88E5)));
  EXPECT_TRUE(Picture::LooksLike(at({2.2f, 0.1f, -3}), Hex(0x43A047)));
  EXPECT_TRUE(Picture::LooksLike(at({2, 1, 3}), Hex(0xFDD835)));
  EXPECT_TRUE(Picture::LooksLike(at({-2, 0.06f, 3}), Hex(0x8E24AA)));        // the mat lies on the floor
  EXPECT_TRUE(Picture::LooksLike(at({-2, 0.1f, -3}), Hex(0x43A047)));        // the hidden box is not drawn
  EXPECT_TRUE(Picture::LooksLike(at({-2.5f, 0, 4.8f}), {10, 10, 10, 255}));  // off the floor: background
}

TEST_F(PictureTest, SmallThingsStandingOnTheGroundCastAShadowAroundTheirFoot) {
  TopCamera();
  Solid("Floor", SolidShape::Box, {0, 0, 0}, {9, 0.1f, 9}, 0xE0E0E0);
  Solid("Stool", SolidShape::Box, {0, 0.5f, 0}, {1, 1, 1}, 0x1E88E5);
  Solid("Lamp", SolidShape::Box, {3, 2, 0}, {1, 1, 1}, 0x1E88E5);             // in the air
  Solid("Counter", SolidShape::Box, {-2.5f, 0.5f, -2}, {3, 1, 3}, 0x1E88E5);  // too wide
  // On a round mat the shadow is blended over it.
  Solid("Mat", SolidShape::Disc, {1.6f, 0.06f, 3}, {2.4f, 0, 2.4f}, 0x8E24AA);
  Solid("Seat", SolidShape::Box, {1.6f, 0.5f, 3}, {0.6f, 1, 0.6f}, 0x1E88E5);
  app_->StepFrame();
  const Picture p = Grab();
  auto floorAt = [&](Vec3 w) {
    const Vec3 s = Pix(w);
    return int(p.At(int(s.x), int(s.y))[0]);
  };
  const int floor = floorAt({0, 0.05f, 3.5f});        // the lit floor, far from everything
  EXPECT_LT(floorAt({0.56f, 0.05f, 0}), floor - 20);  // just past the stool's side
  EXPECT_LT(floorAt({0, 0.05f, -0.56f}), floor - 20);
  EXPECT_EQ(floorAt({0.8f, 0.05f, 0}), floor);  // not far beyond it
  EXPECT_EQ(floorAt({3.56f, 0.05f, 0}), floor);
  EXPECT_EQ(floorAt({-0.94f, 0.05f, -2}), floor);
  const int mat = floorAt({1.6f, 0.06f, 4.0f});
  EXPECT_LT(floorAt({1.96f, 0.06f, 3}), mat - 20);
  EXPECT_LT(floorAt({1.6f, 0.06f, 2.64f}), mat - 20);
}

// Runs of pixels like `c` in row `y` from x0 to x1: how many, and how many pixels in all.
std::pair<int, int> RunsLike(const Picture& p, int y, int x0, int x1, Rgba c) {
  int runs = 0, n = 0;
  bool in = false;
  for (int x = std::max(0, x0); x <= std::min(p.w - 1, x1); ++x) {
    const bool like = Picture::LooksLike(p.At(x, y), c);
    runs += like && !in;
    n += like;
    in = like;
  }
  return {runs, n};
}

TEST_F(PictureTest, UprightFacesFillTheirWholeRectangleWhereverTheyLand) {
  TopCamera();
  // Tops of boxes as upright rectangles of many widths, each at many offsets across the
  // 16-pixel lines the fill is cut at: every row of each must be one unbroken run.
  const int widths[] = {15, 16, 17, 24, 31, 32, 33, 47, 65, 130};
  const float pixel = 10.0f / 960.0f;  // world units
  struct Placed {
    Vec3 lo, hi;
  };
  std::vector<Placed> boxes;
  float z = -4.8f;
  for (int w : widths)
    for (int k = 0; k < 8; ++k) {
      const float left = -2.6f + (3.3f * k + 0.4f) * pixel, depth = 7 * pixel;
      const Vec3 size{w * pixel, 0.1f, depth};
      const Vec3 at{left + size.x / 2, 0.05f, z + depth / 2};
      Solid("Top", SolidShape::Box, at, size, 0x1E88E5);
      boxes.push_back({at - size * 0.5f, at + size * 0.5f});
      z += depth + 4 * pixel;
    }
  ASSERT_LT(z, 4.9f);
  app_->StepFrame();
  const Picture p = Grab();
  for (const Placed& b : boxes) {
    const Vec3 a = Pix({b.lo.x, b.hi.y, b.lo.z}), c = Pix({b.hi.x, b.hi.y, b.hi.z});
    const int x0 = int(std::min(a.x, c.x)), x1 = int(std::max(a.x, c.x));
    const int y0 = int(std::min(a.y, c.y)), y1 = int(std::max(a.y, c.y));
    const int width = int(std::lround(std::fabs(c.x - a.x)));
    for (int y = y0 + 1; y < y1; ++y) {
      const auto [runs, n] = RunsLike(p, y, x0 - 3, x1 + 3, Hex(0x1E88E5));
      EXPECT_EQ(runs, 1) << "row " << y << " of the " << width << "-pixel face at x " << a.x;
      EXPECT_NEAR(n, width, 1) << "row " << y << " at x " << a.x;
    }
  }
}

TEST_F(PictureTest, DiscsAndCylinderCapsAreWholeRoundShapes) {
  TopCamera();
  Solid("Mat", SolidShape::Disc, {-1.35f, 0.06f, 0.3f}, {2.5f, 0, 2.5f}, 0x8E24AA);
  Solid("Drum", SolidShape::Cylinder, {1.33f, 0.5f, -0.2f}, {2.5f, 1, 2.5f}, 0xFDD835);
  app_->StepFrame();
  const Picture p = Grab();
  struct Round {
    Vec3 centre;
    uint32_t rgb;
    int sides;
  };
  for (const Round& r :
       {Round{{-1.35f, 0.06f, 0.3f}, 0x8E24AA, 28}, Round{{1.33f, 1, -0.2f}, 0xFDD835, 20}}) {
    const Vec3 m = Pix(r.centre);
    const float radius = 1.25f * 96.0f;
    int total = 0, left = p.w, right = -1;
    for (int y = int(m.y - radius) + 2; y < int(m.y + radius) - 1; ++y) {
      const auto [runs, n] = RunsLike(p, y, int(m.x - radius) - 3, int(m.x + radius) + 3, Hex(r.rgb));
      EXPECT_EQ(runs, 1) << "row " << y << " of " << std::hex << r.rgb;
      total += n;
      for (int x = int(m.x - radius) - 3; x <= int(m.x + radius) + 3; ++x)
        if (Picture::LooksLike(p.At(x, y), Hex(r.rgb))) left = std::min(left, x), right = std::max(right, x);
    }
    // Corners lie at the far left and right: the tips are there too.
    EXPECT_NEAR(left, m.x - radius, 2.0f) << std::hex << r.rgb;
    EXPECT_NEAR(right, m.x + radius, 2.0f) << std::hex << r.rgb;
    // The area of the regular polygon the shape is drawn as.
    const float area = 0.5f * r.sides * radius * radius * std::sin(2.0f * kPi / r.sides);
    EXPECT_NEAR(total, area, 0.02f * area) << std::hex << r.rgb;
  }
}

// The world renderer leaves out faces this says fill nothing: SDL's rasteriser must agree.
TEST(SoftwareRaster, ShapesSaidToFillNoPixelFillNone) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> at(2, 60), thin(-0.8f, 0.8f), along(-20, 20);
  int said = 0, drawn = 0;
  for (int t = 0; t < 4000; ++t) {
    // Slivers across or along the pixel grid, some a hair wide, some two pixels.
    const float x = at(rng), y = at(rng), spread = t % 3 == 0 ? 2.0f : 1.0f;
    SDL_Vertex v[3];
    for (SDL_Vertex& q : v) {
      const float a = thin(rng) * spread, b = along(rng);
      q = {t % 2 ? SDL_FPoint{x + a, y + b} : SDL_FPoint{x + b, y + a}, {255, 255, 255, 255}, {0, 0}};
    }
    const SDL_FPoint corners[3] = {v[0].position, v[1].position, v[2].position};
    if (!SoftwareFillsNoPixel(corners, 3)) continue;
    ++said;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, nullptr, v, 3, nullptr, 0);
    SDL_RenderFlush(renderer);
    bool any = false;
    for (int row = 0; row < 64 && !any; ++row) {
      const auto* px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                         row * surface->pitch);
      for (int col = 0; col < 64 && !any; ++col) any = (px[col] & 0xFFFFFF) != 0;
    }
    drawn += any;
  }
  EXPECT_GT(said, 500) << "the cases should exercise the rule";
  EXPECT_EQ(drawn, 0) << "of " << said;
  // Not for a sliver across a column line, nor left of the output.
  const SDL_FPoint across[3] = {{10.7f, 5}, {11.2f, 20}, {10.9f, 30}};
  const SDL_FPoint left[3] = {{-0.5f, 5}, {0.4f, 20}, {-0.2f, 30}};
  EXPECT_FALSE(SoftwareFillsNoPixel(across, 3));
  EXPECT_FALSE(SoftwareFillsNoPixel(left, 3));
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

TEST_F(PictureTest, AnUnchangedFrameIsTheLastPictureCopiedAndAnyChangeIsDrawnAgain) {
  TopCamera();
  Solid("Floor", SolidShape::Box, {0, 0, 0}, {9, 0.1f, 9}, 0xE0E0E0);
  GameObject* stool = Solid("Stool", SolidShape::Box, {0, 0.5f, 0}, {1, 1, 1}, 0x1E88E5);
  Solid("Drum", SolidShape::Cylinder, {2, 0.5f, 3}, {1, 1, 1}, 0xFDD835);
  app_->StepFrame();
  const RenderContext ctx = app_->renderContext();
  WorldRenderer full, kept;
  full.SetReuseUnchanged(false);
  full.Draw(ctx);
  const Picture drawn = Grab();
  kept.Draw(ctx);
  EXPECT_FALSE(kept.stats().reused) << "the first frame";
  EXPECT_EQ(Grab().px, drawn.px) << "drawn through the kept picture, the same pixels";

  // The view scribbled over, then the same frame again: the whole view is the copy.
  SDL_SetRenderDrawColor(ctx.renderer, 255, 0, 0, 255);
  SDL_RenderClear(ctx.renderer);
  kept.Draw(ctx);
  EXPECT_TRUE(kept.stats().reused);
  EXPECT_EQ(Grab().px, drawn.px);

  // A colour, then a move: drawn again, as a full drawing shows them.
  auto at = [&](const Picture& p, Vec3 w) {
    const Vec3 s = Pix(w);
    return p.At(int(s.x), int(s.y));
  };
  stool->GetComponent<Renderer>()->data.color = Hex(0xE53935);
  kept.Draw(ctx);
  EXPECT_FALSE(kept.stats().reused);
  EXPECT_TRUE(Picture::LooksLike(at(Grab(), {0, 1, 0}), Hex(0xE53935)));
  stool->transform().SetPosition({-2, 0.5f, 0});
  kept.Draw(ctx);
  EXPECT_FALSE(kept.stats().reused);
  const Picture moved = Grab();
  EXPECT_TRUE(Picture::LooksLike(at(moved, {-2, 1, 0}), Hex(0xE53935)));
  EXPECT_FALSE(Picture::LooksLike(at(moved, {0, 1, 0}), Hex(0xE53935)));
  full.Draw(ctx);
  EXPECT_EQ(Grab().px, moved.px);
  kept.Draw(ctx);
  EXPECT_TRUE(kept.stats().reused) << "still again";
}

TEST_F(PictureTest, WithoutACameraOnlyTheBackgroundIsDrawn) {
  Solid("Box", SolidShape::Box, {0, 0, 0}, {50, 50, 50}, 0xE53935);
  app_->StepFrame();
  const Picture p = Grab();
  EXPECT_EQ(p.Colours(), 1u);
  EXPECT_FALSE(Picture::LooksLike(p.At(270, 480), Hex(0xE53935)));
}

TEST_F(PictureTest, EmojiBillboardsDrawTheColourGlyph) {
  if (!FindFont(FontRole::Emoji)) GTEST_SKIP() << "no colour emoji font";
  TopCamera();
  RendererData d;
  d.kind = RendererKind::Emoji;
  d.glyph = "🍔";
  d.emojiSize = 3.0f;
  GameObject::Create("Icon")->AddComponent<Renderer>(d);
  app_->StepFrame();
  const Picture p = Grab();
  const Rect box{270 - 80, 480 - 80, 160, 160};
  int lit = 0;
  std::set<uint32_t> colours;
  for (int y = int(box.y); y < int(box.yMax()); ++y)
    for (int x = int(box.x); x < int(box.xMax()); ++x) {
      const uint8_t* q = p.At(x, y);
      if (Picture::LooksLike(q, {10, 10, 10, 255})) continue;
      ++lit;
      colours.insert(uint32_t(q[0] / 32) << 6 | uint32_t(q[1] / 32) << 3 | q[2] / 32);
    }
  EXPECT_GT(lit, 160 * 160 / 4);  // the glyph fills a good part of its square
  EXPECT_GT(colours.size(), 6u);  // in colour, not a flat marker
  EXPECT_TRUE(Picture::LooksLike(p.At(10, 10), {10, 10, 10, 255}));
}

TEST_F(PictureTest, TextBillboardsShowTheirStringInTheirColour) {
  if (!FontsAvailable()) GTEST_SKIP() << "no fonts";
  Camera* cam = TopCamera();
  RendererData d;
  d.kind = RendererKind::Text;
  d.text = "1.25K";
  d.textSize = 1.0f;
  d.color = Hex(0xE53935);
  auto* tag = GameObject::Create("Tag");
  tag->transform().SetPosition({2, 0, 1});
  tag->AddComponent<Renderer>(d);
  app_->StepFrame();
  const Picture p = Grab();
  const Vec3 at = cam->WorldToScreenPoint({2, 0, 1});
  // About 96 px a unit: the glyphs fill part of a wide line around the point, on both
  // sides of it, and nothing of that colour shows elsewhere.
  const Rect left{at.x - 130, at.y - 48, 130, 96}, right{at.x, at.y - 48, 130, 96};
  EXPECT_GT(p.CountLike(d.color, left), 300);
  EXPECT_GT(p.CountLike(d.color, right), 300);
  EXPECT_EQ(p.CountLike(d.color, {at.x - 400, at.y + 60, 540, 300}), 0);
  EXPECT_EQ(p.CountLike(d.color, {at.x - 400, at.y - 360, 540, 300}), 0);

  // The shipped price tag, turned to face a tilted camera as the counter shows it: its
  // amount is drawn over the card, not behind it.
  tag->SetActive(false);
  cam->transform().SetEulerAngles({50, 0, 0});
  const Vec3 ahead = cam->transform().position() + cam->transform().forward() * 20.0f;
  GameObject* shown = Instance("Prefab/product/pricetagAni.prefab", ahead);
  ASSERT_NE(shown, nullptr);
  shown->transform().SetLocalScale({3, 3, 3});
  shown->transform().LookAt(shown->transform().position() + cam->transform().forward());
  ASSERT_TRUE(SetWorldText(&shown->transform().Find("Tag/Text")->gameObject(), "888"));
  app_->StepFrame();
  const Picture q = Grab();
  EXPECT_GT(q.CountLike(Hex(0x3E2723), ScreenBox(*shown)), 300);
}

TEST_F(PictureTest, SpritesFromTheAtlasLieFlatOrFaceTheCamera) {
  TopCamera();
  RendererData flat;
  flat.kind = RendererKind::Sprite;
  flat.atlas = "GameFlowAtlas";
  flat.sprite = "button_boost";  // a generated shape in #FFA000
  flat.size = {2, 1, 0};
  auto* mat = GameObject::Create("Flat");
  mat->transform().SetPosition({-1, 0, 2});
  mat->AddComponent<Renderer>(flat);
  RendererData board = flat;
  board.billboard = true;
  board.color = Hex(0x808080);  // the tint darkens it
  auto* tag = GameObject::Create("Board");
  tag->transform().SetPosition({1, 1, -2});
  tag->AddComponent<Renderer>(board);
  RendererData missing = flat;
  missing.atlas = "NoSuchAtlas";
  GameObject::Create("Missing")->AddComponent<Renderer>(missing);
  RendererData unknown = flat;
  unknown.sprite = "no_such_sprite";
  auto* odd = GameObject::Create("Unknown");
  odd->transform().SetPosition({1.5f, 0, 3.5f});
  odd->AddComponent<Renderer>(unknown);
  LogCapture log;
  app_->StepFrame();
  const Picture p = Grab();
  auto at = [&](Vec3 w) {
    const Vec3 s = Pix(w);
    return p.At(int(s.x), int(s.y));
  };
  EXPECT_TRUE(Picture::LooksLike(at({-1, 0, 2}), Hex(0xFFA000)));
  EXPECT_TRUE(Picture::LooksLike(at({-1.9f, 0, 2.4f}), Hex(0xFFA000)));  // 2 x 1 on the ground
  EXPECT_FALSE(Picture::LooksLike(at({-1, 0, 2.7f}), Hex(0xFFA000)));
  const uint8_t* tinted = at({1, 1, -2});
  EXPECT_NEAR(tinted[0], 0xFF * 0x80 / 255, 3);
  EXPECT_NEAR(tinted[1], 0xA0 * 0x80 / 255, 3);
  // An atlas or a sprite that is not there is reported, once, and drawn plain in its tint.
  EXPECT_TRUE(log.Contains("NoSuchAtlas"));
  EXPECT_TRUE(Picture::LooksLike(at({0, 0, 0}), {255, 255, 255, 255}));
  EXPECT_TRUE(log.Contains("no sprite \"no_such_sprite\" in the atlas \"GameFlowAtlas\""));
  EXPECT_TRUE(Picture::LooksLike(at({1.5f, 0, 3.5f}), {255, 255, 255, 255}));
  app_->StepFrame();
  int reports = 0;
  for (const auto& e : log.Entries()) reports += e.text.find("no_such_sprite") != std::string::npos;
  EXPECT_EQ(reports, 1);
}

// Every effect and the card box, played at a station of restaurant 1 as the game plays
// them: each shows in colour where it is put, over the station.
TEST_F(PictureTest, EffectsAndTheCardBoxShowInColourWhereTheyArePut) {
  if (!FindFont(FontRole::Emoji)) GTEST_SKIP() << "no colour emoji font";
  ASSERT_NE(LoadLevel(1), nullptr);
  const Vec3 station = GameObject::Find("BuildManager")->transform().GetChild(1)->position();
  app_->StepFrame();
  const Picture before = Grab();
  std::vector<std::string> keys{"Prefab/fx_cardbox.prefab"};
  for (const auto& f : fs::directory_iterator(testsupport::kShippedAssets / "GameAssets" / "Fx"))
    if (f.path().extension() == ".prefab") keys.push_back("Fx/" + f.path().filename().string());
  ASSERT_GT(keys.size(), 6u);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    // Level-opening effects stand ahead of the camera; the rest at the station.
    GameObject* fx = Instance(key, station);
    ASSERT_NE(fx, nullptr);
    if (fx->transform().childCount() > 0 && fx->transform().GetChild(0)->localPosition().z >= 8.0f)
      fx->transform().SetParent(&GameObject::Find("CameraManager")->transform(), false);
    app_->StepFrame();
    const Picture p = Grab();
    const Rect box = ScreenBox(*fx);
    int changed = 0;
    std::set<uint32_t> colours;
    for (int y = std::max(0, int(box.y)); y < std::min(p.h, int(box.yMax())); ++y)
      for (int x = std::max(0, int(box.x)); x < std::min(p.w, int(box.xMax())); ++x) {
        const uint8_t *a = p.At(x, y), *b = before.At(x, y);
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 30) continue;
        ++changed;
        colours.insert(uint32_t(a[0] / 32) << 6 | uint32_t(a[1] / 32) << 3 | a[2] / 32);
      }
    EXPECT_GT(changed, 100);
    EXPECT_GT(colours.size(), 5u) << "in colour, not flat markers";
    GameObject::Destroy(fx);
    app_->StepFrame();
  }
}

// The drive-through's car models on its route, turned to drive along it as their tweens
// turn them: seen from the level camera each shows its body, its wheels and a window.
TEST_F(PictureTest, CarsOnTheDriveThroughShowBodyWheelsAndWindow) {
  ASSERT_NE(LoadLevel(4), nullptr);
  const Vec3 start = GameObject::Find("CustomerManager/StartPos")->transform().position();
  const Vec3 end = GameObject::Find("CustomerManager/EndPos")->transform().position();
  std::vector<GameObject*> cars;
  // Spread about the middle of the route, which the level camera keeps in view.
  const Vec3 mid = (start + end) * 0.5f;
  for (int i = 0; i < 7; ++i) {
    const Vec3 at = mid + (end - start).Normalized() * (2.6f * float(i - 3));
    GameObject* car = Instance("Prefab/ch/npc2" + std::to_string(1 + i) + ".prefab", at);
    ASSERT_NE(car, nullptr);
    car->transform().LookAt(end);
    cars.push_back(car);
  }
  app_->StepFrame();
  const Picture p = Grab();
  for (GameObject* car : cars) {
    const Rect box = ScreenBox(*car);
    ASSERT_TRUE(box.x >= 0 && box.y >= 0 && box.xMax() < float(p.w) && box.yMax() < float(p.h))
        << car->name();
    EXPECT_GT(p.CountLike(testsupport::PartColour(*car, "Chassis"), box), 150) << car->name() << " body";
    EXPECT_GT(p.CountLike(testsupport::PartColour(*car, "Wheel1"), box), 15) << car->name() << " wheels";
    EXPECT_GT(p.CountLike(testsupport::PartColour(*car, "Window"), box), 15) << car->name() << " window";
  }
  if (HasFailure()) app_->SaveScreenshot(fs::path(DINER_BINARY_DIR) / "render-cars.png");
}

// One restaurant of the shipped levels, loaded as the game loads it, with a customer and
// the level's staff kinds standing in it.
struct LevelCase {
  int level;
  std::vector<std::pair<std::string, std::string>> staff;  // prefab, where (a scene path)
  std::string customer, customerAt, customerPart;
};

class RestaurantPicture : public PictureTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(RestaurantPicture, StationsCustomersAndStaffCanBeToldApart) {
  const LevelCase& c = GetParam();
  ASSERT_NE(LoadLevel(c.level), nullptr);

  GameObject* point = GameObject::Find(c.customerAt);
  ASSERT_NE(point, nullptr) << c.customerAt;
  const Vec3 offset = c.customerAt.find("Counter") != std::string::npos ? Vec3{0, 0, 2.5f} : Vec3{};
  GameObject* customer = Instance(c.customer, point->transform().position() + offset);
  ASSERT_NE(customer, nullptr);
  std::vector<GameObject*> staff;
  for (const auto& [key, where] : c.staff) {
    GameObject* at = GameObject::Find(where);
    ASSERT_NE(at, nullptr) << where;
    staff.push_back(Instance(key, at->transform().position()));
    ASSERT_NE(staff.back(), nullptr);
  }
  GameObject* builds = GameObject::Find("BuildManager");
  ASSERT_TRUE(builds && builds->transform().childCount() > 0);
  GameObject* build = &builds->transform().GetChild(0)->gameObject();
  GameObject* machine = &build->transform().Find("Production1/Machine")->gameObject();
  const Rgba machineColour = machine->GetComponent<Renderer>()->data.color;

  app_->StepFrame();
  Picture p = Grab();
  EXPECT_GT(p.Colours(), 40u) << "more than a background";
  EXPECT_GT(p.CountLike(machineColour, ScreenBox(*machine)), 40) << "station " << build->name();
  auto partColour = [](GameObject* go, const std::string& part) {
    return go->transform().Find(part)->gameObject().GetComponent<Renderer>()->data.color;
  };
  EXPECT_GT(p.CountLike(partColour(customer, c.customerPart), ScreenBox(*customer)), 40) << c.customer;
  std::set<uint32_t> uniforms;
  for (size_t i = 0; i < staff.size(); ++i) {
    const Rgba u = partColour(staff[i], "Body");
    uniforms.insert(uint32_t(u.r) << 16 | uint32_t(u.g) << 8 | u.b);
    EXPECT_GT(p.CountLike(u, ScreenBox(*staff[i])), 40) << c.staff[i].first;
  }
  EXPECT_EQ(uniforms.size(), staff.size()) << "each staff kind in its own colour";
  if (HasFailure())
    app_->SaveScreenshot(fs::path(DINER_BINARY_DIR) / ("render-level" + std::to_string(c.level) + ".png"));

  // A station the game hides is not drawn.
  build->SetActive(false);
  app_->StepFrame();
  p = Grab();
  EXPECT_LT(p.CountLike(machineColour, ScreenBox(*machine)), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RestaurantPicture,
    ::testing::Values(LevelCase{1,
                                {{"Prefab/ch/ch11.prefab", "NPCManager/AlmightyPoint1"}},
                                "Prefab/ch/npc1.prefab",
                                "CustomerPointManager/Counter1",
                                "Body"},
                      LevelCase{3,
                                {{"Prefab/ch/ch21.prefab", "TakeOrderPointManager/OrderPoint1"},
                                 {"Prefab/ch/ch31.prefab", "TakeOrderPointManager/OrderPoint2"}},
                                "Prefab/ch/npc3.prefab",
                                "CustomerPointManager/Counter1",
                                "Body"},
                      LevelCase{4,
                                {{"Prefab/ch/ch21.prefab", "TakeOrderPointManager/OrderPoint1"},
                                 {"Prefab/ch/ch31.prefab", "TakeOrderPointManager/OrderPoint2"}},
                                "Prefab/ch/npc21.prefab",
                                "CustomerManager/CustomerOrder",
                                "Chassis"}),
    [](const auto& p) { return "Level" + std::to_string(p.param.level); });

}  // namespace
