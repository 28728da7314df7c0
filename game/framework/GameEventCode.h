#pragma once
// The integer codes of the event bus. The comment after each names the argument list it is
// raised with; a code raised with another list reaches nobody.
#include <cstdint>

namespace Ostrel {

struct GameEventCode {
  static constexpr int32_t OnSelectBuildMono = 1;            // (BuildMono)
  static constexpr int32_t RefreshBuildTip = 2;              // ()
  static constexpr int32_t OnGoldOrDiamondChange = 3;        // ()
  static constexpr int32_t UpdateOfflinePageInfo = 4;        // ()
  static constexpr int32_t PlayCoinFly = 5;                  // ()
  static constexpr int32_t PlayDiamondFly = 51;              // ()
  static constexpr int32_t OnRefreshTimeUI = 6;              // (node, float)
  static constexpr int32_t OnRefreshOrderMents = 7;          // (node, OneOrder, QueuePoint)
  static constexpr int32_t OnRefreshOrderMentLists = 20;     // (node, OneOrder)
  static constexpr int32_t OnChangeLevel = 8;                // ()
  static constexpr int32_t OnClickUnlockTip = 9;             // (BuildMono)
  static constexpr int32_t OnTopPageHideSetButton = 10;      // (bool visible)
  static constexpr int32_t OnEquipPageHideCloseButton = 11;  // (bool visible)
  static constexpr int32_t OnEquipmentWearOrRemove = 12;     // (bool, EquipmentData)
  static constexpr int32_t OnTopPageHideShopButton = 13;     // (bool visible)
  static constexpr int32_t InvestorClick = 14;               // ()
  static constexpr int32_t OnTopPageAdDoubleReward = 15;     // unused
  static constexpr int32_t OnMainPageAdDoubleReward = 16;    // ()
  static constexpr int32_t OnDesOrderMents = 17;             // unused; shares its value with SetTopPageActive
  static constexpr int32_t SetTopPageActive = 17;            // (bool active)
  static constexpr int32_t OnCompleteUpEquipGuid = 18;       // ()
  static constexpr int32_t OnChangOrderPoint = 19;           // unused
};

}  // namespace Ostrel
