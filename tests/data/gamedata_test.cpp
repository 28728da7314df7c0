/*
 * Drives the static GameData state through a player's life and checks both memory and the save
 * file. Setters change playerData and leave a save pending, which EndOfFrame turns into one write,
 * while SaveToDisk writes at once. A restart is played by Reset followed by Init, which reads the
 * file back, so a change that was not saved before Reset is lost. Times are reckoned from the
 * fixture's noon and moved through WallClock, and side effects are observed through EventCounter
 * and the callbacks that GameData offers.
 */
#include <gtest/gtest.h>

#include "engine/core/WallClock.h"
#include "game/config/StoreConfig.h"
#include "game/config/TreasureConfig.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "save_fixture.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::WallClock;
using savetest::ReadFile;
using savetest::WriteFile;

namespace {

// Counts raises of a no-argument code while it lives.
class EventCounter {
 public:
  // Registers this object's own address, so a counter has to stay where it was created for as long
  // as it lives.
  explicit EventCounter(int code)
      : remove_(Ostrel::EventSystem::RegistEvent(code, this, &EventCounter::On)) {}
  // Without the removal a later raise would call into a destroyed counter.
  ~EventCounter() { remove_(); }
  int count = 0;

 private:
  void On() { ++count; }
  Ostrel::RemoveAction remove_;
};

class GameDataTest : public savetest::SaveTest {};

// The 36-character lower-case form of a version-4 GUID.
bool IsGuidText(const std::string& s) {
  // Checked first, because the fixed positions read below, up to s[19], need the full length.
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f'))) return false;
  }
  // Position 14 holds the version digit. Position 19 holds the variant, whose top two bits are 10,
  // which leaves 8, 9, a and b.
  return s[14] == '4' && std::string("89ab").find(s[19]) != std::string::npos;
}

BuildData Station(int32_t index, int32_t lv) {
  BuildData b;
  b.index = index;
  b.lv = lv;
  return b;
}

}  // namespace

TEST_F(GameDataTest, FirstStartIsANewPlayerAndWritesNothingUntilTheFirstSave) {
  LogCapture log;
  GameData::Init();
  EXPECT_TRUE(GameData::IsInit);
  EXPECT_TRUE(GameData::isNewPlayer);
  EXPECT_TRUE(GameData::IsFirstLogin());
  EXPECT_EQ(GameData::playerData->sevenDayIndex, 1);
  EXPECT_TRUE(log.Contains("XXXXXXXXXXXXXXXXXXX:1"));
  EXPECT_EQ(GameData::gold().ToString(), "500");
  // Init sets up the new player in memory only.
  EXPECT_FALSE(std::filesystem::exists(SavePath()));

  GameData::SetSoundState(true);
  EXPECT_FALSE(std::filesystem::exists(SavePath())) << "written at the end of the frame";
  GameData::EndOfFrame();
  // Comparing the whole text pins the key names as they are spelled, their order, the decimal
  // point in 1.0 and 0.0, and null for a slot that was never used. lastOfflineTime is still 0, so
  // an ordinary save does not stamp it.
  EXPECT_EQ(
      ReadFile(SavePath()),
      R"({"lastOfflineTime":0,"isSound":true,"isMusic":true,"isVibrations":true,"levelStartTime":0,)"
      R"("_gold":"500","diamond":0,"level":1,"IsfirstEnter":true,"buildDatas":[],"upGradeDatas":[],)"
      R"("RoleDatas":[],"buildMonoDatas":[],"MagAllPrice":1.0,"treasureDatas":[],"MaxCustomerNum":1,)"
      R"("activeSkillData":{"ConfigId":0,"OpenTime":0,"CdTime":0},"guides":[],"guideForceds":[],)"
      R"("headGuid":null,"bodyGuid":null,"handGuid":null,"ownedEquipment":[],"boostRemainTime":0.0,)"
      R"("goodsDatas":[],"boxDatas":[],"sevenDayData":[],"sevenDayIndex":1,"isOpenEventDayPage":false})");
}

