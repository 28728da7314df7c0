/*
 * Wraps each advert request so that analytics, the boost refund and the notice happen around the
 * caller's callback. A rewarded request records the click, then availability, then the outcome,
 * and only then runs the completion. The state at the time of the request travels inside the
 * lambdas, so nothing is kept here between requests but the notice hook.
 */
#include "game/services/AdsTools.h"

#include <cstdint>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/services/AdMediationMono.h"
#include "game/services/SdkRecorder.h"
#include "game/util/TimeTool.h"

std::function<void(const std::string&, float)> AdsTools::commonTip;

namespace {
const engine::RunStateReset kForget{"AdsTools", [] { AdsTools::commonTip = nullptr; }};
}  // namespace

std::string_view AdsTypeName(AdsType type) {
  switch (type) {
    case AdsType::None:
      return "None";
    case AdsType::Get_Gems:
      return "Get_Gems";
    case AdsType::Get_Boost:
      return "Get_Boost";
    case AdsType::Get_Investor:
      return "Get_Investor";
    case AdsType::Afk_Double:
      return "Afk_Double";
  }
  return "None";
}

std::string_view InterstitialTypeName(InterstitialType type) {
  switch (type) {
    case InterstitialType::Win:
      return "Win";
  }
  return "Win";
}

void AdsTools::ShowReward(std::function<void(bool)> callback, AdsType adsType) {
  // Read at the request, since the boost may run out during the advert, or the callback may start
  // one that is owed nothing.
  const bool isBoosting = GameData::BoostRemainTime() > 0;
  const int64_t requestedAt = TimeTool::GetLocalTimeStamp();
  auto complete = [callback = std::move(callback), isBoosting, requestedAt](bool state) {
    if (callback) callback(state);
    const int64_t elapsed = TimeTool::GetLocalTimeStamp() - requestedAt;
    // The advert's own time does not use the boost up.
    if (isBoosting) {
      // Requested at 1000 and completed at 1030, a running boost gets 30 back, whether or not the
      // reward was granted.
      GameData::AddBoostRewardTime(static_cast<float>(elapsed));
      Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::OnMainPageAdDoubleReward);
    }
    engine::Log::Info("Boost时间增加:{}", elapsed);
    if (!state) {
      if (commonTip)
        commonTip("Ad is loading...", 3.0f);
      else
        engine::Log::Info("Ad is loading...");
    }
  };
  SdkRecorder::Ads_Click(adsType);
  AdMediationMono::ShowReward(
      [adsType, complete = std::move(complete)](bool state) {
        SdkRecorder::Ads_Over(adsType, state);
        complete(state);
      },
      [adsType](bool has) { SdkRecorder::Ads_Play(adsType, has); });
}

void AdsTools::ShowInterstitial(std::function<void(bool)> callback, InterstitialType type) {
  AdMediationMono::ShowInterstitial([callback = std::move(callback), type](bool state) {
    // Recorded at completion for either state, so the event alone does not say that an
    // interstitial was shown.
    SdkRecorder::Int(type);
    if (callback) callback(state);
  });
}
