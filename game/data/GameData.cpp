/*
 * Keeps the one player record in static members and carries out the game's reads and changes of
 * it: level, money, characters, equipment, boxes, treasures, shop purchases and stations. Init
 * loads or creates the record, and the methods reach it mostly through Data(). Changes are made in
 * memory; Save only marks the record as pending, and the write follows in EndOfFrame, in the first
 * Save of a later frame, or at once through SaveToDisk. Some setters, such as SetGold and
 * SetBoostRemainTime, request no save, so their change waits for the next one. Reset drops the
 * record, the file and the callbacks.
 */
#include "game/data/GameData.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/config/ModelConfig.h"
#include "game/config/StoreConfig.h"
#include "game/config/TreasureConfig.h"
#include "game/data/SaveClamps.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/util/TimeTool.h"

std::optional<PlayerData> GameData::playerData;
bool GameData::isNewPlayer = false;
bool GameData::IsInit = false;
bool GameData::isFirstLogin = false;
bool GameData::pendingSave = false;
// The frame of the last Save; it has a meaning only while `pendingSave` is true.
int64_t GameData::pendingFrame = 0;
int64_t GameData::writeCount = 0;
std::unique_ptr<SaveFile> GameData::file;
std::string GameData::buffer;
// Turns a level's DefaultCash into its opening gold; while it is not set, the plain cash is used.
std::function<BigDecimal(int)> GameData::openingCoin;
std::function<void()> GameData::onWornEquipmentChanged;
std::function<void(int32_t)> GameData::onCommodityFactorChanged;

namespace {
const engine::RunStateReset kForget{"GameData", &GameData::Reset};
}

namespace {

bool Contains(const std::vector<int32_t>& v, int32_t x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// A version-4 GUID in its 36-character lower-case form, from the game's seeded generator.
std::string NewGuid() {
  static const char* hex = "0123456789abcdef";
  unsigned char bytes[16];
  // The upper end is exclusive, so each byte is 0 to 255.
  for (auto& b : bytes) b = static_cast<unsigned char>(engine::Random::Range(0, 256));
  // The high half of byte 6 becomes 4, the version digit; the top two bits of byte 8 become 10, so
  // that group starts with 8, 9, a or b.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // The dashes give groups of 8-4-4-4-12 digits: 32 digits and 4 dashes make the 36 characters
    // reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[bytes[i] >> 4];
    s += hex[bytes[i] & 15];
  }
  return s;
}

}  // namespace

// ---- record and file ----

PlayerData& GameData::Data() {
  if (playerData) return *playerData;
  // Before Init: a throwaway new record, so early readers see defaults and nothing is saved.
  static PlayerData none;
  // Cleared on each call, so a change made before Init is gone at the next one, and a reference
  // kept from an earlier call sees the cleared record too.
  none = PlayerData{};
  return none;
}

PlayerData GameData::GetInitPlayerData() {
  PlayerData d;
  d.level = 1;
  const LevelConfig* first = ConfigManager::TryGetLevelConfig(1);
  // Gold is kept as decimal text in the record. Without a row for level 1 the player starts with
  // 0.
  d._gold = std::to_string(first ? first->DefaultCash : 0);
  return d;
}

// The config tables must be loaded before this runs: a new record takes its gold from the row of
// level 1, and a loaded one is passed to SaveClamps::ToTables.
void GameData::Init() {
  engine::Paths::EnsureDataDir();
  file = std::make_unique<SaveFile>(engine::Paths::DataDir());
  pendingSave = false;
  SaveFile::LoadResult loaded = file->Load();
  playerData = std::move(loaded.record);
  isNewPlayer = !playerData;
  if (isNewPlayer) {
    playerData = GetInitPlayerData();
    // A new player has no earlier stamp to compare, so the first start is declared a new day and
    // counted below.
    isFirstLogin = true;
  } else {
    SaveClamps::ToTables(*playerData);
    // A clock set back (a stamp later than today) starts no new sign-in day.
    isFirstLogin = TimeTool::IsEarlierDay(playerData->lastOfflineTime);
  }
  if (isFirstLogin) {
    // The test keeps the increment from overflowing at the largest value.
    if (playerData->sevenDayIndex < std::numeric_limits<int32_t>::max()) playerData->sevenDayIndex += 1;
    engine::Log::Info("XXXXXXXXXXXXXXXXXXX:{0}", playerData->sevenDayIndex);
  }
  IsInit = true;
  // Takes the time since the stored stamp off the boost. A second call before SaveLastLoginTime
  // renews the stamp would take the same time off again.
  CheckBoostRemainTime();
}

