#include "game/services/AdsTools.h"

#include <utility>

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

void AdsTools::ShowReward(std::function<void(bool)> callback, AdsType) {
  if (callback) std::move(callback)(false);
}

void AdsTools::ShowInterstitial(std::function<void(bool)> callback, InterstitialType) {
  if (callback) std::move(callback)(false);
}
