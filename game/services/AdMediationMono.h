#pragma once
// The advert adapter: owns the advert provider (AdProvider.h), starts it when its scene
// object first becomes active, and turns the provider's events into one boolean
// completion per request. One pending rewarded callback and one pending interstitial
// callback at a time: a new request replaces a pending one. Main thread only; Post hands
// work from another thread over to the next frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "game/services/AdProvider.h"

class AdMediationMono : public engine::Component {
 public:
  // The application key given to the provider once.
  static constexpr const char* AppKey = "1a2b3c4d5";

  static std::function<void(bool)> rewardOverCallback;
  static std::function<void(bool)> interstitialCallback;

  // The provider the adapter starts (LocalAdProvider unless replaced before it starts).
  static void SetProvider(std::unique_ptr<AdProvider> provider);
  static AdProvider* Provider();
  static bool IsInitialized();

  // Availability check and show: play(has) at once; then over(state) when the request
  // completes (at once with false when nothing is available).
  static void ShowReward(std::function<void(bool)> over, std::function<void(bool)> play);
  static void ShowInterstitial(std::function<void(bool)> callback);
  static bool isRewardedVideoAvailable();

  // Runs `action` on the main thread at the next frame; safe from any thread.
  static void Post(std::function<void()> action);

  void OnEnable() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
};