// A pending save is dropped, not written; call SaveToDisk first if it must be kept. The callbacks
// are cleared too, so they have to be set again after the next Init.
void GameData::Reset() {
  playerData.reset();
  file.reset();
  isNewPlayer = IsInit = isFirstLogin = pendingSave = false;
  pendingFrame = writeCount = 0;
  openingCoin = nullptr;
  onWornEquipmentChanged = nullptr;
  onCommodityFactorChanged = nullptr;
}

// Calls within one frame merge into one write. Three calls in frame 10 and one in frame 11, with
// no EndOfFrame between them, write once at the start of the last call and leave frame 11 pending.
// That write holds the record as it is at that moment, including what was changed just before the
// call.
void GameData::Save() {
  if (!playerData || !file) return;
  // Without an end-of-frame call the previous frame's write is made now, before this one.
  if (pendingSave && pendingFrame != engine::Time::frameCount()) Write(false);
  pendingSave = true;
  pendingFrame = engine::Time::frameCount();
}

void GameData::EndOfFrame() {
  if (pendingSave) Write(false);
}

void GameData::SaveToDisk() {
  if (playerData && file) Write(true);
}

bool GameData::Write(bool sync) {
  // Cleared on the synchronous path as well, so EndOfFrame does not write the same record a second
  // time.
  pendingSave = false;
  buffer.clear();
  AppendJson(buffer, *playerData);
  ++writeCount;
  // A failed write is logged by the file; the next save writes the whole record again.
  return file->Write(buffer, sync);
}

// ---- gold and diamonds ----

void GameData::GoldOrDiamondChanged() {
  // Called once the new amount is in the record, so a listener that asks for it gets the new
  // value.
  Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::OnGoldOrDiamondChange);
  Save();
}

BigDecimal GameData::gold() { return Data().gold(); }

// Raises no event and requests no save, unlike SetCurGold. InitLevelData uses it and gets its save
// from CloseUpGradeDatas.
void GameData::SetGold(const BigDecimal& v) { Data().setGold(v); }

void GameData::SetCurGold(const BigDecimal& v) {
  SetGold(v);
  GoldOrDiamondChanged();
}

void GameData::AddGold(const BigDecimal& v) {
  SetGold(gold() + v);
  GoldOrDiamondChanged();
}

void GameData::DelGold(const BigDecimal& v) {
  SetGold(gold() - v);
  GoldOrDiamondChanged();
}

int32_t GameData::diamond() { return Data().diamond; }
void GameData::SetDiamond(int32_t n) {
  Data().diamond = n;
  GoldOrDiamondChanged();
}
void GameData::AddDiamond(int32_t n) {
  Data().diamond += n;
  GoldOrDiamondChanged();
}
void GameData::DelDiamond(int32_t n) {
  Data().diamond -= n;
  GoldOrDiamondChanged();
}

// ---- restaurant level ----

void GameData::AddLevel() {
  PlayerData& d = Data();
  // The reward belongs to the level being left, so it is paid before the number goes up. With
  // "3,2" the player gets two boxes of id 3.
  if (const LevelConfig* cur = ConfigManager::TryGetLevelConfig(d.level); cur && !cur->Reward.empty()) {
    int boxId = 0, count = 0;
    const std::string& r = cur->Reward;
    size_t comma = r.find(',');
    // Without a comma `comma` is npos, and min cuts it to the text's length to keep the range
    // inside the string. The count then gets an error by hand, so the cell is logged; the level
    // still goes up.
    auto a = std::from_chars(r.data(), r.data() + std::min(comma, r.size()), boxId);
    auto b = comma == std::string::npos ? std::from_chars_result{nullptr, std::errc::invalid_argument}
                                        : std::from_chars(r.data() + comma + 1, r.data() + r.size(), count);
    if (a.ec == std::errc() && b.ec == std::errc())
      AddBox(boxId, count);
    else
      engine::Log::Error("关卡{0}的奖励配置错误:{1}", d.level, r);
  }
  d.level += 1;
  const LevelConfig* last = ConfigManager::GetLastLevelConfig();
  // After the last level play starts over: with 8 as the last Id, level 8 becomes 9 and then 1.
  // The same happens when there is no level row.
  if (!last || d.level > last->Id) d.level = 1;
  InitLevelData();
  Save();
}

