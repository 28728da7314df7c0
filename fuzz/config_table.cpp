// The table reader on arbitrary text: every row class's columns, the id maps and the
// post-load pass must survive any input without a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"

namespace {

template <class T>
void ReadAndComplete(std::string_view text) {
  std::vector<std::shared_ptr<T>> list;
  ConfigManager::ReadConfig(text, list);
  if constexpr (std::is_same_v<T, GameConstConfig>) GameConst::Init(list);
  for (const auto& row : list) {
    try {
      row->OnLoad();
    } catch (const std::exception&) {
      // Reported by the loader's post-load pass; a thrown row error is an allowed outcome.
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetStderr(false), true);
  (void)quiet;
  if (size == 0) return 0;
  // The first byte picks the row class, the rest is the table text.
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 12) {
    case 0:
      ReadAndComplete<GameConstConfig>(text);
      break;
    case 1:
      ReadAndComplete<CommodityConfig>(text);
      break;
    case 2:
      ReadAndComplete<LevelConfig>(text);
      break;
    case 3:
      ReadAndComplete<StarConfig>(text);
      break;
    case 4:
      ReadAndComplete<UpgradeConfig>(text);
      break;
    case 5:
      ReadAndComplete<ModelConfig>(text);
      break;
    case 6:
      ReadAndComplete<TreasureConfig>(text);
      break;
    case 7:
      ReadAndComplete<EquipmentConfig>(text);
      break;
    case 8:
      ReadAndComplete<StoreConfig>(text);
      break;
    case 9:
      ReadAndComplete<BoxConfig>(text);
      break;
    case 10:
      ReadAndComplete<EffectConfig>(text);
      break;
    case 11:
      ReadAndComplete<SigninConfig>(text);
      break;
  }
  // Prices over whatever bands were read, at a low and a high level.
  for (const CommodityConfig* c : ConfigManager::GetConfigs<CommodityConfig>()) {
    (void)c->GetSellPrice(2);
    (void)c->GetUpgradePrice(60);
    try {
      (void)c->GetRandomPools();
    } catch (const ConfigFormatError&) {
      // A malformed pool cell is reported to the caller by design.
    }
  }
  return 0;
}
