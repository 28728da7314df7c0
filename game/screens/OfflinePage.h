#pragma once
// What the restaurant earned while the player was away: the time away (capped at
// "Offline_Limit" seconds) over the cap, a bar, the payout, and two ways to take it: claim
// ("closeBtn" or "bg") and claim double ("doubleRewardBtn", after a completed rewarded
// advert). The shell opens it when the time away reaches "Offline_Start" (GameApp).
//
// A claim pays once: it pays only while the last-online moment is the one the payout was
// counted from, and the gold and the new moment are written in one synced save.
#include <cstdint>

#include "game/numbers/BigDecimal.h"
#include "game/ui/BasePage.h"

class OfflinePage : public NormalPage {
 public:
  static constexpr const char* PageName = "OfflinePage";
  static void Register();

  engine::ObjectRef closeBtn, collectX2Btn, bgBtn;
  engine::Ref<engine::ui::Text> rewardText, timeProgressText;
  engine::Ref<engine::ui::Image> timeProgressBar;
  int64_t lastTime = 0;  // seconds away counted, after the cap
  int64_t maxHour = 0;   // the cap in seconds ("Offline_Limit")
  BigDecimal rewardGold{0};

  void OnOpen() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;

  // Recounts the time away and the payout (on open and on UpdateOfflinePageInfo).
  void Refresh();
  // Closes the page and pays rewardGold.
  void Claim();
  // Asks for a rewarded advert; a completed one pays rewardGold times Offline_RewardDouble.
  void ClaimDouble();

  // Whether an OfflinePage is open anywhere in the page lists.
  static bool IsOpen();
  // The cap from the constants table; false when the row is missing or not a number.
  static bool ReadLimit(int64_t& seconds);
  // The payout for `seconds` away (negative counts as 0): every unlocked station's shown
  // price times the offline ratio, the minutes and the bonuses. 0, logged, when the
  // formula's tables are broken.
  static BigDecimal PayoutFor(int64_t seconds);

 private:
  // Counts the pages that exist (copies too): with none, IsOpen (asked every fixed tick)
  // has no list to look through.
  struct Live {
    Live();
    Live(const Live&);
    Live& operator=(const Live&) { return *this; }
    ~Live();
  };
  Live live_;

  // The last-online moment the shown payout was counted from.
  int64_t countedFrom = 0;
  bool claimed = false;
};
