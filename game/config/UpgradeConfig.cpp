/*
 * Reads an upgrade's attribute type and first value from the `Effect` text, parsing strictly on
 * each call.
 */
#include "game/config/UpgradeConfig.h"

#include <fmt/format.h>

#include "game/config/ConfigError.h"
#include "game/config/StringExtend.h"

AttributeType UpgradeConfig::GetEffectType() const {
  // Split returns at least one piece, so index 0 exists; for an empty cell the strict parse
  // throws.
  return static_cast<AttributeType>(StringExtend::ParseIntStrict(StringExtend::Split(Effect, ",")[0]));
}

int UpgradeConfig::GetFirstValue() const {
  std::vector<std::string_view> parts = StringExtend::Split(Effect, ",");
  if (parts.size() < 2)
    throw ConfigFormatError(fmt::format("upgrade {} Effect \"{}\" has no value", Id, Effect));
  return StringExtend::ParseIntStrict(parts[1]);
}
