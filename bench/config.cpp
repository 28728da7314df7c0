// Config tables: the price-by-level walk late in a station's life, and the start-up load.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/config/ConfigSource.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(DINER_SOURCE_DIR) / "assets";

void LoadShipped() {
  engine::Log::SetStderr(false);
  if (!ConfigManager::IsLoaded()) ConfigManager::Init(kAssets);
}

// The shipped commodity with the most price bands.
const CommodityConfig* BandiestCommodity() {
  const CommodityConfig* best = nullptr;
  for (const auto& row : ConfigManager::commodityConfigs)
    if (best == nullptr || row->_sellLevels.size() > best->_sellLevels.size()) best = row.get();
  return best;
}

void BM_GetSellPrice(benchmark::State& state) {
  LoadShipped();
  const CommodityConfig* row = BandiestCommodity();
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(row->GetSellPrice(level));
  state.SetLabel(row->GetSellPrice(level).ToString());
}
BENCHMARK(BM_GetSellPrice)->Arg(500)->Arg(50)->Unit(benchmark::kMicrosecond);

// Steep bands that never level off: 100 * 1.1^4 * 1.2^495, a 41-digit price.
void BM_GetSellPriceSteepBands(benchmark::State& state) {
  engine::Log::SetStderr(false);
  CommodityConfig row;
  row.DefaultSellPrice = 100;
  row.SellPrice = "5,10|1.1,1.2";
  row.UpgradePrice = row.SellPrice;
  row.OnLoad();
  for (auto _ : state) benchmark::DoNotOptimize(row.GetSellPrice(500));
  state.SetLabel(std::to_string(row.GetSellPrice(500).ToString().size()) + " digits");
}
BENCHMARK(BM_GetSellPriceSteepBands)->Unit(benchmark::kMicrosecond);

void BM_GetUpgradePrice(benchmark::State& state) {
  LoadShipped();
  const CommodityConfig* row = BandiestCommodity();
  for (auto _ : state) benchmark::DoNotOptimize(row->GetUpgradePrice(500));
}
BENCHMARK(BM_GetUpgradePrice)->Unit(benchmark::kMicrosecond);

// All twelve tables from disk: read, parse, id maps, constants and the post-load pass.
void BM_LoadAllTables(benchmark::State& state) {
  engine::Log::SetStderr(false);
  for (auto _ : state) ConfigManager::Init(kAssets);
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

// The same from texts already in memory (what the asset manager will hand over).
void BM_LoadAllTablesFromTexts(benchmark::State& state) {
  engine::Log::SetStderr(false);
  std::map<std::string, std::string> texts;
  for (const std::string& name : ConfigManager::TableNames())
    texts[name] = *ConfigSource::ReadTableText(kAssets, name);
  for (auto _ : state) ConfigManager::Init(texts);
}
BENCHMARK(BM_LoadAllTablesFromTexts)->Unit(benchmark::kMillisecond);

}  // namespace
