#pragma once
// The save record and its nested records, as they appear in "PlayerData.data": every field
// is a key of the file, written in declaration order. `gold` is a view of `_gold` and is
// not written.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/config/ConfigEnums.h"
#include "game/numbers/BigDecimal.h"

// Setting gold below zero. The message is "金币异常:" followed by the value.
class GoldException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BuildData {
  int32_t index = 0;
  bool isUnlock = false;
  int32_t lv = 0;
  int32_t curProductionCount = 0;
  std::vector<int32_t> unlockProductionMonos;  // a set, in insertion order
  bool operator==(const BuildData&) const = default;
};

struct BuildMonoData {
  int32_t ID = 0;
  float MagmakeTime = 1.0f;
  float MagDefaultSellPrice = 1.0f;
  bool operator==(const BuildMonoData&) const = default;
};

struct RoleData {
  int32_t PreID = 0;
  int32_t index = 0;
  bool isUnlock = false;
  ModelType modelType = ModelType::None;
  bool operator==(const RoleData&) const = default;
};

struct ActiveSkillData {
  int32_t ConfigId = 0;
  int64_t OpenTime = 0;
  int64_t CdTime = 0;
  bool operator==(const ActiveSkillData&) const = default;
};

struct EquipmentData {
  explicit EquipmentData(std::string guid_) : guid(std::move(guid_)) {}
  std::string guid;
  int32_t ID = 0;
  int32_t LV = 1;
  bool Previewed = false;
  int32_t Quality = 0;  // EquipmentQuality number; filled when lists are built
  bool operator==(const EquipmentData&) const = default;
};

struct GoodsData {
  int32_t id = 0;
  int32_t buyCount = 0;
  int64_t buyTime = 0;
  int64_t lastRefreshTime = 0;
  bool operator==(const GoodsData&) const = default;
};

struct TreasureData {
  int32_t id = 0;
  int32_t lv = 0;
  bool operator==(const TreasureData&) const = default;
};

struct BoxData {
  int32_t id = 0;
  int32_t count = 0;
  bool operator==(const BoxData&) const = default;
};

struct PlayerData {
  int64_t lastOfflineTime = 0;
  bool isSound = true;
  bool isMusic = true;
  bool isVibrations = true;
  int64_t levelStartTime = 0;
  std::string _gold = "0";
  int32_t diamond = 0;
  int32_t level = 1;
  bool IsfirstEnter = true;
  std::vector<BuildData> buildDatas;
  std::vector<int32_t> upGradeDatas;
  std::vector<RoleData> RoleDatas;
  std::vector<BuildMonoData> buildMonoDatas;
  float MagAllPrice = 1.0f;
  std::vector<TreasureData> treasureDatas;
  int32_t MaxCustomerNum = 1;
  ActiveSkillData activeSkillData;
  std::vector<int32_t> guides;          // a set, in insertion order
  std::vector<int32_t> guideForceds;    // a set, in insertion order
  std::optional<std::string> headGuid;  // none is written as null
  std::optional<std::string> bodyGuid;
  std::optional<std::string> handGuid;
  std::vector<EquipmentData> ownedEquipment;
  float boostRemainTime = 0.0f;
  std::vector<GoodsData> goodsDatas;
  std::vector<BoxData> boxDatas;
  std::vector<int32_t> sevenDayData;
  int32_t sevenDayIndex = 0;
  bool isOpenEventDayPage = false;

  // The integer part of `_gold`.
  BigDecimal gold() const;
  // Keeps the integer part of v. Throws GoldException when v is below 0; gold stays.
  void setGold(const BigDecimal& v);

  bool operator==(const PlayerData&) const = default;
};

// The file's text: compact, keys in declaration order, floats in their shortest
// round-trip form with a decimal point, no byte-order mark.
std::string ToJson(const PlayerData& data);
// Appends the same text to `out` (reuses its capacity).
void AppendJson(std::string& out, const PlayerData& data);

// Reads a record from the file's text. Accepts a leading byte-order mark and surrounding
// white space; keys missing keep a new record's values, unknown keys are ignored. Answers
// none (with the reason in `error`) for text that is not a record: not JSON, not an object
// (the literal null, empty text), or a key holding a value of the wrong type.
std::optional<PlayerData> PlayerDataFromJson(std::string_view text, std::string* error = nullptr);
