/*
 * Stands between the game and a replaceable advert provider. OnEnable starts the provider, and its
 * initialisation event opens the way for shows and loads the first adverts. A show request parks
 * its callback in a static slot, one for each kind of advert, and a later provider event takes it
 * out and calls it with the result. Separately, Post queues actions under a mutex and Update runs
 * them on its own caller's thread.
 */
#include "game/services/AdMediationMono.h"

#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"

std::function<void(bool)> AdMediationMono::rewardOverCallback;
std::function<void(bool)> AdMediationMono::interstitialCallback;

namespace {

// `started` is set when OnEnable asks for initialisation, `initialized` only when the provider
// reports success. Shows depend on the second.
struct State {
  std::unique_ptr<AdProvider> provider;
  bool started = false, initialized = false;
};

State& S() {
  static State s;
  return s;
}

std::mutex& PostedLock() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& Posted() {
  static std::vector<std::function<void()>> v;
  return v;
}

// Returns the class to its state before first use. Pending callbacks and queued actions are
// dropped without being called. The lock covers only the queue, the one part shared through Post.
void Forget() {
  AdMediationMono::rewardOverCallback = nullptr;
  AdMediationMono::interstitialCallback = nullptr;
  S() = State{};
  std::lock_guard lock(PostedLock());
  Posted().clear();
}
const engine::RunStateReset kForget{"AdMediationMono", &Forget};

// Falls back to LocalAdProvider when none is set, so callers can use the reference without a null
// check.
AdProvider& EnsureProvider() {
  if (!S().provider) S().provider = std::make_unique<LocalAdProvider>();
  return *S().provider;
}

// Calls the pending callback once and forgets it (first, so a callback may make a new request).
void Complete(std::function<void(bool)>& pending, bool state) {
  // A moved-from std::function has no guaranteed state, so the slot is emptied explicitly. An
  // empty slot makes the call a no-op, which lets several events try to finish the same request.
  std::function<void(bool)> cb = std::move(pending);
  pending = nullptr;
  if (cb) cb(state);
}

// The provider's events, handled on the main thread.
class Listener final : public AdListener {
 public:
  void OnInitialized() override {
    S().initialized = true;
    engine::Log::Info("adverts: initialisation succeeded");
    AdProvider& p = EnsureProvider();
    p.ValidateIntegration();
    p.LoadRewardedVideo();
    p.LoadInterstitial();
  }
  void OnRewardedVideoOpened() override { engine::Log::Info("adverts: rewarded video opened"); }
  // If the reward event came first, it has already emptied the slot, so the false below reaches
  // nobody unless a new request has filled it since.
  void OnRewardedVideoClosed() override {
    engine::Log::Info("adverts: rewarded video closed");
    // Closed without its reward (skipped): the request ends with false rather than
    // staying open for ever.
    Complete(AdMediationMono::rewardOverCallback, false);
    EnsureProvider().LoadRewardedVideo();
  }
  void OnRewardedVideoAvailable() override { engine::Log::Info("adverts: rewarded video available"); }
  void OnRewardedVideoUnavailable() override { engine::Log::Info("adverts: rewarded video unavailable"); }
  void OnRewardedVideoShowFailed(const std::string& error) override {
    engine::Log::Warning("adverts: rewarded video failed to show: {}", error);
    Complete(AdMediationMono::rewardOverCallback, false);
  }
  void OnRewardedVideoRewarded(const std::string& placement) override {
    engine::Log::Info("adverts: rewarded video rewarded ({})", placement);
    Complete(AdMediationMono::rewardOverCallback, true);
  }
  void OnRewardedVideoClicked() override { engine::Log::Info("adverts: rewarded video clicked"); }
  void OnInterstitialReady() override { engine::Log::Info("adverts: interstitial ready"); }
  void OnInterstitialLoadFailed(const std::string& error) override {
    engine::Log::Info("adverts: interstitial load failed: {}", error);
  }
  void OnInterstitialOpened() override { engine::Log::Info("adverts: interstitial opened"); }
  void OnInterstitialClicked() override { engine::Log::Info("adverts: interstitial clicked"); }
  // The caller hears true as soon as the interstitial is shown, not when the player closes it.
  void OnInterstitialShowSucceeded() override {
    engine::Log::Info("adverts: interstitial shown");
    Complete(AdMediationMono::interstitialCallback, true);
  }
  void OnInterstitialShowFailed(const std::string& error) override {
    engine::Log::Warning("adverts: interstitial failed to show: {}", error);
    Complete(AdMediationMono::interstitialCallback, false);
  }
  void OnInterstitialClosed() override {
    engine::Log::Info("adverts: interstitial closed");
    // A callback still held at this point is dropped uncalled; answers come from the two show
    // events above.
    AdMediationMono::interstitialCallback = nullptr;
    EnsureProvider().LoadInterstitial();
  }
};

Listener& TheListener() {
  static Listener l;
  return l;
}

}  // namespace

