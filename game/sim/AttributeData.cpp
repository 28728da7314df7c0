/*
 * Turns effect lists into per-attribute slots, merges slots from several sources and reads single
 * values back. The constructor parses one list, the GetAttribute functions apply it to config
 * rows, and the two GetAttributeDataBy functions add up the player's items and upgrades. An effect
 * row's Type picks the scope (1 one global value, 2 per station, 3 per character kind) and its
 * Count the mode (1 sum, 2 product). Slots keep pointers to rows and compare them by address, so
 * the rows must stay in place while a set is in use.
 */
#include "game/sim/AttributeData.h"

#include <fmt/format.h>

#include "game/config/ConfigError.h"
#include "game/config/ConfigManager.h"
#include "game/config/StringExtend.h"
#include "game/data/GameData.h"

namespace {

[[noreturn]] void ThrowUnhandled(const EffectConfig& row) {
  throw AttributeError(fmt::format("未处理的效果类型 Id:{0} Type:{1}", row.Id, row.Type));
}

void CheckMode(const EffectConfig& row) {
  // A mode other than sum or product throws here, so that a bad row is not quietly treated as one
  // of them.
  if (row.Count != 1 && row.Count != 2) ThrowUnhandled(row);
}

// The value a row reads for an entry that was never recorded.
float Neutral(const EffectConfig& row) {
  CheckMode(row);
  // Adding 0 or multiplying by 1 changes nothing, so an unrecorded bonus has no effect in either
  // mode.
  return row.Count == 2 ? 1.0f : 0.0f;
}

// Keys found only in `from` are copied, shared ones combined. In sum mode {1: 0.5} with {1: 0.25,
// 2: 0.3} gives {1: 0.75, 2: 0.3}.
template <class K>
void CombineInto(std::map<K, AttributeData::EffectValue>& into,
                 const std::map<K, AttributeData::EffectValue>& from) {
  for (const auto& [key, v] : from) {
    auto it = into.find(key);
    if (it == into.end())
      into.emplace(key, v);
    else
      it->second = it->second + v;
  }
}

// Checked access to a list entry: "5,2" has parts 0 and 1, so asking for part 2 throws with the
// entry's text instead of reading past the end.
std::string_view Part(const std::vector<std::string_view>& parts, size_t i, std::string_view entry) {
  if (i >= parts.size())
    throw ConfigFormatError(fmt::format("effect entry \"{0}\" lacks part {1}", entry, i));
  return parts[i];
}

}  // namespace

float AttributeData::EffectValue::GetValue() const {
  if (!config) return value;
  CheckMode(*config);
  // Without this, one zero in a product list would wipe out every other factor.
  if (config->Count == 2 && value == 0.0f) return 1.0f;
  return value;
}

AttributeData::EffectValue operator+(const AttributeData::EffectValue& a,
                                     const AttributeData::EffectValue& b) {
  if (!a.config) return b;
  if (!b.config) return a;
  if (a.config != b.config) throw AttributeError("错误的相加对象");
  CheckMode(*a.config);
  AttributeData::EffectValue out{.value = 0.0f, .config = a.config};
  // Sum mode turns 0.2 and 0.3 into 0.5. Product mode uses GetValue on both sides, so 1.5 and 2
  // give 3, while a stored 0 and 1.5 give 1.5.
  out.value = a.config->Count == 1 ? a.value + b.value : a.GetValue() * b.GetValue();
  return out;
}

AttributeData::AttributeValue& AttributeData::AttributeValue::operator+=(const AttributeValue& b) {
  // The rows are compared before anything is written, so a mismatch found here leaves this slot
  // unchanged.
  if (config && b.config && config != b.config) throw AttributeError("错误的相加对象");
  if (!config) config = b.config;
  value = value + b.value;
  CombineInto(build2Values, b.build2Values);
  CombineInto(model2Values, b.model2Values);
  return *this;
}

AttributeData::AttributeValue operator+(const AttributeData::AttributeValue& a,
                                        const AttributeData::AttributeValue& b) {
  AttributeData::AttributeValue out = a;
  out += b;
  return out;
}

const EffectConfig& AttributeData::EffectOf(AttributeType type) {
  // The attribute's number is also the id of its effect row.
  const EffectConfig* row = ConfigManager::GetConfig<EffectConfig>(static_cast<int>(type));
  if (!row) throw AttributeError(fmt::format("no effect row for attribute {0}", static_cast<int>(type)));
  return *row;
}

