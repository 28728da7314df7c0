#pragma once
// Owner of every config row. Loads the twelve tables once at start-up, keeps each as a
// list in file order (duplicates included) and as an id map (one row per `Id`, the
// last one read, in first-appearance order), fills GameConst, runs every row's OnLoad,
// and answers lookups for the rest of the run.
//
// Rows are never freed or changed during a run: the pointers handed out stay valid
// until `Clear` (which only tests call). Lookups before loading find nothing.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "game/config/BoxConfig.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/config/ConfigError.h"
#include "game/config/EffectConfig.h"
#include "game/config/EquipmentConfig.h"
#include "game/config/GameConstConfig.h"
#include "game/config/LanguageConfig.h"
#include "game/config/LevelConfig.h"
#include "game/config/ModelConfig.h"
#include "game/config/SigninConfig.h"
#include "game/config/StarConfig.h"
#include "game/config/StoreConfig.h"
#include "game/config/TreasureConfig.h"
#include "game/config/UpgradeConfig.h"

class ConfigManager {
 public:
  // The table names, in loading order.
  static const std::vector<std::string>& TableNames();

  // Reads every table from `<assetsDir>/GameAssets/Config/<name>.json`, as the game does.
  // Throws ConfigLoadError naming the table and its file when one is missing or
  // unreadable (nothing is loaded then), or when one is not a JSON array of row objects
  // or has no rows (the tables are loaded all the same, for the check to report on).
  // Bad rows and cells are logged and skipped.
  static void Init(const std::filesystem::path& assetsDir);
  // The same from the run's assets folder (engine::Paths::AssetsDir, --assets).
  static void Init();
  // The same from table texts keyed by table name ("config", "level", ...).
  static void Init(const std::map<std::string, std::string>& tableTexts);
  static bool IsLoaded() { return loaded; }
  // The tables (by name) that were not a JSON array of row objects in the last Init.
  static const std::vector<std::string>& UnreadableTables() { return unreadableTables; }
  // What the last Init made of each table, in loading order: its rows and the error lines
  // logged while reading it and completing its rows.
  struct TableReport {
    std::string name;
    size_t rows = 0;
    size_t errorLines = 0;
    bool readable = true;
  };
  static const std::vector<TableReport>& TableReports() { return tableReports; }
  // Back to the unloaded state (tests).
  static void Clear();
  // Changes with every Clear (so with every Init): what was worked out from the rows of
  // one load is known stale once it differs. Never repeats within the process.
  static uint64_t Generation() { return generation; }

  // Reads one table into `list` and rebuilds T's id map. Rows without an id take their
  // 1-based position; a repeated id logs "{0}中存在相同id的数据:{1}" and the later row
  // wins in the map. Returns false when the text was not an array of row objects.
  template <class T>
  static bool ReadConfig(std::string_view json, std::vector<std::shared_ptr<T>>& list);

  // The row of table T with that id, or null after logging "{0}中不存在Id为{1}的数据".
  template <class T>
  static const T* GetConfig(int id);
  // Every row of table T in id-map order.
  template <class T>
  static std::vector<const T*> GetConfigs();

  static const GameConstConfig* GetGameConstConfig(std::string_view name);
  static int IndexOf(const StarConfig* starConfig);
  static std::vector<const UpgradeConfig*> GetUpgradeConfigs(int level);
  static const UpgradeConfig* GetUpgradeConfig(int ID);
  // Levels below 2 read as 1; a level past the table gives the last row (null when the
  // table is empty).
  static const LevelConfig* TryGetLevelConfig(int level);
  static const LevelConfig* GetLastLevelConfig();
  // A customer model number for the level, drawn from its model row; 1 (after logging
  // "未找到关卡{0}对应的模型配置数据") when there is none.
  static int GetModelPregab(int Level);
  static const EquipmentConfig* GetEquipmentConfig(int equipId);
  static const std::vector<std::shared_ptr<EquipmentConfig>>& allEquipmentConfig() {
    return equipmentConfigs;
  }
  static const std::string& GetEquipFrameByQuality(int quality);
  static const std::string& GetUnknownEquipFrameByQuality(int quality);
  static std::string GetEquipQualityName(int quality);
  static std::string GetMoneyIconString(MoneyType moneyType);

  static std::vector<std::shared_ptr<GameConstConfig>> constConfigs;
  static std::vector<std::shared_ptr<CommodityConfig>> commodityConfigs;
  static std::vector<std::shared_ptr<LevelConfig>> levelConfigs;
  static std::vector<std::shared_ptr<StarConfig>> starConfigs;
  static std::vector<std::shared_ptr<UpgradeConfig>> upgradeConfigs;
  static std::vector<std::shared_ptr<ModelConfig>> modelConfigs;
  static std::vector<std::shared_ptr<TreasureConfig>> treasureConfigs;
  static std::vector<std::shared_ptr<EquipmentConfig>> equipmentConfigs;
  static std::vector<std::shared_ptr<StoreConfig>> storeConfigs;
  static std::vector<std::shared_ptr<BoxConfig>> boxConfigs;
  static std::vector<std::shared_ptr<EffectConfig>> effectConfigs;
  static std::vector<std::shared_ptr<SigninConfig>> signinConfigs;
  static std::vector<std::shared_ptr<LanguageConfig>> languageConfigs;

  // One table's rows by id, in the order each id first appeared.
  struct IdMapBase {
    virtual ~IdMapBase() = default;
    std::vector<int> order;
  };
  template <class T>
  struct IdMap : IdMapBase {
    std::unordered_map<int, std::shared_ptr<T>> rows;
  };
  static std::unordered_map<std::type_index, std::unique_ptr<IdMapBase>> type2Configs;

 private:
  template <class T>
  static IdMap<T>* FindMap();
  static void LoadTables(const std::map<std::string, std::string>& tableTexts);
  static void RunOnLoad(BaseConfig& row);
  template <class T>
  static void OnLoadAll(const std::vector<std::shared_ptr<T>>& list);
  static bool HasReadTable(bool ok, std::string_view name);
  // Each commodity's top priced level, from its restaurant's row of the level table.
  static void SetCommodityTopLevels();

  // Reads one table into its list, counting into its report.
  template <class T>
  static void LoadTable(const std::map<std::string, std::string>& texts, const std::string& name,
                        std::vector<std::shared_ptr<T>>& list);
  template <class T>
  static void CompleteTable(const std::string& name, const std::vector<std::shared_ptr<T>>& list);
  static TableReport& ReportOf(const std::string& name);

  static bool loaded;
  static uint64_t generation;
  static std::vector<std::string> unreadableTables;
  static std::vector<TableReport> tableReports;
};

// ---- templates ----

template <class T>
ConfigManager::IdMap<T>* ConfigManager::FindMap() {
  auto it = type2Configs.find(std::type_index(typeid(T)));
  return it == type2Configs.end() ? nullptr : static_cast<IdMap<T>*>(it->second.get());
}

template <class T>
const T* ConfigManager::GetConfig(int id) {
  if (IdMap<T>* map = FindMap<T>()) {
    auto it = map->rows.find(id);
    if (it != map->rows.end()) return it->second.get();
  }
  engine::Log::Error("{0}中不存在Id为{1}的数据", T::kTypeName, id);
  return nullptr;
}

template <class T>
std::vector<const T*> ConfigManager::GetConfigs() {
  std::vector<const T*> out;
  if (IdMap<T>* map = FindMap<T>()) {
    out.reserve(map->order.size());
    for (int id : map->order) out.push_back(map->rows.at(id).get());
  }
  return out;
}
