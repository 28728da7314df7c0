#pragma once
// The local stand-in for an advert: a full-screen page with a countdown and a close button,
// opened by LocalAdProvider's presenter as a dialog over everything. It ends by itself:
// a fill when the countdown runs out (the reward is granted), a skip a moment after it
// opens; the close button ends it early, which counts as a skip. It tells the provider how
// it ended (LocalAdProvider::Finish) once, and closes.
#include "game/services/AdProvider.h"
#include "game/ui/BasePage.h"

struct TestAdArg {
  bool rewarded = true;  // a rewarded video; false for an interstitial
  AdOutcome outcome = AdOutcome::fill;
};

class TestAdPage : public OpenArgPage<TestAdArg> {
 public:
  static constexpr const char* PageName = "TestAdPage";
  static constexpr float kSeconds = 5.0f;    // the advert's length
  static constexpr float kSkipAfter = 1.0f;  // when a skip-set advert closes itself

  // Registers the page and plugs it into LocalAdProvider as its presenter.
  static void Register();

  void OnOpen(TestAdArg arg) override;
  void Update() override;
  void OnDestroy() override;

  // Seconds left on the countdown.
  float remaining() const { return remaining_; }

 private:
  void End(bool completed);
  void Draw();

  TestAdArg arg_;
  float remaining_ = kSeconds, shown_ = 0.0f;
  bool ended_ = true;
};
