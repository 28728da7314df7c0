#pragma once
// Asset keys: "Assets/GameAssets/UI/OrderDemand.prefab" names the file
// <assets folder>/GameAssets/UI/OrderDemand.prefab. A key never reaches outside the
// assets folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

inline constexpr std::string_view kAssetKeyPrefix = "Assets/";

// The file a key names under `root` (the assets folder), or none with a logged error when
// the key is malformed or leaves the folder: a ".." or "." segment, an empty segment, an
// absolute path, a backslash or a NUL byte, or a symbolic link on the way that points
// outside. The file need not exist (the caller reports a missing one).
std::optional<std::filesystem::path> ResolveAssetKey(std::string_view key, const std::filesystem::path& root);

// The same check for a path relative to `root` (built-in resources). Messages name it as
// `what` followed by `shown` (default: the path itself).
std::optional<std::filesystem::path> ResolveRelative(std::string_view relative,
                                                     const std::filesystem::path& root, std::string_view what,
                                                     std::string_view shown = {});

// True when `file` (which must exist) lies inside `root` once every link is followed.
bool InsideFolder(const std::filesystem::path& file, const std::filesystem::path& root);

}  // namespace engine
