#pragma once
// The one entry point the screens use for adverts. Until an advert provider is built in,
// no advert is ever available: every request completes at once with false.
#include <functional>
#include <string_view>

enum class AdsType { None = 0, Get_Gems = 1, Get_Boost = 2, Get_Investor = 3, Afk_Double = 4 };
enum class InterstitialType { Win = 0 };

// The value name sent to analytics ("Get_Boost").
std::string_view AdsTypeName(AdsType type);
std::string_view InterstitialTypeName(InterstitialType type);

class AdsTools {
 public:
  // Shows a rewarded video; `callback(true)` once the reward is granted, `callback(false)`
  // when no video could be shown. A caller grants nothing on false.
  static void ShowReward(std::function<void(bool)> callback, AdsType adsType);
  // Shows an interstitial; `callback(true)` when it was shown.
  static void ShowInterstitial(std::function<void(bool)> callback, InterstitialType type);
};
