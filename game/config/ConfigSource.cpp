/*
 * Builds a table's path under the assets folder and reads the whole file there, passing on an
 * empty result when reading fails.
 */
#include "game/config/ConfigSource.h"

#include "engine/core/Paths.h"

namespace ConfigSource {

std::filesystem::path TablePath(const std::filesystem::path& assetsDir, std::string_view name) {
  return assetsDir / "GameAssets" / "Config" / (std::string(name) + ".json");
}

std::optional<std::string> ReadTableText(const std::filesystem::path& assetsDir, std::string_view name) {
  return engine::ReadTextFile(TablePath(assetsDir, name));
}

}  // namespace ConfigSource