TEST_F(GameDataTest, DayCountRisesOnceOnTheFirstStartOfADay) {
  // The calendar day decides, not the hours passed: eleven hours before noon is 01:00 the same
  // day, while twelve hours and one second before is 23:59:59 the day before. Five days away still
  // add one day, 4 to 5.
  struct Case {
    const char* name;
    int64_t stamp;  // lastOfflineTime written before the start
    bool firstLogin;
  } cases[] = {
      {"earlier the same day", savetest::kNoonSeconds - 11 * 3600, false},
      {"just before midnight", savetest::kNoonSeconds - 12 * 3600 - 1, true},
      {"five days ago", savetest::kNoonSeconds - 5 * 86400, true},
      {"never stamped", 0, true},
  };
  for (const Case& c : cases) {
    // Drops the state of the previous case so that Init reads the file written below.
    GameData::Reset();
    PlayerData d;
    d.lastOfflineTime = c.stamp;
    d.sevenDayIndex = 4;
    WriteFile(SavePath(), ToJson(d));
    GameData::Init();
    EXPECT_FALSE(GameData::isNewPlayer) << c.name;
    EXPECT_EQ(GameData::IsFirstLogin(), c.firstLogin) << c.name;
    EXPECT_EQ(GameData::playerData->sevenDayIndex, c.firstLogin ? 5 : 4) << c.name;
  }

  // Moving the clock by a day and starting again counts one more day.
  GameData::SaveLastLoginTime();
  // Puts the new stamp and the day count of 5 on disk. Without this write the next Init would
  // start from the old record.
  GameData::EndOfFrame();
  WallClock::AdvanceDays(1);
  GameData::Reset();
  GameData::Init();
  EXPECT_EQ(GameData::playerData->sevenDayIndex, 6);
  // The 6 was never written, so this start reads 5 again and counts up to 6, not 7.
  GameData::Reset();
  GameData::Init();
  EXPECT_EQ(GameData::playerData->sevenDayIndex, 6) << "the increase waits for a save";
}

TEST_F(GameDataTest, SavesAskedForInOneFrameMakeOneWrite) {
  GameData::Init();
  const int64_t before = GameData::WriteCount();
  GameData::AddDiamond(5);
  GameData::SetMusicState(false);
  GameData::CompleteGuide(2);
  GameData::AddGold(BigDecimal(10));
  EXPECT_TRUE(GameData::HasPendingSave());
  GameData::EndOfFrame();
  // Nothing is pending any more, so the second call must not write.
  GameData::EndOfFrame();
  EXPECT_EQ(GameData::WriteCount(), before + 1);
  auto onDisk = PlayerDataFromJson(ReadFile(SavePath()));
  ASSERT_TRUE(onDisk);
  // Equality with memory shows that the single write holds all four changes, not just the one that
  // asked first.
  EXPECT_EQ(*onDisk, *GameData::playerData);

  // Focus loss and quit write at once.
  GameData::SetVibrations(false);
  // Writes without waiting for the end of the frame and clears the pending save, so EndOfFrame has
  // nothing left to write.
  GameData::SaveToDisk();
  EXPECT_FALSE(GameData::HasPendingSave());
  EXPECT_FALSE(PlayerDataFromJson(ReadFile(SavePath()))->isVibrations);
}

