#pragma once
// The game's named tuning constants, filled once at start-up from the const table
// ("config": rows of Key and value). Until then each holds its default.
#include <memory>
#include <string>
#include <vector>

class GameConstConfig;

class GameConst {
 public:
  // For every constant, in declaration order: takes the first row whose Key is the
  // constant's name and converts its value. A missing row logs "没有找到该配置:" with the
  // name, a bad value "解析Const时出错:{0} {1} {2}\n{3}"; either keeps the old value.
  static void Init(const std::vector<std::shared_ptr<GameConstConfig>>& list);
  // Back to the defaults (tests).
  static void Reset();

  static const std::string& UpgradesMax() { return upgradesMax; }
  static float OrderTime() { return orderTime; }
  static int LeaderModel() { return leaderModel; }
  static float LevelLoadTime() { return levelLoadTime; }
  static float Offline_RewardRatio() { return offline_RewardRatio; }
  static float Offline_RewardDouble() { return offline_RewardDouble; }
  static float AdDouble() { return adDouble; }
  static int AdDouble_duration() { return adDouble_duration; }
  static int AdDouble_TimeMax() { return adDouble_TimeMax; }
  static const std::string& EquipFrame_WhiteUnknown() { return equipFrame_WhiteUnknown; }
  static const std::string& EquipFrame_GreenUnknown() { return equipFrame_GreenUnknown; }
  static const std::string& EquipFrame_PurpleUnknown() { return equipFrame_PurpleUnknown; }
  static const std::string& EquipFrame_OrangeUnknown() { return equipFrame_OrangeUnknown; }
  static const std::string& EquipFrame_White() { return equipFrame_White; }
  static const std::string& EquipFrame_Green() { return equipFrame_Green; }
  static const std::string& EquipFrame_Purple() { return equipFrame_Purple; }
  static const std::string& EquipFrame_Orange() { return equipFrame_Orange; }
  // Quality 5 (ULTIMATE): its own frames, as the first four have theirs.
  static const std::string& EquipFrame_RedUnknown() { return equipFrame_RedUnknown; }
  static const std::string& EquipFrame_Red() { return equipFrame_Red; }
  static float Perfect() { return perfect; }

 private:
  static std::string upgradesMax;
  static float orderTime;
  static int leaderModel;
  static float levelLoadTime;
  static float offline_RewardRatio;
  static float offline_RewardDouble;
  static float adDouble;
  static int adDouble_duration;
  static int adDouble_TimeMax;
  static std::string equipFrame_WhiteUnknown;
  static std::string equipFrame_GreenUnknown;
  static std::string equipFrame_PurpleUnknown;
  static std::string equipFrame_OrangeUnknown;
  static std::string equipFrame_White;
  static std::string equipFrame_Green;
  static std::string equipFrame_Purple;
  static std::string equipFrame_Orange;
  static std::string equipFrame_RedUnknown;
  static std::string equipFrame_Red;
  static float perfect;
};
