#pragma once
// The bar at the top: gold and diamond counters that count up when the value grows, the
// shop and settings buttons, and the events other screens use to hide parts of it.
// Opened once by the start-up as the page manager's top page.
#include <functional>
#include <string>

#include "engine/loop/Sequence.h"
#include "game/numbers/BigDecimal.h"
#include "game/screens/UICurrencyCollect.h"
#include "game/ui/BasePage.h"

class TopPage : public NormalPage {
 public:
  static constexpr const char* PageName = "TopPage";
  static constexpr float CountUpTime = 0.5f;

  // Openers of the screens behind the buttons; when empty the pages "ShopPage" and
  // "SetPage" (a dialog) are opened by name through UIManager.
  static std::function<void()> openShopPage;
  static std::function<void()> openSetPage;

  engine::Ref<UICurrencyCollect> goldCollect, diamondCollect;
  engine::ObjectRef txtGold, txtDiamond;
  engine::ObjectRef btnSet, btnAddDiamond, btnShop;
  BigDecimal startNum;      // the gold the counter last settled on
  BigDecimal startDiamNum;  // the same for diamonds

  void OnOpen() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;

  void OnGoldOrDiamondChange();
  void RefreshShopButtons();
  void OnTopPageHideSetButton(bool visible);
  void OnTopPageHideShopButton(bool visible);
  void SetTopPageActive(bool state);
  void PlayCoinFly();
  void PlayDiamondFly();

  // What the counter shows at one step of a count-up: truncated to a whole number
  // without a suffix, else rounded to 2 decimals (half to even), then the suffix.
  static std::string CountText(float value, const std::string& suffix);
  // CountText for the steps of one count-up under one suffix: the text is made again only
  // when the shown number changes (a rise of a few hundredths shows one text for many
  // frames).
  class CountTexts {
   public:
    explicit CountTexts(std::string suffix);
    const std::string& For(float value);

   private:
    std::string suffix_;
    bool blank_;
    bool known_ = false;
    long long whole_ = 0;
    double rounded_ = 0.0;
    std::string text_;
  };

  static void Register();

 private:
  void InitTop();
  // Flies `collect`'s icons into the icon at `target`.
  void Fly(UICurrencyCollect* collect, const char* target, int priceType);
  // One counter: shows a fall at once, counts a rise up under the new suffix.
  void UpdateCounter(engine::ObjectRef target, BigDecimal& remembered, const BigDecimal& now, bool gold);
  engine::Sequence CountUp(engine::ObjectRef target, float from, float to, std::string suffix, bool gold);
  void ShowMoney(engine::ObjectRef target, const BigDecimal& value);
};
