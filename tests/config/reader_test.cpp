// The table reader: column matching, cell conversions, reports, ids and duplicates.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/config/ConfigHelper.h"
#include "game/config/ConfigManager.h"
#include "game/numbers/BigDecimal.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

// A row of every cell type the tables use.
class CellRow : public BaseConfig {
 public:
  DINER_CONFIG_ROW(CellRow)
  int Int = 7;
  float Float = 0.5f;
  std::string Text = "default";
  GoodsType Goods{};
  // Not zero on purpose of the checks: an empty cell reads as 0 and a refused one leaves 42, so
  // the two can be told apart.
  BigDecimal Big{"42"};

  // Ties each column name to the member it fills. Id belongs to the base class and has to be
  // listed like the others.
  template <class V>
  static void VisitColumns(V&& v) {
    v("Int", &CellRow::Int);
    v("Float", &CellRow::Float);
    v("Text", &CellRow::Text);
    v("Goods", &CellRow::Goods);
    v("Big", &CellRow::Big);
    v("Id", &BaseConfig::Id);
  }
};

}  // namespace

TEST(ConfigReader, ConvertsCellsByColumnType) {
  struct Case {
    const char* column;
    // Raw JSON pasted into the row, so 12 is a number cell and "12" in escaped quotes a string
    // cell.
    const char* cell;
    std::string expect;  // the column's value after reading, as text
    bool error;          // a conversion error is logged
  };
  // Empty and null cells differ by type. Int keeps its default silently, Float keeps it but logs
  // an error, Text turns null into an empty string, Big reads an empty string as 0. Int also
  // rounds a number cell such as 2.6 to 3 but refuses the string "12.5", and 3000000000 is refused
  // as beyond the int range.
  const Case cases[] = {
      {"Int", "12", "12", false},
      {"Int", "\"34\"", "34", false},
      {"Int", "\"-5\"", "-5", false},
      {"Int", "2.5", "2", false},  // halves to even
      {"Int", "3.5", "4", false},
      {"Int", "-2.5", "-2", false},
      {"Int", "2.6", "3", false},
      {"Int", "\"\"", "7", false},  // empty keeps the default
      {"Int", "null", "7", false},
      {"Int", "\"12.5\"", "7", true},
      {"Int", "\"abc\"", "7", true},
      {"Int", "3000000000", "7", true},
      {"Int", "true", "7", true},
      {"Float", "\"1.25\"", "1.25", false},
      {"Float", "3", "3", false},
      {"Float", "\"x1\"", "0.5", true},
      {"Float", "\"\"", "0.5", true},
      {"Float", "null", "0.5", true},
      {"Text", "\"abc\"", "abc", false},
      {"Text", "12", "12", false},
      {"Text", "1.5", "1.5", false},
      {"Text", "null", "", false},
      {"Goods", "4", "4", false},
      {"Goods", "\"3\"", "3", false},
      {"Goods", "99", "99", false},  // names no member, still read
      {"Goods", "\"\"", "0", true},
      {"Goods", "1.5", "0", true},
      {"Big", "\"123456789012345678901234567890.5\"", "123456789012345678901234567890.5", false},
      {"Big", "100", "100", false},
      {"Big", "\"\"", "0", false},
      {"Big", "\"12e3\"", "42", true},
      {"Big", "\"abc\"", "42", true},
      {"Big", "1.5", "42", true},  // a binary fraction is not exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.cell);
    // Start from the class defaults for the column under test.
    std::string json = std::string("[{\"Id\":1,\"") + c.column + "\":" + c.cell + "}]";
    std::vector<std::shared_ptr<CellRow>> list;
    LogCapture log;
    // True even for the cases with a bad cell: such a cell is logged, but the table still counts
    // as read.
    ASSERT_TRUE(ConfigHelper::ReadConfig<CellRow>(json, list));
    ASSERT_EQ(list.size(), 1u);
    const CellRow& row = *list[0];
    std::string got;
    std::string col = c.column;
    if (col == "Int") got = std::to_string(row.Int);
    // fmt prints the shortest form, "1.25" or "3", where std::to_string would pad with zeros and
    // miss the expected text.
    if (col == "Float") got = fmt::format("{}", row.Float);
    if (col == "Text") got = row.Text;
    if (col == "Goods") got = std::to_string(static_cast<int>(row.Goods));
    if (col == "Big") got = row.Big.ToString();
    EXPECT_EQ(got, c.expect);
    // Checked both ways: a good cell must not log a conversion error for its column either.
    EXPECT_EQ(log.Contains(LogLevel::Error, "配置表解析错误:CellRow-" + col + "\n"), c.error);
  }
}

