#pragma once
// Where table texts come from. Kept to one function so the keyed asset manager can take
// its place: the key "Assets/GameAssets/Config/<name>" is the file
// `<assetsDir>/GameAssets/Config/<name>.json`.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ConfigSource {

std::filesystem::path TablePath(const std::filesystem::path& assetsDir, std::string_view name);
// The whole file, or nothing when it is missing or cannot be read.
std::optional<std::string> ReadTableText(const std::filesystem::path& assetsDir, std::string_view name);

}  // namespace ConfigSource
