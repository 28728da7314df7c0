/*
 * Holds the tuning constants as static members and fills them by matching row keys against a list
 * of names and typed pointers. For each name, Init finds a row, converts its text to the target's
 * type and writes the member; a failure is logged and the loop moves on. Init does not restore
 * defaults first, so on a second run a constant that fails keeps its earlier value unless Reset
 * ran in between.
 */
#include "game/config/GameConst.h"

#include <fmt/format.h>

#include <string_view>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "game/config/GameConstConfig.h"
#include "game/config/StringExtend.h"

std::string GameConst::upgradesMax;
float GameConst::orderTime = 0;
int GameConst::leaderModel = 0;
// The one default that is neither zero nor empty. Reset repeats the defaults by hand, so a change
// here must be made there too.
float GameConst::levelLoadTime = 1;
float GameConst::offline_RewardRatio = 0;
float GameConst::offline_RewardDouble = 0;
float GameConst::adDouble = 0;
int GameConst::adDouble_duration = 0;
int GameConst::adDouble_TimeMax = 0;
std::string GameConst::equipFrame_WhiteUnknown;
std::string GameConst::equipFrame_GreenUnknown;
std::string GameConst::equipFrame_PurpleUnknown;
std::string GameConst::equipFrame_OrangeUnknown;
std::string GameConst::equipFrame_White;
std::string GameConst::equipFrame_Green;
std::string GameConst::equipFrame_Purple;
std::string GameConst::equipFrame_Orange;
std::string GameConst::equipFrame_RedUnknown;
std::string GameConst::equipFrame_Red;
float GameConst::perfect = 0;

namespace {
// Defined after the members above, so it is constructed after them: initialisation order within
// one source file follows definition order.
const engine::RunStateReset kForget{"GameConst", &GameConst::Reset};
}

void GameConst::Reset() {
  upgradesMax.clear();
  orderTime = 0;
  leaderModel = 0;
  levelLoadTime = 1;
  offline_RewardRatio = 0;
  offline_RewardDouble = 0;
  adDouble = 0;
  adDouble_duration = 0;
  adDouble_TimeMax = 0;
  equipFrame_WhiteUnknown.clear();
  equipFrame_GreenUnknown.clear();
  equipFrame_PurpleUnknown.clear();
  equipFrame_OrangeUnknown.clear();
  equipFrame_White.clear();
  equipFrame_Green.clear();
  equipFrame_Purple.clear();
  equipFrame_Orange.clear();
  equipFrame_RedUnknown.clear();
  equipFrame_Red.clear();
  perfect = 0;
}

void GameConst::Init(const std::vector<std::shared_ptr<GameConstConfig>>& list) {
  // Pairs a row key with the member it fills. The pointer's type selects the conversion below, and
  // a constant left out of the list is never filled.
  struct Constant {
    std::string_view name;
    std::variant<std::string*, float*, int*> target;
  };
  // Declaration order is the order of the reports.
  const Constant constants[] = {
      {"UpgradesMax", &upgradesMax},
      {"OrderTime", &orderTime},
      {"LeaderModel", &leaderModel},
      {"LevelLoadTime", &levelLoadTime},
      {"Offline_RewardRatio", &offline_RewardRatio},
      {"Offline_RewardDouble", &offline_RewardDouble},
      {"AdDouble", &adDouble},
      {"AdDouble_duration", &adDouble_duration},
      {"AdDouble_TimeMax", &adDouble_TimeMax},
      {"EquipFrame_WhiteUnknown", &equipFrame_WhiteUnknown},
      {"EquipFrame_GreenUnknown", &equipFrame_GreenUnknown},
      {"EquipFrame_PurpleUnknown", &equipFrame_PurpleUnknown},
      {"EquipFrame_OrangeUnknown", &equipFrame_OrangeUnknown},
      {"EquipFrame_White", &equipFrame_White},
      {"EquipFrame_Green", &equipFrame_Green},
      {"EquipFrame_Purple", &equipFrame_Purple},
      {"EquipFrame_Orange", &equipFrame_Orange},
      {"Perfect", &perfect},
      {"EquipFrame_RedUnknown", &equipFrame_RedUnknown},
      {"EquipFrame_Red", &equipFrame_Red},
  };
  for (const Constant& c : constants) {
    const GameConstConfig* row = nullptr;
    for (const auto& r : list) {
      // The match is exact and case-sensitive, and the first row wins: with "OrderTime" rows of
      // "5" and then "8", the constant becomes 5. Null rows are passed over.
      if (r && r->Key == c.name) {
        row = r.get();
        break;
      }
    }
    if (row == nullptr) {
      engine::Log::Error(fmt::format("没有找到该配置:{}", c.name));
      continue;
    }
    try {
      std::visit(
          [&](auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            // Text is copied as it stands; numbers are parsed before the assignment happens, so a
            // throw leaves the old value in place.
            if constexpr (std::is_same_v<T, std::string>) {
              *target = row->value;
            } else if constexpr (std::is_same_v<T, float>) {
              *target = StringExtend::ParseFloatStrict(row->value);
            } else {
              *target = StringExtend::ParseIntStrict(row->value);
            }
          },
          c.target);
    } catch (const std::exception& e) {
      engine::Log::Error("解析Const时出错:{0} {1} {2}\n{3}", row->Id, row->Key, row->value, e.what());
    }
  }
}
