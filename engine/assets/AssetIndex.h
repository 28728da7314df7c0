#pragma once
// Listing the files of an asset folder. A desktop walks the folder; a phone cannot (SDL
// reads the APK's packed assets by name only), so it reads the asset index instead:
// "AssetIndex.txt" at the top of the assets folder, one file a line, its path relative to
// the assets folder with '/' between the names. tools/assets/gen_index.py writes it and,
// with --check, fails when it no longer matches the tree.
#include <filesystem>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::string_view kAssetIndexFile = "AssetIndex.txt";

enum class FolderListing {
  Walk,   // the file system's own listing
  Index,  // the asset index, read through the engine's file reader
};

// The listing folder loads use: the index on a phone, the walk elsewhere. Tests force the
// index to run the phone's path; the run-state reset restores the default.
FolderListing CurrentFolderListing();
void SetFolderListing(FolderListing listing);

// The files under `folder` (a folder inside `root`, the assets folder), as `folder` / the
// rest of their path, in path order: every level below it with `recursive`, else its own
// files only. Empty when the folder has no files or is none. Index lines that would leave
// the assets folder are skipped and logged; a line naming a file that is gone is kept (its
// read fails and says so).
std::vector<std::filesystem::path> ListAssetFolder(const std::filesystem::path& root,
                                                   const std::filesystem::path& folder, bool recursive);

}  // namespace engine
