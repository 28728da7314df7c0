// The game drawn through the frame recorder: each frame, drawn again only where it
// changed, has the pixels of the same frame drawn whole, while the tutorial's hand, the
// staff and the customers move, a panel opens over the restaurant, and a player buys
// stations and upgrades.
#include <gtest/gtest.h>

#include <functional>

#include "game/screens/AutoPlayer.h"
#include "render/Picture.h"
#include "screens/StartedGame.h"

namespace {

class RedrawGame : public StartedGame {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }

  // Steps `frames` frames, each recorded and then drawn whole, and compares the two;
  // `before` runs ahead of each step. Answers the average share of the picture drawn again.
  double Compare(int frames, const std::function<void(int)>& before) {
    using testsupport::Picture;
    app->SetPartialRedraw(true);
    const engine::RenderContext ctx = app->renderContext();
    int partial = 0;
    double share = 0.0;
    for (int f = 0; f < frames; ++f) {
      if (before) before(f);
      app->StepFrame();
      const Picture recorded = Picture::Read(ctx.renderer, ctx.width, ctx.height);
      app->SetPartialRedraw(false);
      app->DrawFrame();
      const Picture whole = Picture::Read(ctx.renderer, ctx.width, ctx.height);
      app->SetPartialRedraw(true);
      EXPECT_TRUE(recorded.px == whole.px) << "frame " << f;
      if (recorded.px != whole.px) break;
      const engine::draw::FrameRecorder::Stats& st = app->recorder()->stats();
      partial += st.whole ? 0 : 1;
      share += double(st.pixels) / (double(ctx.width) * ctx.height);
    }
    EXPECT_GT(partial, frames * 4 / 5) << "frames drawn in part";
    return share / frames;
  }
};

TEST_F(RedrawGame, TheChangedPartsDrawnAgainGiveTheWholeFramesPixels) {
  const double share = Compare(240, [&](int f) {
    // Halfway a tap on the first station's marker opens its panel.
    if (f == 120) {
      TapWorld(FirstUnlockMarker());
      ASSERT_TRUE(Shown("unlockInfo"));
    }
  });
  EXPECT_LT(share, 0.25) << "of the picture drawn again, on average";
}

TEST_F(RedrawGame, APlayerBuyingThingsSeesTheSamePictures) {
  engine::GameObject* go = engine::GameObject::Create("AutoPlayer");
  engine::GameObject::DontDestroyOnLoad(go);
  go->AddComponent<AutoPlayer>();
  auto unlocked = [] {
    int n = 0;
    for (const auto& b : BuildManager::I()->buildMonos) n += b.Get() && b->IsUnLock() ? 1 : 0;
    return n;
  };
  const int before = unlocked();
  // Ten seconds of the game at 1/60, with purchases, new staff and prices changing.
  Compare(600, {});
  EXPECT_GT(unlocked(), before) << "the player bought a station meanwhile";
}

}  // namespace
