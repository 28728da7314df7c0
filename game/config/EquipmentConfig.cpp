/*
 * Turns the two effect cells of an equipment row into (attribute, value) lists when OnLoad runs.
 * Entries are separated by "|" and their parts by ",". Additional entries look up their
 * attribute's effect row through ConfigManager, so those rows must be in its id map before this
 * runs.
 */
#include "game/config/EquipmentConfig.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/config/ConfigError.h"
#include "game/config/ConfigManager.h"
#include "game/config/StringExtend.h"

namespace {

std::vector<std::string_view> Entries(const std::string& cell) {
  if (cell.empty()) return {};
  return StringExtend::Split(cell, "|");
}

// A short entry becomes a ConfigFormatError instead of an out-of-range read; OnLoad catches it for
// main effects and lets it escape for additional ones.
std::string_view Part(const std::vector<std::string_view>& parts, size_t i, std::string_view entry) {
  if (i >= parts.size()) throw ConfigFormatError(fmt::format("effect entry \"{}\" has no part {}", entry, i));
  return parts[i];
}

}  // namespace

void EquipmentConfig::OnLoad() {
  _EquipEffectList.clear();
  try {
    std::vector<std::pair<AttributeType, float>> list;
    for (std::string_view entry : Entries(EquipEffect)) {
      std::vector<std::string_view> parts = StringExtend::Split(entry, ",");
      list.emplace_back(static_cast<AttributeType>(StringExtend::ParseIntStrict(Part(parts, 0, entry))),
                        StringExtend::ParseFloatStrict(Part(parts, 1, entry)));
    }
    // Assigned only once the whole cell has parsed, so "1,5|2" leaves the list empty rather than
    // holding one pair.
    _EquipEffectList = std::move(list);
  } catch (const std::exception& e) {
    engine::Log::Error(fmt::format("{}\n{}", EquipEffect, e.what()));
  }

  _EntryEffectList.clear();
  for (std::string_view entry : Entries(EntryEffect)) {
    std::vector<std::string_view> parts = StringExtend::Split(entry, ",");
    int attr = StringExtend::ParseIntStrict(Part(parts, 0, entry));
    const EffectConfig* effect = ConfigManager::GetConfig<EffectConfig>(attr);
    if (effect == nullptr) throw ConfigFormatError(fmt::format("attribute {} has no effect row", attr));
    float value = 0;
    // The value's place depends on the scope: "7,0.5" under type 1 and "7,3,0.5" under type 2 both
    // give 0.5; other types keep 0.
    if (effect->Type == 1) {
      value = StringExtend::ParseFloatStrict(Part(parts, 1, entry));
    } else if (effect->Type == 2 || effect->Type == 3) {
      value = StringExtend::ParseFloatStrict(Part(parts, 2, entry));
    }
    _EntryEffectList.emplace_back(static_cast<AttributeType>(attr), value);
  }
}

std::string EquipmentConfig::GetEffectsTexture() const {
  std::string out = EffectsTexture;
  for (char& c : out)
    if (c == '|') c = '\n';
  return out;
}