TEST_F(GameDataTest, GoldAndDiamondsRaiseTheChangeEvent) {
  GameData::Init();
  EventCounter changes(Ostrel::GameEventCode::OnGoldOrDiamondChange);
  // A new player starts with 500, so the sum is 12845.99 and the fraction is dropped when it is
  // stored.
  GameData::AddGold(BigDecimal("12345.99"));
  EXPECT_EQ(GameData::gold().ToString(), "12845");
  GameData::SetCurGold(BigDecimal("7.5"));
  EXPECT_EQ(GameData::gold().ToString(), "7");
  GameData::DelGold(BigDecimal(7));
  EXPECT_EQ(GameData::gold().ToString(), "0");
  GameData::AddDiamond(3);
  GameData::DelDiamond(5);
  EXPECT_EQ(GameData::diamond(), -2) << "no lower bound on diamonds";
  // Three gold changes and two diamond changes, one event for each.
  EXPECT_EQ(changes.count, 5);

  GameData::SetCurGold(BigDecimal(3));
  changes.count = 0;
  // Flushes the save left by SetCurGold, so that a pending save seen below could come only from
  // the failed calls.
  GameData::EndOfFrame();
  const int64_t writes = GameData::WriteCount();
  // Caught by hand because the message is checked as well: it carries the balance that would have
  // resulted, 3 - 5 = -2.
  try {
    GameData::DelGold(BigDecimal(5));
    FAIL() << "no error";
  } catch (const GoldException& e) {
    EXPECT_EQ(std::string(e.what()), "金币异常:-2");
  }
  // Adding is checked by its result too: 3 - 4 would be below zero.
  EXPECT_THROW(GameData::AddGold(BigDecimal(-4)), GoldException);
  // A refused change leaves nothing behind: the amount stays, no event is raised and no save is
  // asked for.
  EXPECT_EQ(GameData::gold().ToString(), "3");
  EXPECT_EQ(changes.count, 0);
  EXPECT_FALSE(GameData::HasPendingSave());
  EXPECT_EQ(GameData::WriteCount(), writes);

  // A stored text with leading zeros reads back as it stands.
  GameData::playerData->_gold = "007";
  EXPECT_EQ(GameData::gold().ToString(), "007");
}

TEST_F(GameDataTest, LevelCycleAndLevelReset) {
  GameData::Init();
  GameData::playerData->level = 2;
  GameData::SetBuildData(Station(0, 5));
  GameData::AddGradeData(4);
  GameData::activeSkillData() = {.ConfigId = 3, .OpenTime = 10, .CdTime = 20};
  GameData::OpenFirstEnter();
  GameData::AddRole(ModelType::Protagonist, false);
  int seenCash = -1;
  // The callback is static and refers to the local seenCash, so it must be cleared before this
  // test ends. It receives the new level's cash and returns the gold to start with.
  GameData::openingCoin = [&](int cash) {
    seenCash = cash;
    // The previous level's upgrades still count when the opening gold is worked out.
    return BigDecimal(cash) + BigDecimal(int(GameData::upGradeDatas().size()) * 100);
  };

  GameData::AddLevel();  // 2 -> 3, level 2's reward: two boxes of id 3
  EXPECT_EQ(GameData::level(), 3);
  EXPECT_EQ(seenCash, 9000);
  // 9000 for level 3 plus 100 for the one upgrade record. Had the upgrades been cleared before the
  // callback ran, this would be 9000.
  EXPECT_EQ(GameData::gold().ToString(), "9100");
  EXPECT_TRUE(GameData::buildDatas().empty());
  EXPECT_TRUE(GameData::upGradeDatas().empty());
  EXPECT_EQ(GameData::activeSkillData(), ActiveSkillData{});
  EXPECT_TRUE(GameData::IsfirstEnter());
  EXPECT_EQ(GameData::roleDatas().size(), 1u) << "roles wait for the per-level set-up";
  ASSERT_EQ(GameData::GetBoxDatas().size(), 1u);
  EXPECT_EQ(GameData::GetBoxDatas()[0], (BoxData{.id = 3, .count = 2}));

  GameData::AddLevel();  // the last level starts over at 1, with its own reward
  EXPECT_EQ(GameData::level(), 1);
  EXPECT_EQ(seenCash, 500);
  // The reward has a different box id, so it gets a record of its own beside the two boxes of id
  // 3.
  EXPECT_EQ(GameData::GetBoxDatas().size(), 2u);

  // Without a callback the level's cash is used as it is, which is why 500 is expected below.
  GameData::openingCoin = nullptr;
  GameData::SetCurGold(BigDecimal(77));
  GameData::SetBuildData(Station(1, 0));
  // Level 1 is the lowest, so the number stays, but gold and stations are still reset.
  GameData::DelLevel();
  EXPECT_EQ(GameData::level(), 1);
  EXPECT_EQ(GameData::gold().ToString(), "500");
  EXPECT_TRUE(GameData::buildDatas().empty());

  // Gives the listed ids their make-time and price factors, all starting at 1, and clears the
  // roles that AddLevel left in place.
  GameData::InitLevelPlayerData({11, 12});
  EXPECT_TRUE(GameData::roleDatas().empty());
  EXPECT_EQ(GameData::MaxCustonmerNum(), 1);
  EXPECT_EQ(GameData::GetMakeTime(12), 1.0f);
  GameData::SetSinglePrice(12, 1.5f);
  // Factors multiply the stored one and do not replace it: 1 * 1.5 * 2 = 3.
  GameData::SetSinglePrice(12, 2.0f);
  EXPECT_EQ(GameData::GetSinglePrice(12), 3.0f);
  LogCapture log;
  // 40 was not among the ids set up above, so nothing is changed and a log entry is the only
  // effect.
  GameData::SetMakeTime(40, 2.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "未找到ID为40制作倍率所需要修改的数据"));
}

