#pragma once
#include <string>
#include <vector>

#include "game/config/BaseConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/numbers/BigDecimal.h"

class StarConfig;

// Table "level": one row per restaurant; `Id` is the level number, 1-based.
class LevelConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(LevelConfig)

  int Chapter = 0;
  std::string ChapterIcon;
  std::string ChapterNameIcon;
  std::string LevelName;
  std::string BigMapIcon;
  std::string BigMap;
  std::string BeginEffect;
  float DefaultCustomerSpeed = 0;
  float DefaultStaffSpeed = 0;
  std::string LevelMap;
  int DefaultCash = 0;
  BigDecimal Cost;  // gold to hold (not spend) to move on
  int MaxCommodityLevel = 0;
  int MaxCommodityStar = 0;
  std::string NextLevelIcon;
  std::string NextLevelName;
  std::string StarReward;  // star row ids, comma-separated, in order
  int IsInvestor = 0;
  int StaffType = 0;  // 2: the level has order-taking points
  int InvestorCd = 0;
  int InvestorAppearanceTime = 0;
  int InvestorIncome = 0;
  int InvestorDiamondIncome = 0;
  ::CustomerType CustomerType{};
  float CameraBase = 0;
  float CameraMin = 0;
  float CameraMax = 0;
  float CameraSize = 0;
  std::string Order_Max;  // count,weight|count,weight
  ::SpecialType SpecialType{};
  std::string Reward;  // boxId,count; empty for none

  // The star rows named by `StarReward`, in order (ids naming no row are left out).
  // The rows belong to ConfigManager.
  std::vector<const StarConfig*> starConfigs;

  void OnLoad() override;

  // The first star whose `Level` is above `level`, or null when every star is reached.
  // `curStarConfig` is the star before it (null when none is reached, the last one when
  // all are) and `index` the number of stars reached.
  const StarConfig* GetNextStarConfig(int level, const StarConfig*& curStarConfig, int& index) const;

  // A number of order lines drawn by weight from `Order_Max`.
  // Throws ConfigFormatError when the cell is malformed.
  int GetOrderMaxNum() const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Chapter", &LevelConfig::Chapter);
    v("ChapterIcon", &LevelConfig::ChapterIcon);
    v("ChapterNameIcon", &LevelConfig::ChapterNameIcon);
    v("LevelName", &LevelConfig::LevelName);
    v("BigMapIcon", &LevelConfig::BigMapIcon);
    v("BigMap", &LevelConfig::BigMap);
    v("BeginEffect", &LevelConfig::BeginEffect);
    v("DefaultCustomerSpeed", &LevelConfig::DefaultCustomerSpeed);
    v("DefaultStaffSpeed", &LevelConfig::DefaultStaffSpeed);
    v("LevelMap", &LevelConfig::LevelMap);
    v("DefaultCash", &LevelConfig::DefaultCash);
    v("Cost", &LevelConfig::Cost);
    v("MaxCommodityLevel", &LevelConfig::MaxCommodityLevel);
    v("MaxCommodityStar", &LevelConfig::MaxCommodityStar);
    v("NextLevelIcon", &LevelConfig::NextLevelIcon);
    v("NextLevelName", &LevelConfig::NextLevelName);
    v("StarReward", &LevelConfig::StarReward);
    v("IsInvestor", &LevelConfig::IsInvestor);
    v("StaffType", &LevelConfig::StaffType);
    v("InvestorCd", &LevelConfig::InvestorCd);
    v("InvestorAppearanceTime", &LevelConfig::InvestorAppearanceTime);
    v("InvestorIncome", &LevelConfig::InvestorIncome);
    v("InvestorDiamondIncome", &LevelConfig::InvestorDiamondIncome);
    v("CustomerType", &LevelConfig::CustomerType);
    v("CameraBase", &LevelConfig::CameraBase);
    v("CameraMin", &LevelConfig::CameraMin);
    v("CameraMax", &LevelConfig::CameraMax);
    v("CameraSize", &LevelConfig::CameraSize);
    v("Order_Max", &LevelConfig::Order_Max);
    v("SpecialType", &LevelConfig::SpecialType);
    v("Reward", &LevelConfig::Reward);
    v("Id", &BaseConfig::Id);
  }
};
