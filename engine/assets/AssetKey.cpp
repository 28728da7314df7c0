/*
 * Turns a key or relative path into a file path and refuses one that would leave the given root.
 * The text is checked first, segment by segment, without touching the disk; then both path and
 * root are resolved through their links and compared. Both steps are needed, since a well-formed
 * path can still pass through a link that leads elsewhere.
 */
#include "engine/assets/AssetKey.h"

#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Path of `p` with every existing link resolved (the missing tail kept as written).
std::optional<fs::path> Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  if (ec) return std::nullopt;
  return c;
}

// Compares whole path elements, not characters: "/data/Assets" is a prefix of "/data/Assets/UI"
// but not of "/data/AssetsOld".
bool IsPrefixOf(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

}  // namespace

bool InsideFolder(const fs::path& file, const fs::path& root) {
  auto c = Canonical(file);
  auto r = Canonical(root);
  return c && r && IsPrefixOf(*r, *c);
}

std::optional<fs::path> ResolveRelative(std::string_view rel, const fs::path& root, std::string_view what,
                                        std::string_view shown) {
  auto refuse = [&](std::string_view why) -> std::optional<fs::path> {
    Log::Error("{} \"{}\" refused: {}", what, shown.empty() ? rel : shown, why);
    return std::nullopt;
  };
  if (rel.empty()) return refuse("empty");
  if (rel.find('\0') != std::string_view::npos) return refuse("contains a NUL byte");
  if (rel.find('\\') != std::string_view::npos) return refuse("contains a backslash");
  if (rel.front() == '/') return refuse("absolute path");
  size_t start = 0;
  // The bound includes rel.size() so that a trailing slash is caught: "UI/" yields "UI" and then
  // an empty segment, which is refused. After a normal last segment start is size + 1 and the loop
  // ends.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    const std::string_view seg = rel.substr(start, end - start);
    if (seg.empty()) return refuse("empty path segment");
    if (seg == "." || seg == "..") return refuse("\".\" or \"..\" segment");
    start = end + 1;
  }
  const fs::path p = root / fs::path(std::string(rel));
  auto c = Canonical(p);
  auto r = Canonical(root);
  if (!c || !r || !IsPrefixOf(*r, *c)) return refuse("it leads outside the assets folder");
  // The path is returned as joined, not with its links resolved, so it can still be taken relative
  // to `root` by its text.
  return p;
}

std::optional<fs::path> ResolveAssetKey(std::string_view key, const fs::path& root) {
  if (key.substr(0, kAssetKeyPrefix.size()) != kAssetKeyPrefix) {
    Log::Error("asset key \"{}\" refused: it must start with \"{}\"", key, kAssetKeyPrefix);
    return std::nullopt;
  }
  return ResolveRelative(key.substr(kAssetKeyPrefix.size()), root, "asset key", key);
}

}  // namespace engine
