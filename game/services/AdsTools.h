#pragma once
// The one entry point the screens use for adverts, over the advert adapter
// (AdMediationMono). Every request and its outcome go to analytics; time spent in an
// advert while the income boost runs is given back to the boost; an advert that ends
// without its reward shows the notice "Ad is loading..." for 3 seconds.
#include <functional>
#include <string>
#include <string_view>

enum class AdsType { None = 0, Get_Gems = 1, Get_Boost = 2, Get_Investor = 3, Afk_Double = 4 };
enum class InterstitialType { Win = 0 };

// The value name sent to analytics ("Get_Boost").
std::string_view AdsTypeName(AdsType type);
std::string_view InterstitialTypeName(InterstitialType type);

class AdsTools {
 public:
  // Shows a rewarded video; `callback(true)` once the reward is granted, `callback(false)`
  // when no video could be shown or it ended without the reward. A caller grants nothing
  // on false.
  static void ShowReward(std::function<void(bool)> callback, AdsType adsType);
  // Shows an interstitial; `callback(true)` when it was shown.
  static void ShowInterstitial(std::function<void(bool)> callback, InterstitialType type);

  // How the notice is shown (the page manager's message box, plugged in at start-up);
  // without it the notice is only logged.
  static std::function<void(const std::string& msg, float seconds)> commonTip;
};
