/*
 * Loads the game's tables into static lists of rows and answers lookups on them. Both loading
 * forms of Init gather the table texts and pass them to LoadTables, which clears the old state,
 * reads every table, sets up GameConst, runs OnLoad on the rows and lastly gives commodities their
 * top level. Each table is held twice, as a list in file order and as a map by id, sharing the
 * same row objects. Error lines are counted per table along the way and kept in the reports that
 * RunCheckConfig prints. The lookups need a finished load; before one they find empty lists.
 */
#include "game/config/ConfigManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/RunState.h"
#include "game/config/ConfigHelper.h"
#include "game/config/ConfigSource.h"
#include "game/config/GameConst.h"
#include "game/config/StringExtend.h"

// The lookups below return raw pointers into rows owned by these lists and the id maps, so Clear,
// and with it any new load, can leave such pointers dangling.
std::vector<std::shared_ptr<GameConstConfig>> ConfigManager::constConfigs;
std::vector<std::shared_ptr<CommodityConfig>> ConfigManager::commodityConfigs;
std::vector<std::shared_ptr<LevelConfig>> ConfigManager::levelConfigs;
std::vector<std::shared_ptr<StarConfig>> ConfigManager::starConfigs;
std::vector<std::shared_ptr<UpgradeConfig>> ConfigManager::upgradeConfigs;
std::vector<std::shared_ptr<ModelConfig>> ConfigManager::modelConfigs;
std::vector<std::shared_ptr<TreasureConfig>> ConfigManager::treasureConfigs;
std::vector<std::shared_ptr<EquipmentConfig>> ConfigManager::equipmentConfigs;
std::vector<std::shared_ptr<StoreConfig>> ConfigManager::storeConfigs;
std::vector<std::shared_ptr<BoxConfig>> ConfigManager::boxConfigs;
std::vector<std::shared_ptr<EffectConfig>> ConfigManager::effectConfigs;
std::vector<std::shared_ptr<SigninConfig>> ConfigManager::signinConfigs;
// LoadTables does not fill this list, and TableNames has no entry for it; the ReadConfig
// instantiation for its row class can.
std::vector<std::shared_ptr<LanguageConfig>> ConfigManager::languageConfigs;
std::unordered_map<std::type_index, std::unique_ptr<ConfigManager::IdMapBase>> ConfigManager::type2Configs;
bool ConfigManager::loaded = false;
// Goes up at every Clear and so at every load: a changed value means that row pointers taken
// earlier are stale.
uint64_t ConfigManager::generation = 0;
std::vector<std::string> ConfigManager::unreadableTables;
std::vector<ConfigManager::TableReport> ConfigManager::tableReports;

namespace {
const engine::RunStateReset kForget{"ConfigManager", &ConfigManager::Clear};
}

// Has to agree with the names in LoadTables. Init checks just these for presence, and LoadTable
// fetches its text with at(), which throws std::out_of_range for a name the map lacks. A new table
// needs an entry here, a LoadTable call and a CompleteTable call.
const std::vector<std::string>& ConfigManager::TableNames() {
  static const std::vector<std::string> names = {"config",  "commodity", "level",    "star",
                                                 "upgrade", "model",     "treasure", "equip",
                                                 "store",   "box",       "effect",   "signin"};
  return names;
}

template <class T>
bool ConfigManager::ReadConfig(std::string_view json, std::vector<std::shared_ptr<T>>& list) {
  bool ok = ConfigHelper::ReadConfig<T>(json, list);
  auto map = std::make_unique<IdMap<T>>();
  int index = 1;
  for (const std::shared_ptr<T>& row : list) {
    // An id of -1 counts as not set and becomes the row's 1-based position, so the third row gets
    // 3. This must come before the map insert, which uses the id as key, and it can collide with
    // an id written in the table.
    if (row->Id == -1) row->SetId(index);
    auto [it, inserted] = map->rows.try_emplace(row->Id, row);
    if (inserted) {
      map->order.push_back(row->Id);
    } else {
      engine::Log::Error("{0}中存在相同id的数据:{1}", T::kTypeName, row->Id);
      // The later row wins in the map, while `order` keeps the id once, at its first place. Ids 1,
      // 2, 1 give order {1, 2} with the third row under 1; the list still holds all three rows.
      it->second = row;
    }
    ++index;
  }
  type2Configs[std::type_index(typeid(T))] = std::move(map);
  return ok;
}