TEST_F(GameDataTest, BoostTimer) {
  GameData::Init();
  EXPECT_EQ(GameData::RealTimeBoostRewardRatio(), 1.0f);
  GameData::SetBoostRemainTime(1700);
  // 1700 + 300 would be 2000, but the time is capped at 1800.
  GameData::AddBoostRewardTime(300);
  EXPECT_EQ(GameData::BoostRemainTime(), 1800.0f);
  EXPECT_EQ(GameData::RealTimeBoostRewardRatio(), 2.0f);

  // Ten minutes away: 300 s left runs out, 900 s left keeps 300.
  for (auto [left, expected] : {std::pair{300.0f, 0.0f}, std::pair{900.0f, 300.0f}}) {
    GameData::playerData->lastOfflineTime = savetest::kNoonSeconds - 600;
    GameData::SetBoostRemainTime(left);
    // The stamp set by hand must reach the file unchanged, because the next Init takes the time
    // since then off the boost. With 300 s left and 600 s away the result stops at 0.
    GameData::SaveToDisk();
    GameData::Reset();
    GameData::Init();
    EXPECT_EQ(GameData::BoostRemainTime(), expected) << left;
  }

  // Locked in level 1 while the first station is below level 20, also before it is saved.
  EXPECT_TRUE(GameData::LockBoost());
  // A high level on another station does not help: the lock looks at index 0.
  GameData::SetBuildData(Station(1, 30));
  EXPECT_TRUE(GameData::LockBoost());
  GameData::SetBuildData(Station(0, 19));
  EXPECT_TRUE(GameData::LockBoost());
  GameData::SetBuildData(Station(0, 20));
  EXPECT_FALSE(GameData::LockBoost());
}

