#include "game/config/ConfigSource.h"

#include <fstream>
#include <sstream>

namespace ConfigSource {

std::filesystem::path TablePath(const std::filesystem::path& assetsDir, std::string_view name) {
  return assetsDir / "GameAssets" / "Config" / (std::string(name) + ".json");
}

std::optional<std::string> ReadTableText(const std::filesystem::path& assetsDir, std::string_view name) {
  std::filesystem::path path = TablePath(assetsDir, name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace ConfigSource