// The template's body is in this source file, so other translation units can link only to the row
// classes instantiated here; a new row class needs its own line.
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<GameConstConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<CommodityConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<LevelConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<StarConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<UpgradeConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<ModelConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<TreasureConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<EquipmentConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<StoreConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<BoxConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<EffectConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<SigninConfig>>&);
template bool ConfigManager::ReadConfig(std::string_view, std::vector<std::shared_ptr<LanguageConfig>>&);

void ConfigManager::Clear() {
  constConfigs.clear();
  commodityConfigs.clear();
  levelConfigs.clear();
  starConfigs.clear();
  upgradeConfigs.clear();
  modelConfigs.clear();
  treasureConfigs.clear();
  equipmentConfigs.clear();
  storeConfigs.clear();
  boxConfigs.clear();
  effectConfigs.clear();
  signinConfigs.clear();
  languageConfigs.clear();
  type2Configs.clear();
  unreadableTables.clear();
  tableReports.clear();
  loaded = false;
  ++generation;
  GameConst::Reset();
}

// All texts are read before LoadTables clears anything, so a missing file throws while the tables
// of an earlier load are still intact.
void ConfigManager::Init(const std::filesystem::path& assetsDir) {
  std::map<std::string, std::string> texts;
  for (const std::string& name : TableNames()) {
    std::optional<std::string> text = ConfigSource::ReadTableText(assetsDir, name);
    if (!text)
      throw ConfigLoadError(
          fmt::format("config table \"Assets/GameAssets/Config/{}\" is missing: cannot read {}", name,
                      ConfigSource::TablePath(assetsDir, name).string()));
    texts.emplace(name, std::move(*text));
  }
  // The checks wait until every table is loaded, so the log and the reports are complete when one
  // of them throws; RunCheckConfig prints both after catching the exception.
  LoadTables(texts);
  // The game cannot run on a table it could not read, nor on one without rows.
  for (const TableReport& r : tableReports) {
    const std::string file = ConfigSource::TablePath(assetsDir, r.name).string();
    if (!r.readable) throw ConfigLoadError("config table " + file + " is not a JSON array of row objects");
    if (r.rows == 0) throw ConfigLoadError("config table " + file + " has no rows");
  }
}

void ConfigManager::Init() { Init(engine::Paths::AssetsDir()); }

// Checks only that each text is present. A table that does not parse or has no rows does not throw
// here, unlike in the path version; it shows in the reports.
void ConfigManager::Init(const std::map<std::string, std::string>& tableTexts) {
  for (const std::string& name : TableNames())
    if (!tableTexts.contains(name))
      throw ConfigLoadError(fmt::format("config table \"Assets/GameAssets/Config/{}\" is missing", name));
  LoadTables(tableTexts);
}

bool ConfigManager::HasReadTable(bool ok, std::string_view name) {
  if (!ok) unreadableTables.emplace_back(name);
  return ok;
}

// A failing row stays in its table with whatever OnLoad had set before the throw. A commodity
// whose SellPrice lacks "|" throws before its factors are made, so its prices above level 1 come
// out as 0.
void ConfigManager::RunOnLoad(BaseConfig& row) {
  try {
    row.OnLoad();
  } catch (const std::exception& e) {
    engine::Log::Error("{0} {1} 配置错误\n{2}", row.ToString(), row.Id, e.what());
  }
}

template <class T>
void ConfigManager::OnLoadAll(const std::vector<std::shared_ptr<T>>& list) {
  IdMap<T>* map = FindMap<T>();
  if (map == nullptr) return;
  // Goes by `order`, so rows complete in the order in which their ids first appear in the table.
  for (int id : map->order) RunOnLoad(*map->rows.at(id));
  // A row shadowed by a later one with the same id is still returned by the list
  // lookups, so it is completed as well (its duplicate id was already reported).
  for (const std::shared_ptr<T>& row : list)
    if (map->rows.at(row->Id) != row) RunOnLoad(*row);
}

// Finds or appends. The reference points into a vector, so a later call that appends another table
// can invalidate it; LoadTable may hold it because ReadConfig adds no report.
ConfigManager::TableReport& ConfigManager::ReportOf(const std::string& name) {
  for (TableReport& r : tableReports)
    if (r.name == name) return r;
  return tableReports.emplace_back(TableReport{.name = name});
}