// Clearing both flags lets the next OnEnable initialise the new provider. Until that one reports
// success, show requests are answered with false. A null provider makes EnsureProvider create the
// local one on next use.
void AdMediationMono::SetProvider(std::unique_ptr<AdProvider> provider) {
  S().provider = std::move(provider);
  S().started = S().initialized = false;
}

AdProvider* AdMediationMono::Provider() { return S().provider.get(); }

bool AdMediationMono::IsInitialized() { return S().initialized; }

void AdMediationMono::OnEnable() {
  if (S().started) return;
  // Set before Init, so enabling again while initialisation is still running does not start it
  // twice.
  S().started = true;
  AdProvider& p = EnsureProvider();
  engine::Log::Info("adverts: initialisation starts");
  p.ValidateIntegration();
  engine::Log::Info("adverts: plug-in version {}", p.PluginVersion());
  p.Init(AppKey, TheListener());
}

// The queue is swapped out under the lock and run after its release. An action may therefore call
// Post itself without locking the same mutex twice, and what it adds waits for the next Update.
void AdMediationMono::Update() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard lock(PostedLock());
    now.swap(Posted());
  }
  for (auto& action : now)
    if (action) action();
}

void AdMediationMono::OnApplicationFocus(bool hasFocus) {
  // The provider expects "paused", the opposite of focus. Changes of focus before initialisation
  // are not passed on.
  if (S().initialized) EnsureProvider().OnApplicationPause(!hasFocus);
}

void AdMediationMono::Post(std::function<void()> action) {
  std::lock_guard lock(PostedLock());
  Posted().push_back(std::move(action));
}

bool AdMediationMono::isRewardedVideoAvailable() {
  return S().initialized && EnsureProvider().IsRewardedVideoAvailable();
}

// `play` learns at once whether a video will start, while `over` gets the final result. With no
// video available both receive false before this returns.
void AdMediationMono::ShowReward(std::function<void(bool)> over, std::function<void(bool)> play) {
  if (isRewardedVideoAvailable()) {
    if (play) play(true);
    // Stored before the show call, so that an event raised from inside that call already finds the
    // callback.
    rewardOverCallback = std::move(over);
    EnsureProvider().ShowRewardedVideo();
    return;
  }
  if (play) play(false);
  if (over) over(false);
  engine::Log::Info("adverts: no rewarded video available");
}

void AdMediationMono::ShowInterstitial(std::function<void(bool)> callback) {
  // Follows the same order as ShowReward: store the callback, then show. When nothing is ready the
  // callback gets false immediately and the slot stays untouched.
  if (S().initialized && EnsureProvider().IsInterstitialReady()) {
    interstitialCallback = std::move(callback);
    EnsureProvider().ShowInterstitial();
    return;
  }
  engine::Log::Info("adverts: no interstitial ready");
  if (callback) callback(false);
}
