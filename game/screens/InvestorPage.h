#pragma once
// The investor's offer: a gift of gold worth some minutes of the restaurant's income
// (GameCommon::GetInvestorPrice), worked out once when the page opens. It is collected
// through a rewarded advert ("Claim"), whose gold arrives a second after the advert
// grants it; the player's first investor gives it free ("Free"), claimed under the
// tutorial's spotlight. Closing the page gives nothing.
//
// Opened as a tip page when an investor is tapped (InvestorManager's hook, set by Register).
#include "game/numbers/BigDecimal.h"
#include "game/ui/BasePage.h"

class InvestorPage : public NormalPage {
 public:
  static constexpr const char* PageName = "InvestorPage";

  BigDecimal gift;  // the amount shown and paid

  void OnOpen() override;
  void OnClose() override;

  // Registers the page and lets the investors open it.
  static void Register();

  // The gift now (doubled while the boost runs), its integer part.
  static BigDecimal Gift();

 private:
  void OnClaimByAdvert();
  void OnClaimFree();
};
