#pragma once
// The static facade over the one save record. Every changing operation works on the record
// in memory; those that save ask for a write, and every write asked for during a frame is
// made once, at the end of that frame (EndOfFrame), so the file holds every change of the
// frame it was written in. Operations that change a currency raise
// GameEventCode::OnGoldOrDiamondChange. Main thread only.
//
// Reading getters before Init answers a new record's values (`level` answers 0).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/config/ConfigEnums.h"
#include "game/data/PlayerData.h"
#include "game/data/SaveFile.h"
#include "game/numbers/BigDecimal.h"

class StoreConfig;
class TreasureConfig;

// State of the active skill.
enum class PopularState : int32_t { UnSelect = 0, Open = 2, CD = 3 };

class GameData {
 public:
  GameData() = delete;

  static constexpr const char* SavePath = "/PlayerData.data";

  // The record in memory; none before Init.
  static std::optional<PlayerData> playerData;
  // No readable save file (nor backup) was found at this start-up.
  static bool isNewPlayer;
  // Init has finished.
  static bool IsInit;
  // This start-up is the first of a calendar day (or of a new player).
  static bool IsFirstLogin() { return isFirstLogin; }

  // Loads the record from the data folder (falling back to the backup; a damaged file is
  // moved aside, never overwritten) or makes a new player's. Writes nothing.
  static void Init();
  static bool IsMainProcess() { return playerData.has_value(); }
  // The new player's record: level 1 with level 1's DefaultCash as gold.
  static PlayerData GetInitPlayerData();

  // ---- writing ----
  // Makes the write asked for during this frame, if any. The frame's end calls it.
  static void EndOfFrame();
  // Focus loss and quit: writes the record now and syncs it to the disk.
  static void SaveToDisk();
  // Whole-file writes made since start-up (one per frame at most, plus SaveToDisk).
  static int64_t WriteCount() { return writeCount; }
  static bool HasPendingSave() { return pendingSave; }
  // Back to no record and no file (tests).
  static void Reset();

  // ---- hooks for later subsystems (set by them at start-up) ----
  // The opening gold of a level from its DefaultCash (attribute bonuses included).
  // Without it the opening gold is DefaultCash.
  static std::function<BigDecimal(int defaultCash)> openingCoin;
  // Called after the worn equipment changed (staff moving speeds are recomputed).
  static std::function<void()> onWornEquipmentChanged;
  // Called after a commodity's make-time or price factor changed (its stations re-read).
  static std::function<void(int32_t commodityId)> onCommodityFactorChanged;

  // ---- gold and diamonds ----
  static BigDecimal gold();
  // These three throw GoldException ("金币异常:" and the result) when the result would be
  // below 0; nothing changes then.
  static void SetCurGold(const BigDecimal& v);
  static void AddGold(const BigDecimal& v);
  static void DelGold(const BigDecimal& v);
  static int32_t diamond();
  static void SetDiamond(int32_t n);
  static void AddDiamond(int32_t n);
  static void DelDiamond(int32_t n);

  // ---- restaurant level ----
  static int32_t level() { return TryGetLevel(); }
  static int32_t TryGetLevel() { return playerData ? playerData->level : 0; }
  static void AddLevel();
  static void DelLevel();
  static bool IsfirstEnter();
  static void OpenFirstEnter();
  static void ClosureFirstEnter();
  // The per-level set-up: one factor record per commodity, in the order given.
  static void InitLevelPlayerData(const std::vector<int32_t>& commodityIds);
  static int64_t levelStartTime();
  static void SetLevelStartTime(int64_t t);
  static const std::vector<int32_t>& upGradeDatas();
  static void AddGradeData(int32_t id);
  static void CloseUpGradeDatas();
  static int32_t MaxCustonmerNum();
  static void SetMaxCurstomNum();

  // ---- tutorial ----
  static bool IsCompleteGuide(int32_t code);
  static void CompleteGuide(int32_t code);
  static bool IsCompleteGuideForced(int32_t code);
  static void CompleteGuideForced(int32_t code);

  // ---- seven-day sign-in (0-based day indexes) ----
  static bool IsUnlockSevenDay(int32_t i);
  static bool IsReceivedSevenDay(int32_t i);
  static void ReceiveSevenDay(int32_t i);
  static bool IsExistUnReceiveEventDay();
  static bool IsOpenEventDayPage();
  static void OpenEventDayPage();

