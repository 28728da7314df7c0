#include "game/services/SdkRecorder.h"

void SdkRecorder::Login(bool) {}
void SdkRecorder::Home(bool) {}
void SdkRecorder::Fight_Start(int32_t) {}
void SdkRecorder::Fight_End(int64_t, std::string_view) {}
void SdkRecorder::Leave_Game(int64_t, int32_t) {}
void SdkRecorder::Upgrade() {}
void SdkRecorder::Buy(std::string_view) {}
void SdkRecorder::Equip_Box(int32_t) {}
void SdkRecorder::Signin_Reward(int32_t) {}
void SdkRecorder::Ads_Click(AdsType) {}
void SdkRecorder::Ads_Play(AdsType, bool) {}
void SdkRecorder::Ads_Over(AdsType, bool) {}
void SdkRecorder::Int(InterstitialType) {}
