// A station's sale price late in its life with a full set of bonuses: three worn items
// and twenty bought upgrades, the merged set rebuilt on every call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/sim/GameCommon.h"

namespace {

void Setup() {
  engine::Log::SetStderr(false);
  const auto dir = std::filesystem::temp_directory_path() / ("diner-bench-sim-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine::Paths::SetDataDir(dir);
  ConfigManager::Init(std::filesystem::path(DINER_SOURCE_DIR) / "assets");
  GameData::Reset();
  GameData::Init();
  // The first item of each slot that has an entry effect too.
  for (EquipmentType slot : {EquipmentType::HEAD, EquipmentType::BODY, EquipmentType::HAND}) {
    for (const auto& row : ConfigManager::allEquipmentConfig()) {
      if (row->GetEquipType() != slot || row->EntryEffect.empty()) continue;
      GameData::WearEquipment(slot, GameData::AddEquipment(row->Id));
      break;
    }
  }
  int bought = 0;
  for (const auto& row : ConfigManager::upgradeConfigs) {
    if (bought == 20) break;
    GameData::AddGradeData(row->Id);
    ++bought;
  }
}

void BM_GetBuildPrice(benchmark::State& state) {
  Setup();
  const CommodityConfig& c = *ConfigManager::commodityConfigs.front();
  for (auto _ : state)
    benchmark::DoNotOptimize(GameCommon::GetBuildPrice(200, c, false, ModelType::None, true, 12.0f));
  state.SetLabel(GameCommon::GetBuildPrice(200, c, false, ModelType::None, true, 12.0f).ToString());
  GameData::Reset();
}
BENCHMARK(BM_GetBuildPrice)->Unit(benchmark::kMicrosecond);

}  // namespace
