// Plain-colour images on the software renderer: an opaque one covers exactly the pixels of
// its rectangle and no more, a translucent one still blends with what lies under it (also
// right after an opaque one), and a mask clips them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 108, kH = 192;  // 0.1 pixel per canvas unit

class UiFillTest : public ::testing::Test {
 protected:
  UiFillTest() : app_(Options()) {
    UISystem::Reset();
    UISystem::Install(app_, 1000, false);
    app_.SetClearColor(Color::Black());
    canvas_ = GameObject::Create("Canvas");
    canvas_->AddComponent<Canvas>()->matchWidthOrHeight = 0.0f;
    canvas_->AddComponent<RectTransform>();
  }
  ~UiFillTest() override {
    UISystem::Reset();
    Prefs::Unload();
    Paths::Reset();
    fs::remove_all(dir_);
  }
  AppOptions Options() {
    AppOptions o;
    o.backend = Backend::Offscreen;
    o.windowWidth = kW;
    o.windowHeight = kH;
    o.dataDir = dir_.string();
    return o;
  }
  // An image whose rectangle's bottom-left corner is at `at` (canvas units from the
  // canvas's bottom-left), of `size` units.
  Image* Box(const char* name, GameObject* parent, Vec2 at, Vec2 size, Color c) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    auto* img = go->AddComponent<Image>();
    img->color = c;
    return img;
  }
  // The frame's pixel at window pixel (x, y), y from the top.
  std::array<int, 3> At(int x, int y) {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    EXPECT_EQ(SDL_RenderReadPixels(app_.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4), 0);
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }

  fs::path dir_ = fs::temp_directory_path() / ("diner-ui-fill-" + std::to_string(::getpid()));
  App app_;
  GameObject* canvas_ = nullptr;
};

using Rgb = std::array<int, 3>;

TEST_F(UiFillTest, OpaqueFillsKeepToTheirPixelsAndTranslucentOnesStillBlend) {
  // Red from x 20.3 to 40.6 px and y 100.4 to 120.4 px from the bottom: the pixels whose
  // centres are inside, 20 .. 40 and 100 .. 119, as two triangles would cover them.
  Box("Red", canvas_, {203, 1004}, {203, 200}, Color::FromBytes(255, 0, 0));
  // Half-white over the red's right half and past it over the black.
  Box("Veil", canvas_, {305, 1050}, {400, 100}, Color::FromBytes(255, 255, 255, 128));
  // An opaque green after the veil, half under a mask: the rest is clipped away.
  GameObject* clip =
      &Box("Clip", canvas_, {600, 300}, {200, 200}, Color::FromBytes(0, 0, 0, 0))->gameObject();
  clip->AddComponent<Mask>();
  Box("Green", clip, {100, 0}, {400, 100}, Color::FromBytes(0, 255, 0));
  app_.StepFrame();

  const int top = kH - 1;  // window rows count from the top
  EXPECT_EQ(At(20, top - 102), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(40, top - 102), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(19, top - 102), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(41, top - 102), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(25, top - 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(25, top - 119), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(25, top - 99), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(25, top - 120), (Rgb{0, 0, 0}));

  const Rgb overRed = At(35, top - 110), overBlack = At(60, top - 110);
  EXPECT_EQ(overRed[0], 255);
  EXPECT_NEAR(overRed[1], 128, 2);
  EXPECT_NEAR(overBlack[0], 128, 2);
  EXPECT_NEAR(overBlack[2], 128, 2);

  EXPECT_EQ(At(75, top - 35), (Rgb{0, 255, 0})) << "inside the mask";
  EXPECT_EQ(At(85, top - 35), (Rgb{0, 0, 0})) << "past the mask's right edge";
}

}  // namespace