void GameData::DelLevel() {
  PlayerData& d = Data();
  // Level 1 stays level 1, but its progress is still set back by the call below.
  d.level = std::max(d.level - 1, 1);
  InitLevelData();
  Save();
}

// Starts the level in `d.level` afresh, so the number must be changed before the call: it picks
// the row for the cash. Characters and commodity factors are not touched here; InitLevelPlayerData
// sets those up.
void GameData::InitLevelData() {
  PlayerData& d = Data();
  d.buildDatas.clear();
  const LevelConfig* cfg = ConfigManager::TryGetLevelConfig(d.level);
  const int cash = cfg ? cfg->DefaultCash : 0;
  // Computed while the previous level's bought upgrades still count.
  SetGold(openingCoin ? openingCoin(cash) : BigDecimal(cash));
  d.activeSkillData = ActiveSkillData{};
  CloseUpGradeDatas();
  d.IsfirstEnter = true;
}

bool GameData::IsfirstEnter() { return Data().IsfirstEnter; }
// Clears the flag, while ClosureFirstEnter sets it; of the two, only this one requests a save.
void GameData::OpenFirstEnter() {
  Data().IsfirstEnter = false;
  Save();
}
void GameData::ClosureFirstEnter() { Data().IsfirstEnter = true; }

// Must run for a level before its commodity factors are read or changed, because the getters and
// setters below look for the records made here. The factors start at 1 since the setters multiply
// them. If an id is given twice, only its first record is found later.
void GameData::InitLevelPlayerData(const std::vector<int32_t>& commodityIds) {
  PlayerData& d = Data();
  d.MaxCustomerNum = 1;
  d.RoleDatas.clear();
  d.buildMonoDatas.clear();
  d.MagAllPrice = 1.0f;
  for (int32_t id : commodityIds)
    d.buildMonoDatas.push_back({.ID = id, .MagmakeTime = 1.0f, .MagDefaultSellPrice = 1.0f});
  Save();
}

int64_t GameData::levelStartTime() { return Data().levelStartTime; }
void GameData::SetLevelStartTime(int64_t t) {
  Data().levelStartTime = t;
  Save();
}
const std::vector<int32_t>& GameData::upGradeDatas() { return Data().upGradeDatas; }
void GameData::AddGradeData(int32_t id) {
  Data().upGradeDatas.push_back(id);
  Save();
}
void GameData::CloseUpGradeDatas() {
  Data().upGradeDatas.clear();
  Save();
}
int32_t GameData::MaxCustonmerNum() { return Data().MaxCustomerNum; }
// Adds one rather than taking a value; InitLevelPlayerData puts the number back to 1.
void GameData::SetMaxCurstomNum() {
  Data().MaxCustomerNum += 1;
  Save();
}

// ---- tutorial ----

bool GameData::IsCompleteGuide(int32_t code) { return Contains(Data().guides, code); }

void GameData::CompleteGuide(int32_t code) {
  auto& guides = Data().guides;
  // A step completed earlier ends here, so the event below is raised once for a record, not on
  // each call.
  if (Contains(guides, code)) return;
  guides.push_back(code);
  // Raised after the code is stored, so a listener that calls IsCompleteGuide(8) gets true.
  if (code == 8) Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::OnCompleteUpEquipGuid);
  Save();
}

bool GameData::IsCompleteGuideForced(int32_t code) { return Contains(Data().guideForceds, code); }

void GameData::CompleteGuideForced(int32_t code) {
  auto& forced = Data().guideForceds;
  if (Contains(forced, code)) return;
  forced.push_back(code);
  Save();
}

// ---- seven-day sign-in ----

bool GameData::IsUnlockSevenDay(int32_t i) { return Data().sevenDayIndex - 1 >= i; }
bool GameData::IsReceivedSevenDay(int32_t i) { return Contains(Data().sevenDayData, i); }

// Records the day only; giving the reward and testing IsUnlockSevenDay are left to the caller.
void GameData::ReceiveSevenDay(int32_t i) {
  auto& days = Data().sevenDayData;
  if (Contains(days, i)) return;
  days.push_back(i);
  Save();
}