TEST_F(GameDataTest, GuidesSevenDaysAndTheActiveSkill) {
  GameData::Init();
  EventCounter equipGuide(Ostrel::GameEventCode::OnCompleteUpEquipGuid);
  GameData::CompleteGuide(8);
  // Repeating a guide neither records it twice nor raises the event again. Guide 3 is recorded but
  // does not raise this event.
  GameData::CompleteGuide(8);
  GameData::CompleteGuide(3);
  EXPECT_EQ(equipGuide.count, 1);
  EXPECT_EQ(GameData::playerData->guides, (std::vector<int32_t>{8, 3}));
  // Forced guides are kept apart from the ordinary ones, so completing number 8 here raises no
  // event.
  GameData::CompleteGuideForced(8);
  EXPECT_TRUE(GameData::IsCompleteGuideForced(8));
  EXPECT_EQ(equipGuide.count, 1);

  // With no day open yet there is nothing to receive.
  GameData::playerData->sevenDayIndex = 0;
  EXPECT_FALSE(GameData::IsExistUnReceiveEventDay());
  // Days are numbered from 0, so an index of 2 opens days 0 and 1 but not day 2.
  GameData::playerData->sevenDayIndex = 2;
  EXPECT_TRUE(GameData::IsUnlockSevenDay(1));
  EXPECT_FALSE(GameData::IsUnlockSevenDay(2));
  GameData::ReceiveSevenDay(0);
  GameData::ReceiveSevenDay(0);
  EXPECT_EQ(GameData::playerData->sevenDayData, (std::vector<int32_t>{0}));
  // Day 0 has been received once, the repeat being ignored, while day 1 is open and still waiting.
  EXPECT_TRUE(GameData::IsExistUnReceiveEventDay());
  GameData::ReceiveSevenDay(1);
  EXPECT_FALSE(GameData::IsExistUnReceiveEventDay());

  const int64_t now = savetest::kNoonSeconds;
  struct Case {
    ActiveSkillData skill;
    PopularState state;
  } cases[] = {
      {{.ConfigId = 1, .OpenTime = 0, .CdTime = 0}, PopularState::UnSelect},
      {{.ConfigId = 1, .OpenTime = now + 1, .CdTime = now + 60}, PopularState::Open},
      {{.ConfigId = 1, .OpenTime = now, .CdTime = now + 60}, PopularState::CD},
      {{.ConfigId = 1, .OpenTime = now - 100, .CdTime = now - 1}, PopularState::UnSelect},
  };
  // OpenTime and CdTime are the moments at which the effect and the cooldown end. At exactly
  // OpenTime the effect is already over and the cooldown runs. Once CdTime has passed, or when
  // both are 0, a skill can be chosen again although ConfigId is still set.
  for (const Case& c : cases) {
    GameData::activeSkillData() = c.skill;
    EXPECT_EQ(GameData::GetCurPopularState(), c.state) << c.skill.OpenTime - now;
  }
}

TEST_F(GameDataTest, RolesOfTheLevel) {
  GameData::Init();
  RoleData lead = GameData::AddRole(ModelType::Protagonist, false);
  RoleData clerk = GameData::AddRole(ModelType::AllAroundClerk, false);
  // The lead role is unlocked even though false was passed, while the clerk keeps the flag it was
  // given. The index follows the order of adding.
  EXPECT_EQ(lead, (RoleData{.PreID = 99, .index = 0, .isUnlock = true, .modelType = ModelType::Protagonist}));
  EXPECT_EQ(clerk,
            (RoleData{.PreID = 7, .index = 1, .isUnlock = false, .modelType = ModelType::AllAroundClerk}));
  // The argument is the role's index, so 1 unlocks the clerk.
  GameData::ReshProRoleLockData(1);
  EXPECT_TRUE(GameData::GetRoleLockDatas(ModelType::AllAroundClerk)->isUnlock);
  EXPECT_EQ(GameData::GetRoleLockDatas(ModelType::ReceptionClerk), nullptr);
  LogCapture log;
  GameData::ReshProRoleLockData(9);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "未找到对应的人物解锁信息"));
}

