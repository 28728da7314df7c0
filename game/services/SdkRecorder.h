#pragma once
// One operation per analytics event. Until the analytics recorder is built in, the
// events go nowhere.
#include <cstdint>
#include <string_view>

#include "game/services/AdsTools.h"

class SdkRecorder {
 public:
  static void Login(bool First_Login);
  static void Home(bool First_Login);
  static void Fight_Start(int32_t Level);
  static void Fight_End(int64_t Level_Time, std::string_view Type);
  static void Leave_Game(int64_t Duration, int32_t Level);
  static void Upgrade();
  static void Buy(std::string_view Buy_Type);
  static void Equip_Box(int32_t Box_Id);
  static void Signin_Reward(int32_t Signin);
  static void Ads_Click(AdsType Ads_Type);
  static void Ads_Play(AdsType Ads_Type, bool Ads_Has);
  static void Ads_Over(AdsType Ads_Type, bool Ads_Reward);
  static void Int(InterstitialType Int_Type);
};