bool GameData::IsExistUnReceiveEventDay() {
  const int32_t days = static_cast<int32_t>(ConfigManager::signinConfigs.size());
  // Days count from 0 and the sign-in counter from 1: with `sevenDayIndex` 3, days 0 to 2 are
  // unlocked, and if 0 and 1 are received, day 2 gives true. A counter beyond the table's last day
  // unlocks nothing more, since the loop ends with the rows.
  for (int32_t i = 0; i < days; ++i)
    if (IsUnlockSevenDay(i) && !IsReceivedSevenDay(i)) return true;
  return false;
}

bool GameData::IsOpenEventDayPage() { return Data().isOpenEventDayPage; }

void GameData::OpenEventDayPage() {
  if (Data().isOpenEventDayPage) return;
  Data().isOpenEventDayPage = true;
  Save();
}

// ---- advert boost ----

float GameData::BoostRemainTime() { return Data().boostRemainTime; }
// Neither this nor AddBoostRewardTime requests a save; the new time reaches the file with the next
// one.
void GameData::SetBoostRemainTime(float seconds) { Data().boostRemainTime = seconds; }

void GameData::AddBoostRewardTime(float seconds) {
  float& left = Data().boostRemainTime;
  // Time above the cap is lost: with a cap of 7200, 7000 + 600 leaves 7200.
  left = std::min(left + seconds, static_cast<float>(GameConst::AdDouble_TimeMax()));
}

void GameData::CheckBoostRemainTime() {
  float& left = Data().boostRemainTime;
  if (left <= 0) return;
  const int64_t away = GetOfflineTime();
  // With 600 seconds left, 200 away leave 400 and 900 away leave 0. The comparison and the
  // subtraction are done in double, because a float cannot hold a large number of seconds exactly.
  if (static_cast<double>(away) >= left)
    left = 0;
  else
    left = static_cast<float>(left - static_cast<double>(away));
}

float GameData::RealTimeBoostRewardRatio() { return BoostRemainTime() > 0 ? GameConst::AdDouble() : 1.0f; }

bool GameData::LockBoost() {
  const PlayerData& d = Data();
  // The lock exists in level 1 only, and lasts until the station with index 0 reaches level 20: at
  // 19 it is locked, at 20 open.
  if (d.level != 1) return false;
  // The level's first station; one never saved is still locked at level 1.
  for (const BuildData& b : d.buildDatas)
    if (b.index == 0) return b.lv < 20;
  return true;
}

// ---- last-seen and offline time ----

int64_t GameData::lastOfflineTime() { return playerData ? playerData->lastOfflineTime : 0; }

// Init's new-day test and GetOfflineTime both measure from this stamp, so the time away must be
// read before it is renewed; afterwards it is close to 0.
void GameData::SaveLastLoginTime() {
  Data().lastOfflineTime = TimeTool::GetLocalTimeStamp();
  Save();
}

int64_t GameData::GetOfflineTime() {
  // A stamp of 0 means that none was stored; subtracting it would count the whole current
  // timestamp as time away.
  if (!playerData || playerData->lastOfflineTime == 0) return 0;
  // A clock set back gives no time away: subtracted from the boost, a negative time would
  // lengthen it by the time gone back.
  return std::max<int64_t>(0, TimeTool::GetLocalTimeStamp() - playerData->lastOfflineTime);
}

// ---- settings ----

bool GameData::isSound() { return Data().isSound; }
bool GameData::isMusic() { return Data().isMusic; }
bool GameData::isVibrations() { return Data().isVibrations; }
void GameData::SetSoundState(bool b) {
  Data().isSound = b;
  Save();
}
void GameData::SetMusicState(bool b) {
  Data().isMusic = b;
  Save();
}
void GameData::SetVibrations(bool b) {
  Data().isVibrations = b;
  Save();
}

// ---- per-commodity factors ----

namespace {
// The pointer leads into the record's vector and ends with the next InitLevelPlayerData, which
// rebuilds the list.
BuildMonoData* FindMono(PlayerData& d, int32_t id) {
  for (auto& m : d.buildMonoDatas)
    if (m.ID == id) return &m;
  return nullptr;
}
}  // namespace

float GameData::GetMakeTime(int32_t id) {
  BuildMonoData* m = FindMono(Data(), id);
  if (!m) {
    // A programming error (the per-level set-up makes every record); play on with 1.
    engine::Log::Error("未找到ID为{0}制作倍率所需要修改的数据", id);
    return 1.0f;
  }
  return m->MagmakeTime;
}

