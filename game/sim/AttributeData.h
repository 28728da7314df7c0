#pragma once
// Bonus values from one or more sources (worn equipment, bought upgrades), combined per
// attribute by the mode of its effect row (sum or product) and read for a station and a
// character kind.
//
// Effect rows are bound lazily: a value that no source recorded has no row yet and reads
// as the neutral value of its attribute's mode, looked up when it is read. A missing
// row is found on the first read or list entry that needs it.
#include <map>
#include <stdexcept>
#include <string_view>

#include "game/config/ConfigEnums.h"
#include "game/numbers/AttributeType.h"

class EffectConfig;
class EquipmentConfig;
class UpgradeConfig;

// Raised for an effect row with an unknown scope or mode ("未处理的效果类型 Id:{0} Type:{1}"),
// for combining values of different rows ("错误的相加对象"), for an attribute without an
// effect row, and for a malformed or repeated entry of an effect list.
class AttributeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AttributeData {
 public:
  struct EffectValue {
    float value = 0.0f;
    const EffectConfig* config = nullptr;  // null: never recorded (reads neutral)

    // `value` in sum mode; in product mode a stored 0 reads as 1.
    float GetValue() const;
    // Sum (sum mode) or product of the read values (product mode). A side without a row
    // is the neutral value.
    friend EffectValue operator+(const EffectValue& a, const EffectValue& b);
  };

  struct AttributeValue {
    const EffectConfig* config = nullptr;
    EffectValue value;
    std::map<int, EffectValue> build2Values;
    std::map<ModelType, EffectValue> model2Values;

    // Global values combine; the maps combine key by key over the union of their keys.
    friend AttributeValue operator+(const AttributeValue& a, const AttributeValue& b);
    AttributeValue& operator+=(const AttributeValue& b);
  };

  // The neutral set.
  AttributeData() = default;
  // The neutral set plus one effect list ("attr,value|attr,b1&b2,value|..."). Throws
  // AttributeError (or ConfigFormatError for a number that does not parse) on a bad list.
  explicit AttributeData(std::string_view args);

  friend AttributeData operator+(const AttributeData& a, const AttributeData& b);
  AttributeData& operator+=(const AttributeData& b);
  // The same, taking over b's entries instead of copying them.
  AttributeData& operator+=(AttributeData&& b);

  // The value that applies for `effectId` at station `buildId` for kind `modelType`.
  float GetValue(AttributeType effectId, int buildId, ModelType modelType) const;

  static AttributeData GetAttribute(const EquipmentConfig& equipmentConfig);
  static AttributeData GetAttribute(const UpgradeConfig& upgradeConfig);
  // The items worn in HEAD, BODY and HAND.
  static AttributeData GetAttributeDataByEquip();
  // Every bought upgrade of the current level, in buying order.
  static AttributeData GetAttributeDataByUpgrade();

  // The attributes some source recorded; every other one holds its neutral value.
  std::map<AttributeType, AttributeValue> attributeDataDic;

 private:
  // The effect row of an attribute; throws AttributeError when there is none.
  static const EffectConfig& EffectOf(AttributeType type);
};