template <class T>
void ConfigManager::LoadTable(const std::map<std::string, std::string>& texts, const std::string& name,
                              std::vector<std::shared_ptr<T>>& list) {
  // Opened before the read so that its Count covers the conversion errors and duplicate ids logged
  // by ReadConfig.
  engine::LogCapture errors;
  TableReport& report = ReportOf(name);
  report.readable = HasReadTable(ReadConfig(texts.at(name), list), name);
  report.rows = list.size();
  // Added rather than assigned, because GameConst::Init and CompleteTable contribute to the same
  // count later.
  report.errorLines += errors.Count(engine::LogLevel::Error);
}

template <class T>
void ConfigManager::CompleteTable(const std::string& name, const std::vector<std::shared_ptr<T>>& list) {
  engine::LogCapture errors;
  OnLoadAll(list);
  ReportOf(name).errorLines += errors.Count(engine::LogLevel::Error);
}

// Reading and completing are separate passes: by the time the first OnLoad runs, every table's
// rows and GameConst are in place. Rows of tables further down the list are not completed yet at
// that point.
void ConfigManager::LoadTables(const std::map<std::string, std::string>& t) {
  Clear();
  LoadTable(t, "config", constConfigs);
  LoadTable(t, "commodity", commodityConfigs);
  LoadTable(t, "level", levelConfigs);
  LoadTable(t, "star", starConfigs);
  LoadTable(t, "upgrade", upgradeConfigs);
  LoadTable(t, "model", modelConfigs);
  LoadTable(t, "treasure", treasureConfigs);
  LoadTable(t, "equip", equipmentConfigs);
  LoadTable(t, "store", storeConfigs);
  LoadTable(t, "box", boxConfigs);
  LoadTable(t, "effect", effectConfigs);
  LoadTable(t, "signin", signinConfigs);

  {
    // Errors from GameConst::Init are charged to the config table. The block ends this capture
    // before CompleteTable opens its own.
    engine::LogCapture errors;
    GameConst::Init(constConfigs);
    ReportOf("config").errorLines += errors.Count(engine::LogLevel::Error);
  }

  CompleteTable("config", constConfigs);
  CompleteTable("commodity", commodityConfigs);
  CompleteTable("level", levelConfigs);
  CompleteTable("star", starConfigs);
  CompleteTable("upgrade", upgradeConfigs);
  CompleteTable("model", modelConfigs);
  CompleteTable("treasure", treasureConfigs);
  CompleteTable("equip", equipmentConfigs);
  CompleteTable("store", storeConfigs);
  CompleteTable("box", boxConfigs);
  CompleteTable("effect", effectConfigs);
  CompleteTable("signin", signinConfigs);
  // Needs both the level and commodity rows. Kept prices need no reset afterwards, since the top
  // level is part of what KeptPriceByLevel compares.
  SetCommodityTopLevels();
  loaded = true;
}

// With level rows 1 and 2 allowing 50 and 80, a commodity of level 1 gets 50, and one of level 7,
// which has no row, gets the highest, 80. A matching row that says 0 does not fall back to the
// highest; the commodity keeps kLevelCap.
void ConfigManager::SetCommodityTopLevels() {
  int highest = 0;
  for (const auto& level : levelConfigs) highest = std::max(highest, level->MaxCommodityLevel);
  for (const auto& c : commodityConfigs) {
    int top = highest;
    for (const auto& level : levelConfigs)
      if (level->Id == c->Level) {
        top = level->MaxCommodityLevel;
        break;
      }
    // A table without a top level leaves the row's own cap.
    if (top > 0) c->SetTopLevel(top);
  }
}

const GameConstConfig* ConfigManager::GetGameConstConfig(std::string_view name) {
  for (const auto& row : constConfigs)
    if (row->Key == name) return row.get();
  return nullptr;
}

// Compares addresses, not ids: a copy of a row, or a pointer from before a reload, gives -1.
int ConfigManager::IndexOf(const StarConfig* starConfig) {
  for (size_t i = 0; i < starConfigs.size(); ++i)
    if (starConfigs[i].get() == starConfig) return static_cast<int>(i);
  return -1;
}

