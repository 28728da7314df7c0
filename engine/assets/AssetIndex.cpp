/*
 * Lists the files below an asset folder, either by walking the file system or by filtering the
 * lines of an index file. One process-wide setting, preset per platform, picks the source, and the
 * run-state reset puts the preset back. Whichever source answers, the public call sorts the paths
 * and drops repeats, so load order does not depend on the source.
 */
#include "engine/assets/AssetIndex.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "engine/assets/AssetKey.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RunState.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr FolderListing kDefaultListing =
#ifdef __ANDROID__
    FolderListing::Index;
#else
    FolderListing::Walk;
#endif

FolderListing& Listing() {
  static FolderListing listing = kDefaultListing;
  return listing;
}
const RunStateReset kForget{"AssetIndex", [] { Listing() = kDefaultListing; }};

// These calls take an error code instead of throwing: a missing folder gives an empty list, and an
// error while stepping ends the walk with the files found so far.
std::vector<fs::path> Walk(const fs::path& folder, bool recursive) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path());
  } else {
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  return files;
}

std::vector<fs::path> FromIndex(const fs::path& root, const fs::path& folder, bool recursive) {
  std::vector<fs::path> files;
  const fs::path indexFile = root / kAssetIndexFile;
  const auto text = ReadTextFile(indexFile);
  if (!text) {
    Log::Error("no asset index at {}: folders cannot be listed", indexFile.string());
    return files;
  }
  // The folder as the index writes it: relative to the assets folder, '/'-separated.
  std::string prefix = folder.lexically_relative(root).generic_string();
  if (prefix == ".") prefix.clear();
  // The closing slash keeps the match to whole folder names: "GameAssets/UI/" takes
  // "GameAssets/UI/A.prefab" but not "GameAssets/UIOld/B.prefab". For the root the prefix stays
  // empty, which matches any line.
  if (!prefix.empty() && !prefix.ends_with('/')) prefix += '/';
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || !line.starts_with(prefix)) continue;
    // With the prefix "UI/", the line "UI/Icons/a.png" has a further slash and so lies a level
    // deeper.
    if (!recursive && line.find('/', prefix.size()) != std::string_view::npos) continue;
    if (auto file = ResolveRelative(line, root, "asset index line"))
      files.push_back(folder / line.substr(prefix.size()));
  }
  return files;
}

}  // namespace

FolderListing CurrentFolderListing() { return Listing(); }
void SetFolderListing(FolderListing listing) { Listing() = listing; }

std::vector<fs::path> ListAssetFolder(const fs::path& root, const fs::path& folder, bool recursive) {
  std::vector<fs::path> files =
      Listing() == FolderListing::Index ? FromIndex(root, folder, recursive) : Walk(folder, recursive);
  // std::unique drops only neighbouring repeats, so the sort has to come first.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

}  // namespace engine