float GameData::GetSinglePrice(int32_t id) {
  BuildMonoData* m = FindMono(Data(), id);
  if (!m) {
    engine::Log::Error("未找到ID为{0}的价格倍率所需要修改的数据", id);
    return 1.0f;
  }
  return m->MagDefaultSellPrice;
}

// Multiplies the stored factor instead of replacing it: two calls with 0.5 take it from 1 to 0.25.
// An unknown id changes nothing and requests no save.
void GameData::SetMakeTime(int32_t id, float factor) {
  BuildMonoData* m = FindMono(Data(), id);
  if (!m) {
    engine::Log::Info("未找到ID为{0}制作倍率所需要修改的数据", id);
    return;
  }
  m->MagmakeTime *= factor;
  // Called after the change, so the callback can read the new factor through GetMakeTime.
  if (onCommodityFactorChanged) onCommodityFactorChanged(id);
  Save();
}

void GameData::SetSinglePrice(int32_t id, float factor) {
  BuildMonoData* m = FindMono(Data(), id);
  if (!m) {
    engine::Log::Info("未找到ID为{0}的价格倍率所需要修改的数据", id);
    return;
  }
  m->MagDefaultSellPrice *= factor;
  if (onCommodityFactorChanged) onCommodityFactorChanged(id);
  Save();
}

float GameData::MagAllPrice() { return Data().MagAllPrice; }
// Works on the factor shared by the level's commodities, also by multiplying, and does not call
// onCommodityFactorChanged.
void GameData::SetAllSinglePrice(float factor) {
  Data().MagAllPrice *= factor;
  Save();
}

// ---- active skill ----

ActiveSkillData& GameData::activeSkillData() { return Data().activeSkillData; }
// activeSkillData() gives a reference that can be written to; call this after changing it, or the
// change waits for some other save.
void GameData::OnChangeActiveSkillData() { Save(); }

// Both fields are moments, not lengths. With OpenTime 100 and CdTime 160 the state is Open at 99,
// CD from 100 to 159 and UnSelect from 160 on. Both at 0 means that no skill has been started.
PopularState GameData::GetCurPopularState() {
  const ActiveSkillData& s = Data().activeSkillData;
  if (s.OpenTime == 0 && s.CdTime == 0) return PopularState::UnSelect;
  const int64_t now = TimeTool::GetLocalTimeStamp();
  if (now < s.OpenTime) return PopularState::Open;
  if (now < s.CdTime) return PopularState::CD;
  return PopularState::UnSelect;
}

// ---- characters of the level ----

const std::vector<RoleData>& GameData::roleDatas() { return Data().RoleDatas; }

// Returns a copy of the stored character; changing it does not change the record.
RoleData GameData::AddRole(ModelType modelType, bool isunlock) {
  PlayerData& d = Data();
  RoleData role;
  // The size before the character is added, so the first one gets 0 and the index matches its
  // place in the list.
  role.index = static_cast<int32_t>(d.RoleDatas.size());
  // The protagonist is unlocked whatever the caller passes.
  role.isUnlock = modelType == ModelType::Protagonist || isunlock;
  role.modelType = modelType;
  if (modelType == ModelType::Protagonist) {
    role.PreID = GameConst::LeaderModel();
  } else {
    const ModelConfig* row = nullptr;
    for (const auto& m : ConfigManager::modelConfigs)
      if (m->Level == d.level && m->Type == modelType) {
        row = m.get();
        break;
      }
    // Without a row, or with a piece that is not a number, the error is logged and the character
    // is still added, with `PreID` left at its default.
    if (!row) {
      engine::Log::Error("未找到关卡{0}对应的模型配置数据", d.level);
    } else {
      const std::string piece = row->RandomModel();
      int v = 0;
      if (std::from_chars(piece.data(), piece.data() + piece.size(), v).ec == std::errc())
        role.PreID = v;
      else
        engine::Log::Error("模型配置错误:{0}", row->ModelPrefab);
    }
  }
  d.RoleDatas.push_back(role);
  Save();
  return role;
}

void GameData::ReshProRoleLockData(int32_t index) {
  for (auto& r : Data().RoleDatas) {
    if (r.index == index) {
      r.isUnlock = true;
      Save();
      return;
    }
  }
  engine::Log::Error("未找到对应的人物解锁信息");
}

