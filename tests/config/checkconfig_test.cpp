// `--check-config` on the fixture tables, on broken folders and on the shipped tables.
#include "game/config/CheckConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/config/ConfigManager.h"

namespace {

const std::filesystem::path kSource(DINER_SOURCE_DIR);

// A copy of the fixture tables in a scratch folder, to break one of them.
std::filesystem::path CopyOfGood(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(DINER_BINARY_DIR) / "config_check" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "GameAssets");
  std::filesystem::copy(kSource / "tests/config/fixtures/good/GameAssets/Config", dir / "GameAssets/Config");
  return dir;
}

std::string LastLine(const std::string& text) {
  std::string t = text.substr(0, text.size() - 1);
  return t.substr(t.rfind('\n') + 1);
}

}  // namespace

TEST(CheckConfig, GoodTablesExitZero) {
  std::ostringstream out;
  EXPECT_EQ(RunCheckConfig(kSource / "tests/config/fixtures/good", out), 0);
  EXPECT_EQ(out.str(), "config: 12 tables loaded, 0 error lines\n");
  ConfigManager::Clear();
}

TEST(CheckConfig, MissingOrNonArrayTableExitsOneNamingTheFile) {
  {
    std::filesystem::path dir = CopyOfGood("missing");
    std::filesystem::remove(dir / "GameAssets/Config/star.json");
    std::ostringstream out;
    EXPECT_EQ(RunCheckConfig(dir, out), 1);
    EXPECT_NE(LastLine(out.str()).find((dir / "GameAssets/Config/star.json").string()), std::string::npos)
        << out.str();
  }
  {
    std::filesystem::path dir = CopyOfGood("object");
    std::ofstream(dir / "GameAssets/Config/model.json") << R"({"Id":1})";
    std::ostringstream out;
    EXPECT_EQ(RunCheckConfig(dir, out), 1);
    EXPECT_NE(out.str().find("[error] 解析错误:{\"Id\":1}"), std::string::npos) << out.str();
    EXPECT_NE(
        LastLine(out.str()).find((dir / "GameAssets/Config/model.json").string() + " is not a JSON array"),
        std::string::npos)
        << out.str();
  }
  ConfigManager::Clear();
}

// Bad cells do not stop the game, but they are errors: the check fails on them and says
// how many each table has.
TEST(CheckConfig, ReportLinesArePrintedAndErrorLinesFailWithACountPerTable) {
  std::filesystem::path dir = CopyOfGood("badcell");
  std::ofstream(dir / "GameAssets/Config/star.json") << R"([{"Id":1,"Level":"ten"}])";
  std::ostringstream out;
  EXPECT_EQ(RunCheckConfig(dir, out), 1);
  EXPECT_NE(out.str().find("[error] 配置表解析错误:StarConfig-Level\nten\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("[info] StarConfig不存在:CommodityIncome"), std::string::npos);
  // Level 1 names stars 2 and 3, which are gone now: the level table's error lines.
  EXPECT_NE(out.str().find("[error] StarConfig中不存在Id为2的数据"), std::string::npos);
  const std::string tables = (dir / "GameAssets/Config").string();
  EXPECT_NE(out.str().find("\nconfig: " + tables + "/star.json: 1 error line\n"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("\nconfig: " + tables + "/level.json: 2 error lines\n"), std::string::npos)
      << out.str();
  EXPECT_EQ(LastLine(out.str()), "config: 12 tables loaded, 3 error lines");
  ConfigManager::Clear();
}

// A table the game cannot start on: empty, or text that is no JSON at all. The check
// names its file last, and prints the unreadable text only in part.
TEST(CheckConfig, AnEmptyOrUnparseableTableExitsOneNamingTheFile) {
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"empty", "[]", " has no rows"},
      {"unparseable", "[{\"Id\":1," + std::string(5000, ' ') + "\"oops\"",
       " is not a JSON array of row objects"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path dir = CopyOfGood(c.name);
    std::ofstream(dir / "GameAssets/Config/level.json") << c.text;
    std::ostringstream out;
    EXPECT_EQ(RunCheckConfig(dir, out), 1);
    EXPECT_EQ(LastLine(out.str()), "config table " + (dir / "GameAssets/Config/level.json").string() + c.says)
        << out.str();
    EXPECT_LT(out.str().size(), 4000u) << "the table's text printed whole";
  }
  ConfigManager::Clear();
}

TEST(CheckConfig, ShippedTablesLoadWithoutErrorLines) {
  // The game ships its tables: a missing one is a failure here, as it is at start-up.
  std::ostringstream out;
  EXPECT_EQ(RunCheckConfig(kSource / "assets", out), 0) << out.str();
  EXPECT_EQ(LastLine(out.str()), "config: 12 tables loaded, 0 error lines") << out.str();
  EXPECT_EQ(out.str().find("[error]"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("[warning]"), std::string::npos) << out.str();
  // Every bonus kind needs its effect row, with a known scope and combining mode.
  for (int attr = kAttributeTypeFirst; attr <= kAttributeTypeLast; ++attr) {
    const EffectConfig* effect = ConfigManager::GetConfig<EffectConfig>(attr);
    ASSERT_NE(effect, nullptr) << "attribute " << attr;
    EXPECT_TRUE(effect->Type >= 1 && effect->Type <= 3) << "attribute " << attr;
    EXPECT_TRUE(effect->Count == 1 || effect->Count == 2) << "attribute " << attr;
  }
  ConfigManager::Clear();
}
