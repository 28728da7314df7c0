/*
 * Checks font lookup, text measuring and drawing, and emoji rendering against folders the test
 * controls instead of whatever the machine has installed. The fixture points the engine's assets
 * and system font paths at two empty temporary folders, and each test links in just the fonts it
 * needs before asking for text. The search paths and the opened fonts are state shared by the
 * whole process, so both are reset around every test. The tests cover which folder wins, what
 * happens with no font at all, and whether drawing at one size is affected by sizes used before
 * it.
 */
#include "engine/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/EmojiCache.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// An assets folder and a "system" font folder of the test's own, the fonts opened afresh
// from them, and everything put back afterwards.
class FontLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs and neighbouring tests out of each
    // other's folders.
    base_ = fs::temp_directory_path() / ("diner-fonts-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    assets_ = base_ / "assets";
    system_ = base_ / "system";
    fs::create_directories(assets_ / kAssetFontFolder);
    fs::create_directories(system_);
    Paths::SetAssetsDir(assets_);
    SetSystemFontDirs(std::vector<fs::path>{system_});
    // Fonts left open by an earlier test would otherwise go on serving text, whatever the new
    // folders hold.
    CloseFonts();
    if (!TTF_WasInit()) {
      ASSERT_EQ(TTF_Init(), 0);
    }
  }
  void TearDown() override {
    CloseFonts();
    SetSystemFontDirs(std::nullopt);
    Paths::Reset();
    fs::remove_all(base_);
  }
  // The desktop's copy of a font, linked in under `dir`.
  void Provide(const fs::path& dir, FontRole role) {
    // The search is pointed at the real system folders just long enough to find the font, with an
    // assets path under which nothing was created, so a font linked in earlier cannot be found
    // instead. Both paths are put back before the link is made. The result is dereferenced
    // unchecked, so the machine running the tests must have the font installed.
    const fs::path installed = *[&] {
      SetSystemFontDirs(std::nullopt);
      Paths::SetAssetsDir(base_ / "none");
      auto f = FindFont(role);
      Paths::SetAssetsDir(assets_);
      SetSystemFontDirs(std::vector<fs::path>{system_});
      return f;
    }();
    fs::create_symlink(installed, dir / FontFileName(role));
  }

  fs::path base_;
  fs::path assets_, system_;
};

}  // namespace

TEST_F(FontLookup, AssetsFolderFirstThenTheSystemThenAClearFailure) {
  LogCapture log;
  EXPECT_FALSE(FindFont(FontRole::Plain));
  EXPECT_EQ(OpenFont(FontRole::Plain, 12), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "font \"DejaVuSans.ttf\" is in none of")) << "names the font";
  EXPECT_TRUE(log.Contains(LogLevel::Error, (assets_ / kAssetFontFolder).string())) << "and where it looked";
  EXPECT_TRUE(log.Contains(LogLevel::Error, system_.string()));

  Provide(system_, FontRole::Plain);
  EXPECT_EQ(FindFont(FontRole::Plain), system_ / "DejaVuSans.ttf");
  // The system copy stays in place, so this lookup has two candidates and shows the order between
  // them.
  Provide(assets_ / kAssetFontFolder, FontRole::Plain);
  EXPECT_EQ(FindFont(FontRole::Plain), assets_ / kAssetFontFolder / "DejaVuSans.ttf")
      << "the packed copy wins";
  TTF_Font* f = OpenFont(FontRole::Plain, 12);
  ASSERT_NE(f, nullptr) << "opened through the engine's file reader";
  EXPECT_GT(TTF_FontHeight(f), 0);
  TTF_CloseFont(f);
}

TEST_F(FontLookup, TheGamesTextDrawsFromThePackedFontsAlone) {
  Provide(assets_ / kAssetFontFolder, FontRole::Letters);
  Provide(assets_ / kAssetFontFolder, FontRole::Emoji);
  ASSERT_TRUE(FontsAvailable());
  // Each of the two characters is one em wide, so at 40 px the line is 2 x 40 = 80.
  EXPECT_NEAR(MeasureLine("你好", 40), 80.0f, 1.0f);
  SDL_Surface* emoji = RenderEmoji("🍔", 32, 32);
  EXPECT_NE(emoji, nullptr);
  SDL_FreeSurface(emoji);
}

TEST_F(FontLookup, WithoutAnyFontTextIsSimplyNotDrawn) {
  LogCapture log;
  EXPECT_FALSE(FontsAvailable());
  EXPECT_EQ(MeasureLine("你好 hello", 40), 0.0f);
  EXPECT_EQ(RenderText(LayoutText("你好 hello", 40, 0), 40, Color{1, 1, 1, 1}, 0.5f), nullptr);
  EXPECT_EQ(RenderEmoji("🍔", 32, 32), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "NotoSansCJK-Regular.ttc"));

  // The world's emoji textures the same way: none, no crash.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(target, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  {
    // The inner block ends the cache's life before the renderer is destroyed.
    EmojiCache cache;
    EXPECT_EQ(cache.Get(renderer, "🍔"), nullptr);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

namespace {

// The surface's pixels, row by row without the padding.
std::string PixelsOf(SDL_Surface* s) {
  // Takes ownership of the surface and frees it. A null surface gives an empty string, which
  // callers test for. The size goes in front because a 2x8 and a 4x4 image could hold the same
  // bytes.
  std::string out;
  if (!s) return out;
  out += std::to_string(s->w) + "x" + std::to_string(s->h) + ":";
  for (int y = 0; y < s->h; ++y)
    out.append(static_cast<const char*>(s->pixels) + y * s->pitch, size_t(s->w) * s->format->BytesPerPixel);
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

// One open face of the letters' font serves every size: each size must measure and draw as
// a font opened at that size would, whatever size was asked for before it.
TEST_F(FontLookup, ATextSizeDrawsTheSameWhateverSizeCameBefore) {
  Provide(assets_ / kAssetFontFolder, FontRole::Letters);
  Provide(assets_ / kAssetFontFolder, FontRole::Emoji);
  ASSERT_TRUE(FontsAvailable());
  const std::string text = "Gold 金币 🍔 1,234";
  const Color white{1, 1, 1, 1};
  std::map<int, std::string> first;
  // Every size comes round twice: 18 is drawn first with nothing before it and later straight
  // after 24, while 40 follows 18 and 24 follows 40.
  for (int px : {18, 40, 24, 18, 40, 24}) {
    TTF_Font* own = OpenFont(FontRole::Letters, px);
    ASSERT_NE(own, nullptr);
    const TextLayout layout = LayoutText(text, px, 0);
    EXPECT_EQ(layout.lineHeight, float(TTF_FontLineSkip(own))) << px << " px";
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(own, "Gold", &w, &h), 0);
    EXPECT_EQ(MeasureLine("Gold", px), float(w)) << px << " px";
    TTF_CloseFont(own);

    const std::string pixels = PixelsOf(RenderText(layout, px, white, 0.0f));
    ASSERT_FALSE(pixels.empty());
    // On the second round emplace leaves the stored pixels alone and reports false, so the new
    // drawing is compared with the first.
    auto [at, added] = first.emplace(px, pixels);
    if (!added) {
      EXPECT_TRUE(at->second == pixels) << "the text at " << px << " px drew differently the second time";
    }
  }
  // The emoji font drops its rendered glyphs after each one: drawn again, the same.
  const std::string burger = PixelsOf(RenderEmoji("🍔", 48, 48));
  ASSERT_FALSE(burger.empty());
  EXPECT_TRUE(PixelsOf(RenderEmoji("🍔", 48, 48)) == burger);
}
