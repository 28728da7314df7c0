#pragma once
// What the advert adapter (AdMediationMono) needs of an advert network. A phone build
// plugs its network's SDK in behind this; the desktop and the tests use LocalAdProvider.
// A provider reports through the listener it was initialised with, on the main thread
// (a network whose callbacks come on another thread hands them over with
// AdMediationMono::Post).
#include <functional>
#include <string>
#include <string_view>

class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void OnInitialized() = 0;
  // Rewarded videos.
  virtual void OnRewardedVideoOpened() = 0;
  virtual void OnRewardedVideoClosed() = 0;
  virtual void OnRewardedVideoAvailable() = 0;
  virtual void OnRewardedVideoUnavailable() = 0;
  virtual void OnRewardedVideoShowFailed(const std::string& error) = 0;
  virtual void OnRewardedVideoRewarded(const std::string& placement) = 0;
  virtual void OnRewardedVideoClicked() = 0;
  // Interstitials.
  virtual void OnInterstitialReady() = 0;
  virtual void OnInterstitialLoadFailed(const std::string& error) = 0;
  virtual void OnInterstitialOpened() = 0;
  virtual void OnInterstitialClicked() = 0;
  virtual void OnInterstitialShowSucceeded() = 0;
  virtual void OnInterstitialShowFailed(const std::string& error) = 0;
  virtual void OnInterstitialClosed() = 0;
};

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  // Starts the network with the application key; OnInitialized follows, now or later.
  virtual void Init(std::string_view appKey, AdListener& listener) = 0;
  // A diagnostic of the integration, for the log.
  virtual void ValidateIntegration() = 0;
  virtual std::string PluginVersion() const = 0;
  virtual void LoadRewardedVideo() = 0;
  virtual void LoadInterstitial() = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void OnApplicationPause(bool paused) = 0;
};

// How a local advert ends, chosen by --ads and the debug panel.
enum class AdOutcome {
  fill,    // the advert plays to its end: the reward is granted
  nofill,  // no advert is available
  fail,    // the advert fails to show
  skip,    // the advert is closed before its end: no reward
};
std::string_view AdOutcomeName(AdOutcome outcome);
// "fill", "nofill", "fail" or "skip"; false for any other text.
bool ParseAdOutcome(std::string_view text, AdOutcome& out);

// The provider shipped for the desktop and the tests: no network. A shown advert is a
// full-screen test page that the presenter opens (the screens plug it in); it tells the
// provider how it ended with Finish. Without a presenter an advert that fills ends at once.
class LocalAdProvider final : public AdProvider {
 public:
  // The outcome of the next adverts (fill unless chosen otherwise).
  static AdOutcome outcome;
  // Opens the test page for a rewarded video (true) or an interstitial (false), ending as
  // `outcome` says; false when it cannot open (the show then fails).
  static std::function<bool(bool rewarded, AdOutcome outcome)> presenter;
  // The test page's end: `completed` when it ran to its end (a fill), else it was closed early.
  static void Finish(bool rewarded, bool completed);

  ~LocalAdProvider() override {
    if (showing_ == this) showing_ = nullptr;
  }
  void Init(std::string_view appKey, AdListener& listener) override;
  void ValidateIntegration() override;
  std::string PluginVersion() const override { return "local-1"; }
  void LoadRewardedVideo() override;
  void LoadInterstitial() override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo() override;
  bool IsInterstitialReady() override;
  void ShowInterstitial() override;
  void OnApplicationPause(bool) override {}

 private:
  AdListener* listener_ = nullptr;
  static LocalAdProvider* showing_;
};
