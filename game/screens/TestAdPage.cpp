#include "game/screens/TestAdPage.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/ui/UIManager.h"

void TestAdPage::Register() {
  engine::RegisterComponentType<TestAdPage>(PageName);
  LocalAdProvider::presenter = [](bool rewarded, AdOutcome outcome) {
    // The page manager loads one page at a time: an advert asked for meanwhile fails to show.
    if (UIManager::isLoad) return false;
    UIManager::OpenTipPageAsync<TestAdPage>(TestAdArg{.rewarded = rewarded, .outcome = outcome});
    return true;
  };
}

void TestAdPage::OnOpen(TestAdArg arg) {
  arg_ = arg;
  remaining_ = kSeconds;
  shown_ = 0.0f;
  ended_ = false;
  engine::GameObject* root = &gameObject();
  SetTextContent(GetChild(root, "content/txtTitle"), arg.rewarded ? "Test advert" : "Test interstitial");
  SetTextContent(GetChild(root, "content/txtNote"),
                 fmt::format("A local stand-in: no network. Set to \"{}\".", AdOutcomeName(arg.outcome)));
  SetButtonAction(GetChild(root, "content/btnClose"), [this] { End(remaining_ <= 0.0f); });
  Draw();
}

void TestAdPage::Update() {
  if (ended_) return;
  // Real seconds: an advert runs at its own pace whatever the game's time scale.
  const float dt = engine::Time::unscaledDeltaTime();
  shown_ += dt;
  remaining_ = std::max(0.0f, remaining_ - dt);
  Draw();
  if (arg_.outcome == AdOutcome::skip && shown_ >= kSkipAfter)
    End(false);
  else if (remaining_ <= 0.0f)
    End(true);
}

void TestAdPage::OnDestroy() {
  // Taken away without ending (all pages closed at once): the advert ends unwatched.
  if (!ended_) {
    ended_ = true;
    LocalAdProvider::Finish(arg_.rewarded, false);
  }
}

void TestAdPage::Draw() {
  engine::GameObject* root = &gameObject();
  SetTextContent(GetChild(root, "content/txtCountdown"), fmt::format("{}", int(std::ceil(remaining_))));
  const char* state = remaining_ > 0.0f
                          ? (arg_.rewarded ? "Reward after the countdown" : "Closes after the countdown")
                          : (arg_.rewarded ? "Reward granted" : "Done");
  SetTextContent(GetChild(root, "content/txtState"), state);
}

void TestAdPage::End(bool completed) {
  if (ended_) return;
  ended_ = true;
  const bool rewarded = arg_.rewarded;
  // Close first: the reward's own pages and notices then open over the game, not under this one.
  if (!UIManager::tipPages.empty() && UIManager::tipPages.back().Get() == this) {
    UIManager::CloseCurPage();
  } else {
    std::erase_if(UIManager::tipPages, [this](const engine::Ref<BasePage>& p) { return p.Get() == this; });
    engine::GameObject::Destroy(&gameObject());
  }
  LocalAdProvider::Finish(rewarded, completed);
}