// Gives the first character of the type. The pointer leads into the list, so it must not be kept
// across AddRole or InitLevelPlayerData.
const RoleData* GameData::GetRoleLockDatas(ModelType modelType) {
  for (const auto& r : Data().RoleDatas)
    if (r.modelType == modelType) return &r;
  return nullptr;
}

void GameData::RemoveRoleLockData(ModelType, int32_t) {}

// ---- equipment ----

std::optional<std::string>& GameData::Slot(EquipmentType type) {
  PlayerData& d = Data();
  switch (type) {
    case EquipmentType::HEAD:
      return d.headGuid;
    case EquipmentType::BODY:
      return d.bodyGuid;
    case EquipmentType::HAND:
      return d.handGuid;
  }
  // A type outside the three slots gets a shared optional, emptied on each call so that nothing
  // written to it carries over to the next.
  static std::optional<std::string> none;
  none.reset();
  return none;
}

namespace {
bool ValidSlot(EquipmentType t) {
  return t == EquipmentType::HEAD || t == EquipmentType::BODY || t == EquipmentType::HAND;
}
}  // namespace

// The GUID tells two pieces with the same table ID apart; wearing and previewing find an item by
// it, not by `ID`.
EquipmentData GameData::AddEquipment(int32_t equipId) {
  EquipmentData item(NewGuid());
  item.ID = equipId;
  item.LV = 1;
  item.Previewed = false;
  Data().ownedEquipment.push_back(item);
  Save();
  return item;
}

bool GameData::GetEquipment(EquipmentType type, EquipmentData& item) {
  if (!ValidSlot(type)) {
    engine::Log::Info("TODO:{0}", static_cast<int32_t>(type));
    return false;
  }
  const auto& guid = Slot(type);
  // A slot can be empty in two ways: null when nothing was ever worn, or the empty string that
  // RemoveEquipment leaves.
  if (!guid || guid->empty()) return false;
  for (const auto& e : Data().ownedEquipment) {
    if (e.guid == *guid) {
      item = e;
      return true;
    }
  }
  // A GUID that is no longer among the owned items counts as nothing worn. On false `item` is left
  // as it was.
  return false;
}

void GameData::WearEquipment(EquipmentType type, const EquipmentData& item) {
  if (!ValidSlot(type)) return;
  // The slot holds the GUID only, so later changes to the owned item show up in GetEquipment
  // without wearing it again.
  Slot(type) = item.guid;
  if (onWornEquipmentChanged) onWornEquipmentChanged();
  Save();
}

void GameData::RemoveEquipment(EquipmentType type) {
  if (!ValidSlot(type)) return;
  Slot(type) = std::string();
  if (onWornEquipmentChanged) onWornEquipmentChanged();
  Save();
}

bool GameData::IsWearing(const EquipmentData& item) {
  const PlayerData& d = Data();
  for (const auto* s : {&d.headGuid, &d.bodyGuid, &d.handGuid})
    if (*s && *s == item.guid) return true;
  return false;
}

std::vector<EquipmentData> GameData::GetAllUpEquipDatas() {
  std::vector<EquipmentData> out;
  // The result follows this order and leaves empty slots out, so a position in it does not tell
  // the slot; use the item's table row for that.
  for (EquipmentType t : {EquipmentType::HEAD, EquipmentType::HAND, EquipmentType::BODY}) {
    EquipmentData e("");
    if (GetEquipment(t, e)) out.push_back(std::move(e));
  }
  return out;
}

std::vector<EquipmentData> GameData::GetOwnedEquipment(EquipmentType type) {
  std::vector<EquipmentData> out;
  for (const auto& e : Data().ownedEquipment) {
    const EquipmentConfig* row = ConfigManager::GetEquipmentConfig(e.ID);
    // The table's `Type` is one higher than the enum value: the slot with value 0 matches rows of
    // Type 1. Items without a row are left out.
    if (row && row->Type == static_cast<int32_t>(type) + 1) out.push_back(e);
  }
  return out;
}

