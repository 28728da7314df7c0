#pragma once
#include <string>
#include <utility>
#include <vector>

#include "game/config/BaseConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/numbers/AttributeType.h"

// Table "equip": one row per equipment item; `Id` is the equipment id.
class EquipmentConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(EquipmentConfig)

  int Quality = 0;  // EquipmentQuality number
  std::string Name;
  std::string Icon;
  int Type = 0;  // slot, 1-based: 1 head, 2 body, 3 hand
  std::string Prefab;
  std::string EquipEffect;  // main effects, an effect list
  std::string EntryEffect;  // additional entries, an effect list
  int MinLevel = 0;
  std::string EffectsTexture;  // description lines joined by "|"

  // (attribute, value) per entry of `EquipEffect` (first and second part), and of
  // `EntryEffect` (the value part chosen by the attribute's effect scope).
  std::vector<std::pair<AttributeType, float>> _EquipEffectList;
  std::vector<std::pair<AttributeType, float>> _EntryEffectList;

  // A malformed `EquipEffect` is logged and leaves its list empty; a malformed
  // `EntryEffect` or an attribute without an effect row throws ConfigFormatError.
  void OnLoad() override;

  EquipmentType GetEquipType() const { return static_cast<EquipmentType>(Type - 1); }
  const std::vector<std::pair<AttributeType, float>>& GetEquipEffectList() const { return _EquipEffectList; }
  const std::vector<std::pair<AttributeType, float>>& GetEntryEffectList() const { return _EntryEffectList; }
  // `EffectsTexture` with each "|" made a line break.
  std::string GetEffectsTexture() const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Quality", &EquipmentConfig::Quality);
    v("Name", &EquipmentConfig::Name);
    v("Icon", &EquipmentConfig::Icon);
    v("Type", &EquipmentConfig::Type);
    v("Prefab", &EquipmentConfig::Prefab);
    v("EquipEffect", &EquipmentConfig::EquipEffect);
    v("EntryEffect", &EquipmentConfig::EntryEffect);
    v("MinLevel", &EquipmentConfig::MinLevel);
    v("EffectsTexture", &EquipmentConfig::EffectsTexture);
    v("Id", &BaseConfig::Id);
  }
};