std::vector<const UpgradeConfig*> ConfigManager::GetUpgradeConfigs(int level) {
  std::vector<const UpgradeConfig*> out;
  for (const auto& row : upgradeConfigs)
    if (row->Level == level) out.push_back(row.get());
  return out;
}

// Walks the list, so of two rows with the same id it returns the first, whereas the id map holds
// the last.
const UpgradeConfig* ConfigManager::GetUpgradeConfig(int ID) {
  for (const auto& row : upgradeConfigs)
    if (row->Id == ID) return row.get();
  return nullptr;
}

// With rows 1 to 5, level -3 gives row 1 and level 9 gives row 5. A gap in the ids also leads to
// the last row; null comes back only when the table is empty.
const LevelConfig* ConfigManager::TryGetLevelConfig(int level) {
  if (level < 2) level = 1;
  for (const auto& row : levelConfigs)
    if (row->Id == level) return row.get();
  return GetLastLevelConfig();
}

// Last by position in the table, not by highest id, so the order of the level rows matters.
const LevelConfig* ConfigManager::GetLastLevelConfig() {
  return levelConfigs.empty() ? nullptr : levelConfigs.back().get();
}

const EquipmentConfig* ConfigManager::GetEquipmentConfig(int equipId) {
  for (const auto& row : equipmentConfigs)
    if (row->Id == equipId) return row.get();
  return nullptr;
}

// The cases are the numbers of EquipmentQuality, 1 to 5. Any other value logs an error and gets
// the white frame, so the caller always has a frame name.
const std::string& ConfigManager::GetEquipFrameByQuality(int quality) {
  switch (quality) {
    case 1:
      return GameConst::EquipFrame_White();
    case 2:
      return GameConst::EquipFrame_Green();
    case 3:
      return GameConst::EquipFrame_Purple();
    case 4:
      return GameConst::EquipFrame_Orange();
    case 5:
      return GameConst::EquipFrame_Red();
    default:
      engine::Log::Error("错误的品质:{}", quality);
      return GameConst::EquipFrame_White();
  }
}

const std::string& ConfigManager::GetUnknownEquipFrameByQuality(int quality) {
  switch (quality) {
    case 1:
      return GameConst::EquipFrame_WhiteUnknown();
    case 2:
      return GameConst::EquipFrame_GreenUnknown();
    case 3:
      return GameConst::EquipFrame_PurpleUnknown();
    case 4:
      return GameConst::EquipFrame_OrangeUnknown();
    case 5:
      return GameConst::EquipFrame_RedUnknown();
    default:
      engine::Log::Error("错误的品质:{}", quality);
      return GameConst::EquipFrame_White();
  }
}

std::string ConfigManager::GetEquipQualityName(int quality) {
  switch (quality) {
    case 1:
      return "Common";
    case 2:
      return "Rare";
    case 3:
      return "Eqic";
    case 4:
      return "Legendary";
    case 5:
      return "Ultimate";
    default:
      engine::Log::Error("错误的品质:{}", quality);
      return "Common";
  }
}

std::string ConfigManager::GetMoneyIconString(MoneyType moneyType) {
  switch (moneyType) {
    case MoneyType::Gold:
      return "gold_1";
    case MoneyType::Diamond:
      return "gold_2";
  }
  // Reached by a number that names no member, which an enum class variable can still hold after a
  // cast.
  engine::Log::Error("未处理的货币");
  return "gold_1";
}

// Draws anew at each call, so the same level can give different models. Only the first customer
// row of the level is used: if the drawn piece is not a number, the result is 1 and no further row
// is tried.
int ConfigManager::GetModelPregab(int Level) {
  for (const auto& row : modelConfigs) {
    if (row->Type != ModelType::Customer || row->Level != Level) continue;
    // "101,102,103" gives three pieces and a draw from Range(0, 3). The result indexes the pieces
    // directly, so this relies on Range never returning its upper bound.
    std::vector<std::string_view> pieces = StringExtend::Split(row->ModelPrefab, ",");
    std::string_view piece =
        pieces[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pieces.size())))];
    int model = 0;
    if (StringExtend::TryParseInt(piece, model)) return model;
    engine::Log::Error("model row {0}: \"{1}\" is not a model number", row->Id, row->ModelPrefab);
    return 1;
  }
  engine::Log::Error("未找到关卡{0}对应的模型配置数据", Level);
  return 1;
}
