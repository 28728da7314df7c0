#pragma once
// The shop: the store table's goods grouped under their tabs, each tab a block with its
// banner; every good with its price (gold, diamonds, or free for a rewarded advert) and its
// purchase limits (a cooldown after each purchase, or so many purchases per repeating
// period of local time) with their counters and countdowns. Box goods open the box page
// and have a tip with the odds of each quality (ShopProbabilityPage). While the shop is
// open the top bar hides its settings and shop buttons.
#include <vector>

#include "engine/scene/Object.h"
#include "game/ui/BasePage.h"

class BoxConfig;
class StoreConfig;

class ShopPage : public NormalPage {
 public:
  static constexpr const char* PageName = "ShopPage";

  // Rows with one tab: the first row's tab, banner and layout are the group's.
  struct GoodsGroup {
    const StoreConfig* storeConfig = nullptr;
    std::vector<const StoreConfig*> storeConfigs;
  };
  std::vector<GoodsGroup> groups;

  void OnOpen() override;
  void OnFocus() override;
  void OnClose() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;

  // The groups in the order their tabs first appear in the table.
  void BuildGroups();
  // Every group and every good drawn again.
  void RefreshContent();
  // One good into its item: texts, limits, price and the buy button's action.
  void DrawGoods(const StoreConfig& config, engine::GameObject* item);

  // What a good gives (GoodsReward), by its type and item.
  static void OnBuyGoods(const StoreConfig& config);

 private:
  void DrawGroup(const GoodsGroup& group, engine::GameObject* row);
  // The buy action of the last drawing of a good: nothing unless it could be bought then.
  void Buy(const StoreConfig& config, engine::ObjectRef item, bool open, bool affordable);
};

// The odds of each equipment quality of a box, as its table row shows them.
class ShopProbabilityPage : public OpenArgPage<const BoxConfig*> {
 public:
  static constexpr const char* PageName = "ShopProbabilityPage";
  void OnOpen(const BoxConfig* boxConfig) override;
};
