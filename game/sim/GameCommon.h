#pragma once
// The game's formulas over the merged bonuses of everything worn and bought. The merged
// set is kept with what it was made from (the rows of the worn items, the bought upgrades,
// the tables' load) and made again whenever one of those differs, so a change of
// equipment or a bought upgrade counts at once. Gold arithmetic is exact: each product is taken left to right
// in the order written, floats entering through BigDecimal's float rule, nothing rounded in between.
//
// Every formula throws AttributeError when the effect table lacks or garbles a row it
// needs (see AttributeData.h).
#include <vector>

#include "game/config/ConfigEnums.h"
#include "game/numbers/BigDecimal.h"
#include "game/sim/AttributeData.h"

class BoxConfig;
class CommodityConfig;

class GameCommon {
 public:
  // Valid until the next call.
  static const AttributeData& GetMergeAttr();

  // Shown price (isShowUI) or sale price of one unit at station level `lv`.
  static BigDecimal GetBuildPrice(int lv, const CommodityConfig& commodityConfig, bool isShowUI,
                                  ModelType modelType, bool isPrefect, float starCommodityIncome);
  static BigDecimal GetBuildPrice(const BigDecimal& coin, bool isAds);

  // Seconds to make one unit by a character of `modelType`; 0 for a making rolled instant.
  static float GetBuildMakeTime(ModelType modelType, int buildId, float makeTime, bool imComplete);
  // The time shown on screens.
  static float GetBuildMakeTime(int buildId, float makeTime);
  static float GetModelTypeMoveSpeed(ModelType modelType, float initMoveSpeed);

  static bool IsPerfectProduct(ModelType modelType, int buildId);
  static bool IsPreImComplete(ModelType modelType, int buildId);
  static float IsProductionTip(ModelType modelType, int buildId);
  static float IsInvestorDiam(ModelType modelType, int buildId);

  // Diamonds (ismoney false) or gold an investor pays.
  static BigDecimal GetInvestorPrice(bool ismoney, bool isads, ModelType modelType, int buildId);
  static BigDecimal GetOfflineRewardPrice(float minute, ModelType modelType, int buildId);
  static BigDecimal OpeningCoin(int DefaultCash, ModelType modelType, int buildId);
  static float GetAdDoubleDuration(ModelType modelType, int buildId);
  // Draws the box's contents, gives each drawn item to the player and returns their ids.
  // The save record is written at once, with every change made before the call.
  static std::vector<int> OpenBox(const BoxConfig& boxConfig);

  // The sum of the shown prices of every unlocked station of the current level, each at
  // its saved level and star income, read from the save record (stations in the order
  // of the level's commodity rows).
  static BigDecimal SumUnlockedShownPrices(const AttributeData& m);
  // The commodity rows of level `levelId`, in table order: the menu, station by station.
  static std::vector<const CommodityConfig*> LevelCommodityConfigs(int levelId);
  // Star income of a station at level `lv` of the current level: the last star reached's
  // CommodityIncome, or 1.
  static float StarIncomeAt(int lv);
};
