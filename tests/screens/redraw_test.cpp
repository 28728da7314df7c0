// The game drawn through the frame recorder: each frame, drawn again only where it
// changed, has the pixels of the same frame drawn whole, while the tutorial's hand, the
// staff and the customers move and a panel opens over the restaurant.
#include <gtest/gtest.h>

#include "render/Picture.h"
#include "screens/StartedGame.h"

namespace {

class RedrawGame : public StartedGame {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
};

TEST_F(RedrawGame, TheChangedPartsDrawnAgainGiveTheWholeFramesPixels) {
  using testsupport::Picture;
  app->SetPartialRedraw(true);
  const engine::RenderContext ctx = app->renderContext();
  constexpr int kFrames = 240;
  int partial = 0;
  double share = 0.0;
  for (int f = 0; f < kFrames; ++f) {
    // Halfway a tap on the first station's marker opens its panel.
    if (f == kFrames / 2) {
      TapWorld(FirstUnlockMarker());
      ASSERT_TRUE(Shown("unlockInfo"));
    }
    app->StepFrame();
    const Picture recorded = Picture::Read(ctx.renderer, ctx.width, ctx.height);
    app->SetPartialRedraw(false);
    app->DrawFrame();
    const Picture whole = Picture::Read(ctx.renderer, ctx.width, ctx.height);
    app->SetPartialRedraw(true);
    ASSERT_TRUE(recorded.px == whole.px) << "frame " << f;
    const engine::draw::FrameRecorder::Stats& st = app->recorder()->stats();
    partial += st.whole ? 0 : 1;
    share += double(st.pixels) / (double(ctx.width) * ctx.height);
  }
  EXPECT_GT(partial, kFrames * 9 / 10);
  EXPECT_LT(share / kFrames, 0.25) << "of the picture drawn again, on average";
}

}  // namespace
