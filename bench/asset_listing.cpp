// Listing the files of the shipped assets' largest folder, as a folder load does: by the
// file system's walk (a desktop) and from the asset index (a phone, where it is read and
// every line under the folder checked each time).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/assets/AssetIndex.h"
#include "engine/core/Log.h"

namespace {

void ListGameAssets(benchmark::State& state, engine::FolderListing listing) {
  engine::Log::SetStderr(false);
  const std::filesystem::path root = std::filesystem::path(DINER_SOURCE_DIR) / "assets";
  engine::SetFolderListing(listing);
  size_t files = 0;
  for (auto _ : state) {
    files = engine::ListAssetFolder(root, root / "GameAssets", true).size();
    benchmark::DoNotOptimize(files);
  }
  if (files == 0) state.SkipWithError("no files listed");
  state.counters["files"] = double(files);
}

void BM_ListFolderByWalk(benchmark::State& state) { ListGameAssets(state, engine::FolderListing::Walk); }
void BM_ListFolderFromIndex(benchmark::State& state) { ListGameAssets(state, engine::FolderListing::Index); }

}  // namespace

BENCHMARK(BM_ListFolderByWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFolderFromIndex)->Unit(benchmark::kMicrosecond);