std::vector<EquipmentData> GameData::GetOwnedEquipmentWithSequence(EquipmentType type) {
  EquipmentData worn("");
  const bool wearing = GetEquipment(type, worn);
  std::vector<EquipmentData> out;
  for (auto& e : Data().ownedEquipment) {
    // The worn item is left out here and put in front after the sorting.
    if (wearing && e.guid == worn.guid) continue;
    const EquipmentConfig* row = ConfigManager::GetEquipmentConfig(e.ID);
    if (!row || row->Type != static_cast<int32_t>(type) + 1) continue;
    // `e` is a reference, so the table's quality is written into the stored item as well as the
    // copy. No save is requested for it.
    e.Quality = row->Quality;
    out.push_back(e);
  }
  // A stable sort keeps items of equal quality in the order they were received: qualities 2, 4, 2
  // become 4, 2, 2.
  std::stable_sort(out.begin(), out.end(),
                   [](const EquipmentData& a, const EquipmentData& b) { return a.Quality > b.Quality; });
  // Done after the sort, so the worn item comes first even when others have a higher quality.
  if (wearing) {
    if (const EquipmentConfig* row = ConfigManager::GetEquipmentConfig(worn.ID)) worn.Quality = row->Quality;
    out.insert(out.begin(), worn);
  }
  return out;
}

void GameData::PreviewEquipment(const EquipmentData& item) {
  for (auto& e : Data().ownedEquipment) {
    if (e.guid == item.guid) {
      // An item already previewed requests no new save.
      if (e.Previewed) return;
      e.Previewed = true;
      Save();
      return;
    }
  }
}

// New items start with `Previewed` false, so the hint shows from AddEquipment until
// PreviewEquipment has been called for each owned item.
bool GameData::GetEquipButtonTips() {
  for (const auto& e : Data().ownedEquipment)
    if (!e.Previewed) return true;
  return false;
}

bool GameData::GetEquipTabTips(EquipmentType type) {
  for (const auto& e : GetOwnedEquipment(type))
    if (!e.Previewed) return true;
  return false;
}

void GameData::ClearEquipment() {
  Data().ownedEquipment.clear();
  Save();
}

const std::vector<EquipmentData>& GameData::ownedEquipment() { return Data().ownedEquipment; }

std::string GameData::GetQualityName(int32_t quality) {
  switch (quality) {
    case 1:
      return "Common";
    case 2:
      return "Rare";
    case 3:
      return "Epic";
    case 4:
      return "Legendary";
    case 5:
      return "Ultimate";
    default:
      return "";
  }
}

// Uses the same 1 to 5 scale as GetQualityName; the two must be extended together.
engine::Color GameData::GetQualityColor(int32_t quality) {
  switch (quality) {
    case 1:
      return engine::Color::FromBytes(171, 171, 171);
    case 2:
      return engine::Color::FromBytes(102, 181, 72);
    case 3:
      return engine::Color::FromBytes(191, 104, 246);
    case 4:
      return engine::Color::FromBytes(227, 162, 81);
    case 5:
      return engine::Color::FromBytes(235, 77, 60);
    default:
      return engine::Color::White();
  }
}

// ---- boxes ----

void GameData::AddBox(int32_t id, int32_t count) {
  if (count <= 0) {
    engine::Log::Error("不能获取0个宝箱");
    return;
  }
  auto& boxes = Data().boxDatas;
  auto it = std::find_if(boxes.begin(), boxes.end(), [&](const BoxData& b) { return b.id == id; });
  // A new entry starts at 0 so that the line below serves both cases. insert returns the iterator
  // to use from here on, as the old one may no longer be valid.
  if (it == boxes.end()) it = boxes.insert(boxes.end(), BoxData{.id = id, .count = 0});
  it->count += count;
  Save();
}

std::vector<BoxData> GameData::GetBoxDatas() {
  std::vector<BoxData> out;
  for (const auto& b : Data().boxDatas)
    if (b.count > 0) out.push_back(b);
  return out;
}

// Takes one box off the count; drawing its contents is not done here. An id the player has no
// entry for is ignored.
void GameData::OpenBox(int32_t id) {
  auto& boxes = Data().boxDatas;
  auto it = std::find_if(boxes.begin(), boxes.end(), [&](const BoxData& b) { return b.id == id; });
  if (it == boxes.end()) return;
  it->count -= 1;
  // The entry goes with its last box, and AddBox makes a new one when needed.
  if (it->count <= 0) boxes.erase(it);
  Save();
}

// ---- treasures ----