TEST(ConfigReader, MissingColumnsGoToOneInformationalReport) {
  LogCapture log;
  std::vector<std::shared_ptr<CellRow>> list;
  ASSERT_TRUE(ConfigHelper::ReadConfig<CellRow>(
      R"([{"Id":1,"Int":2,"Extra":9},{"Id":2,"Float":"2","Int":3}])", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->Int, 2);
  EXPECT_EQ(list[0]->Text, "default");
  EXPECT_EQ(list[1]->Float, 2.0f);
  // The unknown column Extra and the absent ones are not errors.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  ASSERT_EQ(log.Count(LogLevel::Info), 1u);
  const std::string& report = log.Entries()[0].text;
  // Row 1 lacks Float, Text, Goods, Big; row 2 lacks Text, Goods, Big: one line each.
  size_t lines = 0;
  // Steps one byte past the start of each match, so the next search cannot find the same one
  // again.
  for (size_t at = 0; (at = report.find("不存在:", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 7u);
  // The report quotes the whole row as indented JSON, including the column that no member reads.
  EXPECT_NE(report.find("CellRow不存在:Float 配置表:{\n  \"Id\": 1,\n  \"Int\": 2,\n  \"Extra\": 9\n}"),
            std::string::npos)
      << report;
}

TEST(ConfigReader, SecondReaderReportsTheCellAndTypeFirst) {
  LogCapture log;
  std::vector<std::shared_ptr<CellRow>> list;
  ASSERT_TRUE(ConfigHelper::ReadConfig2<CellRow>(
      R"([{"Id":1,"Int":"x","Float":1,"Text":"","Goods":3,"Big":"1"}])", list));
  // The one bad cell makes all three entries: the cell's text, the column's type, then the error
  // line. The empty Text and the other cells add none.
  ASSERT_EQ(log.Entries().size(), 3u);
  EXPECT_EQ(log.Entries()[0].text, "x");
  EXPECT_EQ(log.Entries()[1].text, "int");
  EXPECT_EQ(log.Entries()[2].level, LogLevel::Error);
  // rfind from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(log.Entries()[2].text.rfind("CellRow-Int解析错误\n", 0), 0u);
  EXPECT_EQ(list[0]->Int, 7);
}

TEST(ConfigReader, BrokenTablesKeepTheRowsReadBeforeTheFault) {
  struct Case {
    const char* json;
    size_t rows;
  };
  // In the second case reading stops at the 3, so row 4 is not kept. In the third the text as a
  // whole does not parse, so not even its complete first row is kept.
  const Case cases[] = {
      {R"({"Id":1})", 0},                        // not an array
      {R"([{"Id":1},{"Id":2},3,{"Id":4}])", 2},  // an element is not an object
      {R"([{"Id":1},)", 0},                      // cut short
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    LogCapture log;
    // The list starts with a leftover row, which a failed read must still remove: the cases with 0
    // rows would otherwise find 1.
    std::vector<std::shared_ptr<CellRow>> list{std::make_shared<CellRow>()};
    EXPECT_FALSE(ConfigHelper::ReadConfig<CellRow>(c.json, list));
    EXPECT_EQ(list.size(), c.rows);
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("解析错误:") + c.json));
    EXPECT_GE(log.Count(LogLevel::Error), 2u);
  }
}

TEST(ConfigReader, IdsFromPositionAndDuplicates) {
  // This ReadConfig also fills the id map that GetConfig and GetConfigs use below, so rows from
  // earlier tests have to go first.
  ConfigManager::Clear();
  LogCapture log;
  std::vector<std::shared_ptr<StarConfig>> list;
  // Rows 1 and 3 have no id (or an empty one) and take their positions: 1 and 3, and
  // 3 collides with the explicit id of row 2.
  ASSERT_TRUE(ConfigManager::ReadConfig<StarConfig>(
      R"([{"Level":1},{"Id":3,"Level":2},{"Id":"","Level":3},{"Id":9,"Level":4}])", list));
  // The list keeps both rows with id 3; only the map drops one.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]->Id, 1);
  EXPECT_EQ(list[2]->Id, 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "StarConfig中存在相同id的数据:3"));
  // The duplicate is the only error. The empty id is replaced by its position without one, and the
  // absent id is merely informational.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "StarConfig不存在:Id"));

  // The map keeps the later row; its order is first appearance.
  EXPECT_EQ(ConfigManager::GetConfig<StarConfig>(3)->Level, 3);
  std::vector<const StarConfig*> all = ConfigManager::GetConfigs<StarConfig>();
  // Ids 1, 3, 3 and 9 make three entries. The later row 3 takes the earlier one's place in the
  // order, so the levels read 1, 3, 4.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->Level, 1);
  EXPECT_EQ(all[1]->Level, 3);
  EXPECT_EQ(all[2]->Level, 4);

  // Emptied so that the error checked next can only come from the lookup.
  log.Clear();
  EXPECT_EQ(ConfigManager::GetConfig<StarConfig>(5), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "StarConfig中不存在Id为5的数据"));
  ConfigManager::Clear();
}
