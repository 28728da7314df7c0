/*
 * Plays the part of an advert network with no network behind it. Load and availability calls
 * answer from the chosen outcome, and a show either ends within the call or, when a presenter is
 * plugged in, stays open until Finish reports its end. The static showing_ links that later Finish
 * back to the provider, and so to its listener. Init has to come first: until it stores the
 * listener, loads and shows do nothing.
 */
#include "game/services/AdProvider.h"

#include "engine/core/Log.h"
#include "engine/core/RunState.h"

AdOutcome LocalAdProvider::outcome = AdOutcome::fill;
std::function<bool(bool, AdOutcome)> LocalAdProvider::presenter;
LocalAdProvider* LocalAdProvider::showing_ = nullptr;

namespace {
const engine::RunStateReset kForget{"LocalAdProvider", [] {
                                      LocalAdProvider::outcome = AdOutcome::fill;
                                      LocalAdProvider::presenter = nullptr;
                                      // showing_ is private, so the reset clears it through
                                      // Finish, which does nothing more when no advert is up.
                                      LocalAdProvider::Finish(false, false);
                                    }};
}  // namespace

std::string_view AdOutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::fill:
      return "fill";
    case AdOutcome::nofill:
      return "nofill";
    case AdOutcome::fail:
      return "fail";
    case AdOutcome::skip:
      return "skip";
  }
  return "fill";
}

// Compares with AdOutcomeName, so both directions share one set of spellings. The match is exact
// ("Fill" fails), and out is left untouched on failure.
bool ParseAdOutcome(std::string_view text, AdOutcome& out) {
  for (AdOutcome o : {AdOutcome::fill, AdOutcome::nofill, AdOutcome::fail, AdOutcome::skip})
    if (text == AdOutcomeName(o)) {
      out = o;
      return true;
    }
  return false;
}

void LocalAdProvider::Init(std::string_view appKey, AdListener& listener) {
  // Stored before OnInitialized runs, so the listener can already load adverts from inside that
  // callback.
  listener_ = &listener;
  engine::Log::Info("local adverts: initialised with key {}", appKey);
  listener.OnInitialized();
}

void LocalAdProvider::ValidateIntegration() {
  engine::Log::Info("local adverts: integration is local, no network");
}

void LocalAdProvider::LoadRewardedVideo() {
  if (!listener_) return;
  if (outcome == AdOutcome::nofill)
    listener_->OnRewardedVideoUnavailable();
  else
    listener_->OnRewardedVideoAvailable();
}

void LocalAdProvider::LoadInterstitial() {
  if (!listener_) return;
  if (outcome == AdOutcome::nofill)
    listener_->OnInterstitialLoadFailed("no fill");
  else
    listener_->OnInterstitialReady();
}

bool LocalAdProvider::IsRewardedVideoAvailable() { return listener_ && outcome != AdOutcome::nofill; }

bool LocalAdProvider::IsInterstitialReady() { return listener_ && outcome != AdOutcome::nofill; }

void LocalAdProvider::ShowRewardedVideo() {
  if (!listener_) return;
  if (outcome == AdOutcome::fail) {
    listener_->OnRewardedVideoShowFailed("test advert set to fail");
    return;
  }
  if (!presenter) {
    // Nothing to show it on: the advert counts as watched or skipped at once.
    listener_->OnRewardedVideoOpened();
    // The reward comes before the close, so the listener knows the result when the advert closes.
    // A fill reports opened, rewarded, closed; a skip only opened, closed.
    if (outcome == AdOutcome::fill) listener_->OnRewardedVideoRewarded("DefaultRewardedVideo");
    listener_->OnRewardedVideoClosed();
    return;
  }
  if (!presenter(true, outcome)) {
    listener_->OnRewardedVideoShowFailed("the test advert page cannot open now");
    return;
  }
  // Set only once the page is open, so Finish has to come after presenter returns.
  showing_ = this;
  listener_->OnRewardedVideoOpened();
}

void LocalAdProvider::ShowInterstitial() {
  if (!listener_) return;
  if (outcome == AdOutcome::fail) {
    listener_->OnInterstitialShowFailed("test advert set to fail");
    return;
  }
  if (!presenter) {
    listener_->OnInterstitialOpened();
    listener_->OnInterstitialShowSucceeded();
    listener_->OnInterstitialClosed();
    return;
  }
  if (!presenter(false, outcome)) {
    listener_->OnInterstitialShowFailed("the test advert page cannot open now");
    return;
  }
  showing_ = this;
  listener_->OnInterstitialOpened();
  listener_->OnInterstitialShowSucceeded();
}

void LocalAdProvider::Finish(bool rewarded, bool completed) {
  LocalAdProvider* p = showing_;
  // Cleared before the listener is told, so an advert it shows from the callback keeps its own
  // showing_, and a second Finish for the same advert reports nothing.
  showing_ = nullptr;
  if (!p || !p->listener_) return;
  if (rewarded) {
    if (completed) p->listener_->OnRewardedVideoRewarded("DefaultRewardedVideo");
    p->listener_->OnRewardedVideoClosed();
  } else {
    p->listener_->OnInterstitialClosed();
  }
}