TEST_F(GameDataTest, Equipment) {
  GameData::Init();
  int speedChanges = 0;
  GameData::onWornEquipmentChanged = [&] { ++speedChanges; };
  EquipmentData common = GameData::AddEquipment(1);    // head, quality 1
  EquipmentData epic = GameData::AddEquipment(2);      // head, quality 3
  EquipmentData epic2 = GameData::AddEquipment(2);     // same row and level
  EquipmentData ultimate = GameData::AddEquipment(3);  // head, quality 5
  EquipmentData body = GameData::AddEquipment(4);
  EquipmentData hand = GameData::AddEquipment(5);
  EXPECT_TRUE(IsGuidText(common.guid)) << common.guid;
  // Two items of the same row and level differ by guid alone, and that is what tells the worn one
  // from the other.
  EXPECT_NE(epic.guid, epic2.guid);
  EXPECT_EQ(common.LV, 1);

  // Receives the item when GetEquipment returns true. With an empty slot the call returns false.
  EquipmentData out("");
  EXPECT_FALSE(GameData::GetEquipment(EquipmentType::HEAD, out));
  GameData::WearEquipment(EquipmentType::HEAD, epic);
  GameData::WearEquipment(EquipmentType::BODY, body);
  GameData::WearEquipment(EquipmentType::HAND, hand);
  EXPECT_EQ(speedChanges, 3);
  EXPECT_TRUE(GameData::IsWearing(epic));
  EXPECT_FALSE(GameData::IsWearing(epic2));

  // Worn items in the order head, hand, body.
  auto worn = GameData::GetAllUpEquipDatas();
  ASSERT_EQ(worn.size(), 3u);
  EXPECT_EQ(worn[0].guid, epic.guid);
  EXPECT_EQ(worn[1].guid, hand.guid);
  EXPECT_EQ(worn[2].guid, body.guid);

  // The screen list: the worn one first, then the others by quality, highest first, each once.
  auto list = GameData::GetOwnedEquipmentWithSequence(EquipmentType::HEAD);
  std::vector<std::string> guids;
  for (const auto& e : list) guids.push_back(e.guid);
  // The worn item leads although its quality of 3 is below the 5 of the next one. Its twin epic2
  // is not worn and takes its normal place by quality, ahead of the common item with quality 1.
  EXPECT_EQ(guids, (std::vector<std::string>{epic.guid, ultimate.guid, epic2.guid, common.guid}));
  EXPECT_EQ(list[1].Quality, 5);
  EXPECT_EQ(GameData::GetOwnedEquipment(EquipmentType::BODY).size(), 1u);

  // Unseen marks.
  EXPECT_TRUE(GameData::GetEquipTabTips(EquipmentType::BODY));
  // Looking at the only body item clears that tab's mark. The overall mark stays because items in
  // other slots have not been looked at.
  GameData::PreviewEquipment(body);
  EXPECT_FALSE(GameData::GetEquipTabTips(EquipmentType::BODY));
  EXPECT_TRUE(GameData::GetEquipButtonTips());

  GameData::RemoveEquipment(EquipmentType::HAND);
  // A slot emptied by hand holds an empty text, while one never used is null. GetEquipment treats
  // both as nothing worn.
  EXPECT_EQ(GameData::playerData->handGuid, std::optional<std::string>(""));
  EXPECT_FALSE(GameData::GetEquipment(EquipmentType::HAND, out));
  LogCapture log;
  // A value outside the known slots returns false and logs a message.
  EXPECT_FALSE(GameData::GetEquipment(static_cast<EquipmentType>(7), out));
  EXPECT_TRUE(log.Contains("TODO:"));

  GameData::ClearEquipment();
  EXPECT_TRUE(GameData::ownedEquipment().empty());
  EXPECT_EQ(GameData::playerData->headGuid, epic.guid) << "slots keep their guids";
  // The head slot still names a guid, but no owned item carries it any more, so the lookup fails.
  EXPECT_FALSE(GameData::GetEquipment(EquipmentType::HEAD, out));

  EXPECT_EQ(GameData::GetQualityName(4), "Legendary");
  EXPECT_EQ(GameData::GetQualityName(6), "");
  const engine::Color epicColor = GameData::GetQualityColor(3);
  EXPECT_FLOAT_EQ(epicColor.g, 104 / 255.0f);
  const engine::Color other = GameData::GetQualityColor(0);
  // With no component above 1, a sum of 4 means opaque white, the colour for a quality without one
  // of its own.
  EXPECT_EQ(other.r + other.g + other.b + other.a, 4.0f);
}