const TreasureData* GameData::GetTreasureData(int32_t id) {
  for (const auto& t : Data().treasureDatas)
    if (t.id == id) return &t;
  return nullptr;
}

// Treasures are appended as they are unlocked, so the last entry is the latest one; 0 means none
// yet.
int32_t GameData::GetLastTreasureId() {
  const auto& t = Data().treasureDatas;
  return t.empty() ? 0 : t.back().id;
}

void GameData::UnlockTreasure(const TreasureConfig& config) {
  if (GetTreasureData(config.Id)) {
    engine::Log::Error("天赋已经存在:{0}", config.Id);
    return;
  }
  Data().treasureDatas.push_back({.id = config.Id, .lv = config.DefaultLevel});
  Save();
}

void GameData::UpTreasure(int32_t id) {
  for (auto& t : Data().treasureDatas) {
    if (t.id == id) {
      // Callers must stay within the treasure's GetMaxLevel, because TreasureConfig gives 0 for a
      // level beyond its table.
      t.lv += 1;
      Save();
      return;
    }
  }
  // A caller error: the treasure was never unlocked.
  engine::Log::Error("天赋不存在:{0}", id);
}

// ---- shop records ----

namespace {
GoodsData* FindGoods(PlayerData& d, int32_t id) {
  for (auto& g : d.goodsDatas)
    if (g.id == id) return &g;
  return nullptr;
}

// A purchase stamped later than now (the clock was set back) counts as made now: its
// cooldown and its limit window would otherwise run on by the time gone back. Like the
// count's reset, the change reaches the file with the next save.
void BringToNow(GoodsData& g, int64_t now) { g.buyTime = std::min(g.buyTime, now); }
}  // namespace

void GameData::OnBuyGoods(const StoreConfig& storeConfig) {
  PlayerData& d = Data();
  GoodsData* g = FindGoods(d, storeConfig.Id);
  if (!g) {
    d.goodsDatas.push_back({.id = storeConfig.Id});
    g = &d.goodsDatas.back();
  }
  // Adds to whatever count is stored. A count from an earlier limit window is set to 0 only by
  // GetGoodsBuyCount, so that has to be asked before the purchase.
  g->buyCount += 1;
  g->buyTime = TimeTool::GetLocalTimeStamp();
  // Saved with the purchase's other changes (one write a frame): a good paid by an advert
  // changes nothing else after its record, and a lost record would reopen its limits.
  Save();
}

int64_t GameData::GetGoodsRemainderCD(const StoreConfig& storeConfig, int64_t cd) {
  GoodsData* g = FindGoods(Data(), storeConfig.Id);
  if (!g) return 0;
  const int64_t now = TimeTool::GetLocalTimeStamp();
  BringToNow(*g, now);
  // Bought at 100 with a cooldown of 60, the good has 30 left at 130 and -40 at 200; zero or less
  // means it is ready.
  return g->buyTime + cd - now;
}

int32_t GameData::GetGoodsBuyCount(const StoreConfig& storeConfig, int64_t refreshTime) {
  GoodsData* g = FindGoods(Data(), storeConfig.Id);
  if (!g) return 0;
  BringToNow(*g, TimeTool::GetLocalTimeStamp());
  // `refreshTime` is the start of the current window. A count of 3 last bought at 500 stays 3 for
  // a window from 400, and becomes 0 for one from 600.
  if (g->buyTime >= refreshTime) return g->buyCount;
  g->buyCount = 0;
  return 0;
}

// ---- stations of the level ----

const std::vector<BuildData>& GameData::buildDatas() { return Data().buildDatas; }

// The pointer leads into the list and must not be kept across SetBuildData, which moves the
// entries, or InitLevelData, which clears them.
const BuildData* GameData::GetBuildData(int32_t index) {
  for (const auto& b : Data().buildDatas)
    if (b.index == index) return &b;
  return nullptr;
}

void GameData::SetBuildData(const BuildData& buildData) {
  auto& list = Data().buildDatas;
  auto it =
      std::find_if(list.begin(), list.end(), [&](const BuildData& b) { return b.index == buildData.index; });
  // Erasing and then appending keeps one entry per index but moves the changed station to the end,
  // so the list order means nothing. Pass a separate copy, not the entry from GetBuildData: the
  // erase would shift it before it is copied.
  if (it != list.end()) list.erase(it);
  list.push_back(buildData);
  Save();
}