  // ---- advert boost (seconds) ----
  static float BoostRemainTime();
  static void SetBoostRemainTime(float seconds);  // not saved: counted down every frame
  static void AddBoostRewardTime(float seconds);
  static void CheckBoostRemainTime();
  static float RealTimeBoostRewardRatio();
  // Level 1 with a first station (index 0) below level 20: the boost cannot be bought yet.
  // A first station never saved counts as level 1.
  static bool LockBoost();

  // ---- last-seen and offline time (local-epoch seconds) ----
  static int64_t lastOfflineTime();
  static void SaveLastLoginTime();
  static int64_t GetOfflineTime();

  // ---- settings ----
  static bool isSound();
  static bool isMusic();
  static bool isVibrations();
  static void SetSoundState(bool b);
  static void SetMusicState(bool b);
  static void SetVibrations(bool b);

  // ---- per-commodity factors (the record must exist for the getters) ----
  static float GetMakeTime(int32_t id);
  static float GetSinglePrice(int32_t id);
  static void SetMakeTime(int32_t id, float factor);
  static void SetSinglePrice(int32_t id, float factor);
  static float MagAllPrice();
  static void SetAllSinglePrice(float factor);

  // ---- active skill ----
  // The skill screen edits the record and then calls OnChangeActiveSkillData.
  static ActiveSkillData& activeSkillData();
  static void OnChangeActiveSkillData();
  static PopularState GetCurPopularState();

  // ---- characters of the level ----
  static const std::vector<RoleData>& roleDatas();
  static RoleData AddRole(ModelType modelType, bool isunlock);
  static void ReshProRoleLockData(int32_t index);
  // The first role of that kind, or null. Transient: do not keep it past the next change.
  static const RoleData* GetRoleLockDatas(ModelType modelType);
  static void RemoveRoleLockData(ModelType modelType, int32_t index);

  // ---- equipment ----
  static EquipmentData AddEquipment(int32_t equipId);
  static bool GetEquipment(EquipmentType type, EquipmentData& item);
  static void WearEquipment(EquipmentType type, const EquipmentData& item);
  static void RemoveEquipment(EquipmentType type);
  static bool IsWearing(const EquipmentData& item);
  static std::vector<EquipmentData> GetAllUpEquipDatas();
  static std::vector<EquipmentData> GetOwnedEquipment(EquipmentType type);
  static std::vector<EquipmentData> GetOwnedEquipmentWithSequence(EquipmentType type);
  static void PreviewEquipment(const EquipmentData& item);
  static bool GetEquipButtonTips();
  static bool GetEquipTabTips(EquipmentType type);
  static void ClearEquipment();
  static std::string GetQualityName(int32_t quality);
  static engine::Color GetQualityColor(int32_t quality);
  static const std::vector<EquipmentData>& ownedEquipment();

  // ---- boxes ----
  static void AddBox(int32_t id, int32_t count);
  static std::vector<BoxData> GetBoxDatas();
  static void OpenBox(int32_t id);

  // ---- treasures ----
  // Transient pointer (see GetRoleLockDatas); null when not unlocked.
  static const TreasureData* GetTreasureData(int32_t id);
  static int32_t GetLastTreasureId();
  static void UnlockTreasure(const TreasureConfig& config);
  static void UpTreasure(int32_t id);

  // ---- shop records ----
  static void OnBuyGoods(const StoreConfig& storeConfig);
  // Seconds of the cooldown `cd` left since the last purchase (0 or less: none). A purchase
  // that the clock, set back, puts in the future counts as made now (here and in
  // GetGoodsBuyCount): the wait is at most `cd` and runs down from there.
  static int64_t GetGoodsRemainderCD(const StoreConfig& storeConfig, int64_t cd);
  static int32_t GetGoodsBuyCount(const StoreConfig& storeConfig, int64_t refreshTime);

  // ---- stations of the level ----
  static const std::vector<BuildData>& buildDatas();
  // Transient pointer (see GetRoleLockDatas); null when there is none.
  static const BuildData* GetBuildData(int32_t index);
  static void SetBuildData(const BuildData& buildData);

 private:
  // Asks for a write at the end of this frame.
  static void Save();
  static bool Write(bool sync);
  static PlayerData& Data();
  static void InitLevelData();
  static void SetGold(const BigDecimal& v);
  static void GoldOrDiamondChanged();
  static std::optional<std::string>& Slot(EquipmentType type);

  static bool isFirstLogin;
  static bool pendingSave;
  static int64_t pendingFrame;
  static int64_t writeCount;
  static std::unique_ptr<SaveFile> file;
  static std::string buffer;
};