TEST_F(GameDataTest, BoxesTreasuresAndShopWindows) {
  GameData::Init();
  LogCapture log;
  GameData::AddBox(3, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "不能获取0个宝箱"));
  // An amount of 0 is refused before any record is made.
  EXPECT_TRUE(GameData::playerData->boxDatas.empty());
  GameData::AddBox(3, 1);
  GameData::AddBox(4, 2);
  GameData::AddBox(3, 1);
  // Boxes of the same id share one record, 1 + 1 = 2, which keeps the place of the first one
  // added.
  EXPECT_EQ(GameData::GetBoxDatas(), (std::vector<BoxData>{{3, 2}, {4, 2}}));
  GameData::OpenBox(4);
  GameData::OpenBox(4);
  GameData::OpenBox(9);  // nothing to open
  EXPECT_EQ(GameData::GetBoxDatas(), (std::vector<BoxData>{{3, 2}}));
  EXPECT_EQ(GameData::playerData->boxDatas.size(), 1u) << "an emptied record is removed";

  const TreasureConfig* t1 = ConfigManager::GetConfig<TreasureConfig>(1);
  const TreasureConfig* t2 = ConfigManager::GetConfig<TreasureConfig>(2);
  ASSERT_TRUE(t1 && t2);
  EXPECT_EQ(GameData::GetLastTreasureId(), 0);
  GameData::UnlockTreasure(*t1);
  GameData::UnlockTreasure(*t2);
  GameData::UnlockTreasure(*t1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "天赋已经存在:1"));
  GameData::UpTreasure(2);
  // The repeated unlock of treasure 1 added no record, so 2 is still the last.
  EXPECT_EQ(GameData::GetLastTreasureId(), 2);
  EXPECT_EQ(GameData::GetTreasureData(2)->lv, 4);
  EXPECT_EQ(GameData::playerData->treasureDatas.size(), 2u);

  const StoreConfig* goods = ConfigManager::GetConfig<StoreConfig>(1);
  ASSERT_TRUE(goods);
  EXPECT_EQ(GameData::GetGoodsRemainderCD(*goods, 600), 0);
  EXPECT_EQ(GameData::GetGoodsBuyCount(*goods, 0), 0);
  // Clears the pending save left by the changes above, so that the one checked below can come only
  // from the purchases.
  GameData::EndOfFrame();
  GameData::OnBuyGoods(*goods);
  GameData::OnBuyGoods(*goods);
  EXPECT_TRUE(GameData::HasPendingSave()) << "a good paid by an advert changes nothing else";
  WallClock::AdvanceSeconds(100);
  // The cooldown runs from the last purchase: 600 - 100 = 500.
  EXPECT_EQ(GameData::GetGoodsRemainderCD(*goods, 600), 500);
  // Noon less twelve hours is midnight, the start of the daily window.
  const int64_t today = savetest::kNoonSeconds - 12 * 3600;
  EXPECT_EQ(GameData::GetGoodsBuyCount(*goods, today), 2);
  // A day later the daily window starts after the last purchase: the count starts over.
  WallClock::AdvanceDays(1);
  EXPECT_EQ(GameData::GetGoodsBuyCount(*goods, today + 86400), 0);
  // Asking for the count also resets the stored one when the last purchase lies before the window.
  EXPECT_EQ(GameData::playerData->goodsDatas[0].buyCount, 0);
  // The clock set back by a day puts the last purchase in the future: it counts as made
  // now, in today's window, and its cooldown runs down from its own length (not 25 hours).
  GameData::OnBuyGoods(*goods);
  WallClock::AdvanceDays(-1);
  EXPECT_EQ(GameData::GetGoodsRemainderCD(*goods, 600), 600);
  EXPECT_EQ(GameData::GetGoodsBuyCount(*goods, today), 1);
  // Asking above moved the purchase time to the present, so 600 s later the cooldown is over. If
  // just the answer had been capped, the purchase would still lie in the future and 600 would be
  // returned again.
  WallClock::AdvanceSeconds(600);
  EXPECT_EQ(GameData::GetGoodsRemainderCD(*goods, 600), 0);

  // Stations are keyed by index: a second record for an index replaces the first.
  GameData::SetBuildData(Station(2, 1));
  GameData::SetBuildData(Station(5, 1));
  GameData::SetBuildData(Station(2, 9));
  ASSERT_EQ(GameData::buildDatas().size(), 2u);
  // The new record for index 2 goes to the end and does not take the old place, so it now follows
  // station 5.
  EXPECT_EQ(GameData::buildDatas()[1].index, 2);
  EXPECT_EQ(GameData::GetBuildData(2)->lv, 9);
  EXPECT_EQ(GameData::GetBuildData(3), nullptr);
}