AttributeData::AttributeData(std::string_view args) {
  if (args.empty()) return;
  for (std::string_view entry : StringExtend::Split(args, "|")) {
    std::vector<std::string_view> parts = StringExtend::Split(entry, ",");
    int attr = StringExtend::ParseIntStrict(Part(parts, 0, entry));
    // The range is checked before the number is cast to the enum and used as a key.
    if (attr < kAttributeTypeFirst || attr > kAttributeTypeLast)
      throw AttributeError(fmt::format("effect entry \"{0}\" names no attribute", entry));
    const EffectConfig& row = EffectOf(static_cast<AttributeType>(attr));
    AttributeValue& slot = attributeDataDic[static_cast<AttributeType>(attr)];
    auto record = [&](auto& map, auto key) {
      // emplace fails when the key is already there, which catches "1&1" as well as two entries of
      // one attribute naming the same station or kind. The empty value it inserts is overwritten
      // by the caller right after.
      if (!map.emplace(key, EffectValue{}).second)
        throw AttributeError(
            fmt::format("effect list repeats key {0} of attribute {1}", static_cast<int>(key), attr));
    };
    switch (row.Type) {
      case 1:
        slot.config = &row;
        slot.value =
            EffectValue{.value = StringExtend::ParseFloatStrict(Part(parts, 1, entry)), .config = &row};
        break;
      case 2:
      case 3: {
        // Scoped entries carry their keys in part 1 and the value in part 2, unlike global ones
        // with the value in part 1. For a per-station attribute 7, "7,1&2,0.5" records 0.5 for
        // stations 1 and 2.
        float v = StringExtend::ParseFloatStrict(Part(parts, 2, entry));
        slot.config = &row;
        for (std::string_view key : StringExtend::Split(Part(parts, 1, entry), "&")) {
          int k = StringExtend::ParseIntStrict(key);
          if (row.Type == 2) {
            record(slot.build2Values, k);
            slot.build2Values[k] = EffectValue{.value = v, .config = &row};
          } else {
            auto m = static_cast<ModelType>(k);
            record(slot.model2Values, m);
            slot.model2Values[m] = EffectValue{.value = v, .config = &row};
          }
        }
        break;
      }
      default:
        break;  // other scopes carry no value
    }
    // Looking the slot up above created it; one that got no row is removed again, so the map holds
    // only recorded attributes.
    if (!slot.config) attributeDataDic.erase(static_cast<AttributeType>(attr));
  }
}

AttributeData& AttributeData::operator+=(const AttributeData& b) {
  for (const auto& [type, value] : b.attributeDataDic) {
    auto it = attributeDataDic.find(type);
    if (it == attributeDataDic.end())
      attributeDataDic.emplace(type, value);
    else
      it->second += value;
  }
  return *this;
}

AttributeData& AttributeData::operator+=(AttributeData&& b) {
  // Shared attributes must be combined before the merge, because merge moves only keys this set
  // lacks and leaves the others behind in b.
  for (auto& [type, value] : b.attributeDataDic)
    if (auto it = attributeDataDic.find(type); it != attributeDataDic.end()) it->second += value;
  // Moves the entries whose attribute this set did not have yet.
  attributeDataDic.merge(b.attributeDataDic);
  return *this;
}

AttributeData operator+(const AttributeData& a, const AttributeData& b) {
  AttributeData out = a;
  out += b;
  return out;
}

float AttributeData::GetValue(AttributeType effectId, int buildId, ModelType modelType) const {
  int n = static_cast<int>(effectId);
  if (n < kAttributeTypeFirst || n > kAttributeTypeLast)
    throw AttributeError(fmt::format("no effect row for attribute {0}", n));
  const EffectConfig& row = EffectOf(effectId);
  auto found = attributeDataDic.find(effectId);
  if (found == attributeDataDic.end()) {
    // The scope is checked even when nothing was recorded, so a row with an unknown Type fails at
    // once and not only after some source uses it.
    if (row.Type < 1 || row.Type > 3) ThrowUnhandled(row);
    return Neutral(row);
  }
  const AttributeValue& slot = found->second;
  const EffectValue* v = nullptr;
  // buildId matters only for scope 2 and modelType only for scope 3; the other argument is
  // ignored.
  switch (row.Type) {
    case 1:
      v = &slot.value;
      break;
    case 2:
      if (auto it = slot.build2Values.find(buildId); it != slot.build2Values.end()) v = &it->second;
      break;
    case 3:
      if (auto it = slot.model2Values.find(modelType); it != slot.model2Values.end()) v = &it->second;
      break;
    default:
      ThrowUnhandled(row);
  }
  // A bonus recorded for stations 1 and 2 and read for station 3 ends here with the neutral value.
  if (!v || !v->config) return Neutral(row);
  return v->GetValue();
}

AttributeData AttributeData::GetAttribute(const EquipmentConfig& equipmentConfig) {
  // The two lists are parsed separately and then added, so an attribute named in both combines
  // instead of being rejected as a repeated key.
  AttributeData out(equipmentConfig.EntryEffect);
  out += AttributeData(equipmentConfig.EquipEffect);
  return out;
}

AttributeData AttributeData::GetAttribute(const UpgradeConfig& upgradeConfig) {
  return AttributeData(upgradeConfig.Effect);
}

AttributeData AttributeData::GetAttributeDataByEquip() {
  AttributeData out;
  for (EquipmentType slot : {EquipmentType::HEAD, EquipmentType::BODY, EquipmentType::HAND}) {
    EquipmentData item{""};
    // An empty slot, or an item without a config row, adds nothing and is not an error.
    if (!GameData::GetEquipment(slot, item)) continue;
    if (const EquipmentConfig* row = ConfigManager::GetEquipmentConfig(item.ID)) out += GetAttribute(*row);
  }
  return out;
}

AttributeData AttributeData::GetAttributeDataByUpgrade() {
  AttributeData out;
  for (int32_t id : GameData::upGradeDatas())
    if (const UpgradeConfig* row = ConfigManager::GetUpgradeConfig(id)) out += GetAttribute(*row);
  return out;
}
