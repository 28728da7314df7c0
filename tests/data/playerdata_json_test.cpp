/*
 * Checks the JSON form of a player record from both sides: the text ToJson writes is compared
 * piece by piece, and PlayerDataFromJson must rebuild an equal record, fill in defaults for older
 * text, or return nothing together with an error message. FullRecord supplies the record for the
 * full round trip, and ValueOf cuts single values out of the text for the float checks. The final
 * test leaves JSON aside and covers what setGold stores and refuses. The tests share no state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/data/PlayerData.h"

namespace {

// Values differ from what a missing key gives, so a field lost on the way breaks the equality
// check: isSound would come back true instead of false, and MaxCustomerNum 1 instead of 6.
PlayerData FullRecord() {
  PlayerData d;
  d.lastOfflineTime = 1710504000;
  d.isSound = false;
  d.isMusic = true;
  d.isVibrations = false;
  d.levelStartTime = 1710500000;
  // Thirty digits exceed a 64-bit integer, so this amount survives only if gold travels as text
  // and never passes through a number.
  d._gold = "123456789012345678901234567890";
  d.diamond = -3;
  d.level = 4;
  d.IsfirstEnter = false;
  d.buildDatas = {
      {.index = 0, .isUnlock = true, .lv = 12, .curProductionCount = 2, .unlockProductionMonos = {0, 1}},
      {.index = 3, .isUnlock = false, .lv = 0, .curProductionCount = 0, .unlockProductionMonos = {}}};
  d.upGradeDatas = {5, 2, 9};
  d.RoleDatas = {{.PreID = 99, .index = 0, .isUnlock = true, .modelType = ModelType::Protagonist},
                 {.PreID = 7, .index = 1, .isUnlock = false, .modelType = ModelType::ReceptionClerk}};
  d.buildMonoDatas = {{.ID = 11, .MagmakeTime = 0.1f, .MagDefaultSellPrice = 1.5f}};
  d.MagAllPrice = 3.4e38f;
  d.treasureDatas = {{.id = 1, .lv = 2}, {.id = 2, .lv = 7}};
  d.MaxCustomerNum = 6;
  d.activeSkillData = {.ConfigId = 11, .OpenTime = 1710504100, .CdTime = 1710504700};
  d.guides = {3, 1, 8};
  d.guideForceds = {2};
  d.headGuid = "4f7c2d1a-0b9e-4c3d-8a2f-6e5d4c3b2a19";
  // Empty and absent are two different states: this one is written as "" and the next as null, and
  // reading must keep them apart.
  d.bodyGuid = std::string();
  d.handGuid = std::nullopt;
  EquipmentData e("4f7c2d1a-0b9e-4c3d-8a2f-6e5d4c3b2a19");
  e.ID = 3;
  e.LV = 5;
  e.Previewed = true;
  e.Quality = 5;
  // Mixes a quote, a backslash, a newline, a control character and a three-byte UTF-8 character,
  // so both escaping and raw bytes are covered. Its first space stands right before the quoted
  // word, which the white-space check in the round-trip test relies on.
  d.ownedEquipment = {e, EquipmentData("odd \"guid\" \\ \n \x01 \xE9\x87\x91")};
  d.boostRemainTime = 1e-7f;
  d.goodsDatas = {{.id = 2, .buyCount = 3, .buyTime = 1710400000, .lastRefreshTime = 9}};
  d.boxDatas = {{.id = 3, .count = 2}};
  d.sevenDayData = {0, 1, 2};
  d.sevenDayIndex = 3;
  d.isOpenEventDayPage = true;
  return d;
}

// The text between `"key":` and the next ',' or '}'.
std::string ValueOf(const std::string& json, const std::string& key) {
  // The quotes and the colon are part of the search, so "level" cannot match inside
  // "levelStartTime". The 3 added below skips those same three characters.
  size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return "<missing>";
  at += key.size() + 3;
  // Fits plain numbers and booleans; an array or a string holding a comma would be cut at that
  // comma.
  return json.substr(at, json.find_first_of(",}", at) - at);
}

}  // namespace

TEST(PlayerDataJson, EveryNestedRecordRoundTrips) {
  const PlayerData d = FullRecord();
  const std::string text = ToJson(d);
  std::string error;
  auto back = PlayerDataFromJson(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, d);
  EXPECT_EQ(ToJson(*back), text);

  // Written form details: nested objects in field order, Quality last, null vs empty guid.
  EXPECT_NE(text.find(R"({"id":3,"count":2})"), std::string::npos);
  EXPECT_NE(
      text.find(
          R"({"index":0,"isUnlock":true,"lv":12,"curProductionCount":2,"unlockProductionMonos":[0,1]})"),
      std::string::npos);
  EXPECT_NE(text.find(R"("LV":5,"Previewed":true,"Quality":5})"), std::string::npos);
  EXPECT_NE(text.find(R"("bodyGuid":"","handGuid":null)"), std::string::npos);
  EXPECT_NE(text.find(R"({"PreID":7,"index":1,"isUnlock":false,"modelType":3})"), std::string::npos);
  // Both searches must land on the same position: the first space in the text is the one inside
  // the odd guid, so nothing before it is padded.
  EXPECT_EQ(text.find(' '), text.find(" \\\"guid")) << "no white space outside strings";
  EXPECT_EQ(text.find("\"gold\""), std::string::npos);
}

TEST(PlayerDataJson, FloatsInShortestFormWithAPoint) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {1.0f, "1.0"},
      {0.0f, "0.0"},
      {0.1f, "0.1"},
      {1.5f, "1.5"},
      {1234567.0f, "1234567.0"},
      {-2.0f, "-2.0"},
      {1e20f, "1.0e+20"},
      {1.25e-7f, "1.25e-07"},
      {std::numeric_limits<float>::quiet_NaN(), "0.0"},  // JSON cannot hold NaN
  };
  for (const Case& c : cases) {
    PlayerData d;
    d.MagAllPrice = c.value;
    const std::string text = ToJson(d);
    EXPECT_EQ(ValueOf(text, "MagAllPrice"), c.text) << c.text;
    auto back = PlayerDataFromJson(text);
    ASSERT_TRUE(back) << c.text;
    // NaN is written as 0.0 and so cannot come back equal; only finite values must survive bit for
    // bit in value.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(back->MagAllPrice, c.value) << c.text;
    }
  }
}

TEST(PlayerDataJson, OlderFilesLoad) {
  // A byte-order mark, surrounding white space, missing keys, unknown keys, a null guid
  // and a repeated member of a set.
  const std::string old =
      "\xEF\xBB\xBF \r\n{\"level\":3,\"_gold\":\"007\",\"futureKey\":{\"a\":[1,2]},"
      "\"headGuid\":null,\"guides\":[4,4,2],"
      "\"ownedEquipment\":[{\"guid\":\"g1\",\"ID\":2}]}\n";
  std::string error;
  auto d = PlayerDataFromJson(old, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->level, 3);
  EXPECT_EQ(d->gold().ToString(), "007");
  EXPECT_TRUE(d->boxDatas.empty());
  EXPECT_TRUE(d->isSound);
  EXPECT_EQ(d->MaxCustomerNum, 1);
  EXPECT_FALSE(d->headGuid.has_value());
  // The first 4 stays and the repeat is dropped, with the order of the file kept: [4,4,2] gives
  // {4, 2}.
  EXPECT_EQ(d->guides, (std::vector<int32_t>{4, 2}));
  ASSERT_EQ(d->ownedEquipment.size(), 1u);
  EXPECT_EQ(d->ownedEquipment[0].LV, 1) << "a missing level keeps the gained level 1";
}

TEST(PlayerDataJson, TextThatIsNotARecordIsRefused) {
  const char* cases[] = {
      "",
      "   ",
      "null",
      "[]",
      "42",
      R"({"level":3,"_gold":"1)",  // truncated
      "\x9c\x01\xff{garbage",      // random bytes
      R"({"level":"3"})",          // wrong types under keys
      R"({"isSound":1})",
      R"({"boxDatas":{}})",
      R"({"boxDatas":null})",
      R"({"ownedEquipment":[1]})",
      R"({"activeSkillData":null})",
      R"({"diamond":3000000000})",  // out of int32 range
      R"({"MagAllPrice":1e300})",   // out of float range
      R"({"_gold":"lots"})",        // gold that is not a number
      R"({"headGuid":5})",
  };
  for (const char* text : cases) {
    // Declared inside the loop so that a message left by an earlier case cannot satisfy the check
    // for this one.
    std::string error;
    EXPECT_FALSE(PlayerDataFromJson(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(PlayerDataJson, GoldKeepsTheIntegerPartAndRefusesNegatives) {
  PlayerData d;
  d.setGold(BigDecimal("12345.99"));
  // The fraction is cut off, not rounded: 12345.99 would otherwise give 12346.
  EXPECT_EQ(d._gold, "12345");
  try {
    d.setGold(BigDecimal("-1"));
    FAIL() << "no error";
  } catch (const GoldException& e) {
    EXPECT_EQ(std::string(e.what()), "金币异常:-1");
  }
  // The refusal must come before anything is stored, so the earlier amount is still there.
  EXPECT_EQ(d._gold, "12345");
}
