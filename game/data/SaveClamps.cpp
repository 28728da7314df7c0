#include "game/data/SaveClamps.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"

namespace SaveClamps {
namespace {

// Counts and logs what it moves.
struct Clamper {
  int moved = 0;

  void Note(std::string_view what, std::string_view was, std::string_view now) {
    ++moved;
    engine::Log::Warning("Save: {0} {1} is out of range; read as {2}", what, was, now);
  }

  template <class T>
  void Range(std::string_view what, T& v, T lo, T hi) {
    const T before = v;
    v = std::clamp(v, lo, hi);
    if (v != before) Note(what, fmt::format("{}", before), fmt::format("{}", v));
  }

  void Moment(std::string_view what, int64_t& v) { Range<int64_t>(what, v, 0, kLatestMoment); }

  // Drops the entries `drop` picks, in place; one line for all of them.
  template <class T, class Pred>
  void DropIf(std::string_view what, std::vector<T>& list, Pred drop) {
    const size_t before = list.size();
    std::erase_if(list, drop);
    if (list.size() != before)
      Note(what, fmt::format("with {} entries", before), fmt::format("the {} that fit", list.size()));
  }

  // Keeps the first entry of each key, in order.
  template <class T, class Key>
  void FirstOfEach(std::string_view what, std::vector<T>& list, Key key) {
    std::set<decltype(key(list.front()))> seen;
    DropIf(what, list, [&](const T& e) { return !seen.insert(key(e)).second; });
  }
};

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// The first row of `rows` with that id, or null (without the lookup's error line).
template <class T>
const T* FindRow(const std::vector<std::shared_ptr<T>>& rows, int32_t id) {
  for (const auto& r : rows)
    if (r && r->Id == id) return r.get();
  return nullptr;
}

// What the current level's upgrade rows can add: customers, and staff of each kind.
struct LevelAllowance {
  bool upgradeRows = false;
  int64_t customers = 0;
  std::map<ModelType, int64_t> staff;
};

LevelAllowance AllowanceOf(const LevelConfig& level) {
  LevelAllowance a;
  for (const UpgradeConfig* row : ConfigManager::GetUpgradeConfigs(level.Id)) {
    a.upgradeRows = true;
    try {
      const AttributeType type = row->GetEffectType();
      auto value = [&] { return std::max<int64_t>(0, row->GetFirstValue()); };
      switch (type) {
        case AttributeType::AddCustomer:
        case AttributeType::Addfurniture:
          a.customers += value();
          break;
        case AttributeType::AddAlmighty:
          a.staff[ModelType::AllAroundClerk] += value();
          break;
        case AttributeType::AddReceNum:
          a.staff[ModelType::ReceptionClerk] += value();
          break;
        case AttributeType::AddProducerNum:
          a.staff[ModelType::ProductionClerk] += value();
          break;
        default:
          break;
      }
    } catch (const std::exception&) {
      // A malformed effect adds nothing; the table check reports it.
    }
  }
  // Every level starts with the protagonist, and a reception clerk where the kitchen is apart.
  a.staff[ModelType::Protagonist] += 1;
  if (level.StaffType == 2) a.staff[ModelType::ReceptionClerk] += 1;
  return a;
}

void ClampStations(Clamper& c, PlayerData& d, const LevelConfig& level) {
  int32_t stations = 0;
  for (const auto& row : ConfigManager::commodityConfigs)
    if (row && row->Level == level.Id) ++stations;
  if (stations > 0)
    c.DropIf("buildDatas", d.buildDatas,
             [&](const BuildData& b) { return b.index < 0 || b.index >= stations; });
  c.FirstOfEach("buildDatas", d.buildDatas, [](const BuildData& b) { return b.index; });

  // A station opens one slot to start with and one more at each star that gives one.
  int32_t slots = 1;
  for (const StarConfig* star : level.starConfigs)
    if (star && star->NewFacility == 1) ++slots;
  const int32_t maxLevel = level.MaxCommodityLevel > 0 ? level.MaxCommodityLevel : kIntMax;
  const int32_t maxSlots = level.starConfigs.empty() ? kIntMax : slots;
  for (BuildData& b : d.buildDatas) {
    c.Range(fmt::format("buildDatas[index {}].lv", b.index), b.lv, 1, maxLevel);
    c.Range(fmt::format("buildDatas[index {}].curProductionCount", b.index), b.curProductionCount, 1,
            maxSlots);
    const int32_t open = b.curProductionCount;
    c.DropIf(fmt::format("buildDatas[index {}].unlockProductionMonos", b.index), b.unlockProductionMonos,
             [open](int32_t slot) { return slot < 0 || slot >= open; });
  }
}

void ClampRoles(Clamper& c, PlayerData& d, const LevelAllowance& allowed) {
  std::map<ModelType, int64_t> count;
  c.DropIf("RoleDatas", d.RoleDatas, [&](const RoleData& r) {
    auto it = allowed.staff.find(r.modelType);
    return it == allowed.staff.end() || ++count[r.modelType] > it->second;
  });
}

}  // namespace

int ToTables(PlayerData& d) {
  Clamper c;

  // Currencies are never negative: a negative balance would fail every later change.
  if (d.gold() < BigDecimal::ZERO) {
    c.Note("_gold", d._gold, "0");
    d._gold = BigDecimal::ZERO.ToString();
  }
  c.Range("diamond", d.diamond, 0, kIntMax);

  if (const LevelConfig* last = ConfigManager::GetLastLevelConfig())
    c.Range("level", d.level, 1, std::max(1, last->Id));

  c.Moment("lastOfflineTime", d.lastOfflineTime);
  c.Moment("levelStartTime", d.levelStartTime);
  c.Moment("activeSkillData.OpenTime", d.activeSkillData.OpenTime);
  c.Moment("activeSkillData.CdTime", d.activeSkillData.CdTime);
  for (GoodsData& g : d.goodsDatas) {
    c.Moment(fmt::format("goodsDatas[id {}].buyTime", g.id), g.buyTime);
    c.Moment(fmt::format("goodsDatas[id {}].lastRefreshTime", g.id), g.lastRefreshTime);
    c.Range(fmt::format("goodsDatas[id {}].buyCount", g.id), g.buyCount, 0, kIntMax);
  }
  c.FirstOfEach("goodsDatas", d.goodsDatas, [](const GoodsData& g) { return g.id; });

  // Each bought upgrade counts once, and only an upgrade of this restaurant counts at all.
  c.FirstOfEach("upGradeDatas", d.upGradeDatas, [](int32_t id) { return id; });
  if (!ConfigManager::upgradeConfigs.empty())
    c.DropIf("upGradeDatas", d.upGradeDatas, [&](int32_t id) {
      const UpgradeConfig* row = ConfigManager::GetUpgradeConfig(id);
      return !row || row->Level != d.level;
    });

  if (const LevelConfig* level = ConfigManager::TryGetLevelConfig(d.level); level && level->Id == d.level) {
    ClampStations(c, d, *level);
    const LevelAllowance allowed = AllowanceOf(*level);
    // Customers and staff come with the level and its upgrades, and no more.
    if (allowed.upgradeRows) ClampRoles(c, d, allowed);
    const int64_t maxCustomers =
        allowed.upgradeRows ? std::min<int64_t>(kIntMax, 1 + allowed.customers) : kIntMax;
    c.Range("MaxCustomerNum", d.MaxCustomerNum, 1, static_cast<int32_t>(maxCustomers));
  }

  // Factors on prices and making times: a factor of 0 or below would price at nothing or
  // below it.
  auto factor = [&](std::string_view what, float& f) {
    if (f > 0.0f) return;
    c.Note(what, fmt::format("{}", f), "1");
    f = 1.0f;
  };
  factor("MagAllPrice", d.MagAllPrice);
  c.FirstOfEach("buildMonoDatas", d.buildMonoDatas, [](const BuildMonoData& m) { return m.ID; });
  for (BuildMonoData& m : d.buildMonoDatas) {
    factor(fmt::format("buildMonoDatas[ID {}].MagmakeTime", m.ID), m.MagmakeTime);
    factor(fmt::format("buildMonoDatas[ID {}].MagDefaultSellPrice", m.ID), m.MagDefaultSellPrice);
  }

  const float boostCap = GameConst::AdDouble_TimeMax() > 0 ? static_cast<float>(GameConst::AdDouble_TimeMax())
                                                           : std::numeric_limits<float>::max();
  c.Range("boostRemainTime", d.boostRemainTime, 0.0f, boostCap);

  if (d.activeSkillData.ConfigId != 0 && !ConfigManager::commodityConfigs.empty() &&
      !FindRow(ConfigManager::commodityConfigs, d.activeSkillData.ConfigId)) {
    c.Note("activeSkillData.ConfigId", std::to_string(d.activeSkillData.ConfigId), "no skill");
    d.activeSkillData = ActiveSkillData{};
  }

  c.Range("sevenDayIndex", d.sevenDayIndex, 0, kIntMax);
  if (const auto days = static_cast<int32_t>(ConfigManager::signinConfigs.size()); days > 0)
    c.DropIf("sevenDayData", d.sevenDayData, [days](int32_t i) { return i < 0 || i >= days; });
  c.FirstOfEach("sevenDayData", d.sevenDayData, [](int32_t i) { return i; });

  if (!ConfigManager::treasureConfigs.empty())
    c.DropIf("treasureDatas", d.treasureDatas,
             [](const TreasureData& t) { return !FindRow(ConfigManager::treasureConfigs, t.id); });
  c.FirstOfEach("treasureDatas", d.treasureDatas, [](const TreasureData& t) { return t.id; });
  for (TreasureData& t : d.treasureDatas) {
    const TreasureConfig* row = FindRow(ConfigManager::treasureConfigs, t.id);
    const int32_t top = row && row->GetMaxLevel() > 0 ? row->GetMaxLevel() : kIntMax;
    c.Range(fmt::format("treasureDatas[id {}].lv", t.id), t.lv, 1, top);
  }

  c.DropIf("boxDatas", d.boxDatas, [](const BoxData& b) { return b.count <= 0; });
  if (!ConfigManager::boxConfigs.empty())
    c.DropIf("boxDatas", d.boxDatas,
             [](const BoxData& b) { return !FindRow(ConfigManager::boxConfigs, b.id); });
  // Boxes of one kind written twice are all still the player's: one record holds them.
  std::map<int32_t, size_t> firstOfKind;
  for (size_t i = 0; i < d.boxDatas.size(); ++i) {
    auto [it, first] = firstOfKind.try_emplace(d.boxDatas[i].id, i);
    if (first) continue;
    int32_t& count = d.boxDatas[it->second].count;
    count = static_cast<int32_t>(std::min<int64_t>(kIntMax, int64_t{count} + d.boxDatas[i].count));
  }
  c.FirstOfEach("boxDatas", d.boxDatas, [](const BoxData& b) { return b.id; });

  // Items are gained at level 1 and never level up.
  for (EquipmentData& e : d.ownedEquipment) c.Range(fmt::format("ownedEquipment[{}].LV", e.guid), e.LV, 1, 1);

  return c.moved;
}

}  // namespace SaveClamps
