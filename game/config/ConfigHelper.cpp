/*
 * Parses a table's JSON text and converts its cells to the types of the row members, logging what
 * does not fit instead of passing the failure on. ReadTable walks the array and hands each object
 * to a callback, which makes a row and calls a CellReader overload for each column. An overload
 * finds the cell, runs one of the converters above it, and catches what that throws, so a bad cell
 * costs neither its row nor the table. One CellReader serves the whole table and gathers the
 * missing columns of its rows.
 */
#include "game/config/ConfigHelper.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Log.h"
#include "game/config/StringExtend.h"
#include "game/numbers/BigDecimal.h"

using json = nlohmann::ordered_json;

namespace {

// A strict dump throws on invalid UTF-8; replacing the bad bytes keeps a report from failing while
// it describes another failure.
constexpr auto kReplace = json::error_handler_t::replace;

// A cell as the reports print it: a string's characters, anything else as JSON.
std::string CellText(const json& cell) {
  if (cell.is_string()) return cell.get_ref<const std::string&>();
  return cell.dump(-1, ' ', false, kReplace);
}

// The callers differ: an int column keeps its default for such a cell, while ToBigDecimal turns it
// into 0.
bool IsEmptyText(const json& cell) {
  return cell.is_null() || (cell.is_string() && cell.get_ref<const std::string&>().empty());
}

int32_t ToInt32(const json& cell) {
  if (cell.is_number_integer() || cell.is_number_unsigned()) {
    // Unsigned values are tested in their own type. Read as int64_t, 18446744073709551615 would
    // wrap to -1 and pass the range check below.
    if (cell.is_number_unsigned()) {
      auto u = cell.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw std::out_of_range("Value was either too large or too small for an Int32.");
      return static_cast<int32_t>(u);
    }
    auto v = cell.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      throw std::out_of_range("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(v);
  }
  if (cell.is_number_float()) {
    double d = cell.get<double>();
    // rint rounds halves to even under the default rounding mode.
    double r = std::rint(d);
    // Tested after rounding, so 2147483647.4 still fits, and before the cast, which is undefined
    // for a double outside the target range.
    if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min() ||
        r > std::numeric_limits<int32_t>::max())
      throw std::out_of_range("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(r);
  }
  if (cell.is_string()) {
    int v = 0;
    if (!StringExtend::TryParseInt(cell.get_ref<const std::string&>(), v))
      throw std::invalid_argument(fmt::format("Could not convert string to integer: {}.", CellText(cell)));
    return v;
  }
  throw std::invalid_argument(fmt::format("Cannot convert {} to an integer.", cell.type_name()));
}

float ToFloat(const json& cell) {
  if (cell.is_number()) {
    double d = cell.get<double>();
    if (std::fabs(d) > std::numeric_limits<float>::max())
      throw std::out_of_range("Value was either too large or too small for a Single.");
    return static_cast<float>(d);
  }
  if (cell.is_string()) {
    float v = 0;
    if (!StringExtend::TryParseFloat(cell.get_ref<const std::string&>(), v))
      throw std::invalid_argument(fmt::format("Could not convert string to float: {}.", CellText(cell)));
    return v;
  }
  throw std::invalid_argument(fmt::format("Cannot convert {} to a float.", cell.type_name()));
}

std::string ToText(const json& cell) {
  if (cell.is_null()) return {};
  if (cell.is_number_float()) return fmt::format("{}", cell.get<double>());
  return CellText(cell);
}

// Accepts "-3", ".5" and "5."; rejects "1e5", "1,000", surrounding spaces, and a sign or point
// without a digit.
bool IsDecimalText(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

BigDecimal ToBigDecimal(const json& cell) {
  if (IsEmptyText(cell)) return BigDecimal("0");
  if (cell.is_string()) {
    const std::string& s = cell.get_ref<const std::string&>();
    if (!IsDecimalText(s)) throw std::invalid_argument(fmt::format("\"{}\" is not a decimal number.", s));
    return BigDecimal(s);
  }
  if (cell.is_number_integer() || cell.is_number_unsigned()) return BigDecimal(cell.dump());
  // A binary fraction is not the decimal the author wrote: such cells must be text.
  throw std::invalid_argument(
      fmt::format("Cannot convert {} to BigDecimal; write the number as a string.", CellText(cell)));
}

}  // namespace

// The pointer refers into `row` and is good only as long as that element lives. Each missing
// column adds its own entry with the whole row printed, so a row lacking two columns appears
// twice.
const json* ConfigHelper::CellReader::Find(const json& row, const char* name) {
  auto it = row.find(name);
  if (it != row.end()) return &*it;
  if (!report_.empty()) report_ += '\n';
  report_ += fmt::format("{0}不存在:{1} 配置表:{2}", typeName_, name, row.dump(2, ' ', false, kReplace));
  return nullptr;
}

// Either style makes exactly one call at error level, so a bad cell weighs the same in
// ConfigManager's error count.
void ConfigHelper::CellReader::ReportFailure(const char* name, const char* typeName, const json& cell,
                                             const std::exception& e) {
  if (style_ == ReportStyle::Standard) {
    engine::Log::Error(
        fmt::format("配置表解析错误:{0}-{1}\n{2}\n{3}", typeName_, name, CellText(cell), e.what()));
  } else {
    engine::Log::Info(CellText(cell));
    engine::Log::Info(typeName);
    engine::Log::Error(fmt::format("{0}-{1}解析错误\n{2}", typeName_, name, e.what()));
  }
}

void ConfigHelper::CellReader::Read(const json& row, const char* name, int& out) {
  const json* cell = Find(row, name);
  if (cell == nullptr || IsEmptyText(*cell)) return;
  try {
    out = ToInt32(*cell);
  } catch (const std::exception& e) {
    ReportFailure(name, "int", *cell, e);
  }
}

void ConfigHelper::CellReader::Read(const json& row, const char* name, float& out) {
  const json* cell = Find(row, name);
  // No test for empty cells here, unlike the int overload: a null reaches ToFloat, is logged as a
  // failure and leaves the default.
  if (cell == nullptr) return;
  try {
    out = ToFloat(*cell);
  } catch (const std::exception& e) {
    ReportFailure(name, "float", *cell, e);
  }
}

void ConfigHelper::CellReader::Read(const json& row, const char* name, std::string& out) {
  const json* cell = Find(row, name);
  if (cell == nullptr) return;
  out = ToText(*cell);
}

void ConfigHelper::CellReader::Read(const json& row, const char* name, BigDecimal& out) {
  const json* cell = Find(row, name);
  if (cell == nullptr) return;
  try {
    out = ToBigDecimal(*cell);
  } catch (const std::exception& e) {
    ReportFailure(name, "BigDecimal", *cell, e);
  }
}

bool ConfigHelper::CellReader::ReadEnum(const json& row, const char* name, const char* typeName,
                                        int32_t& out) {
  const json* cell = Find(row, name);
  if (cell == nullptr) return false;
  try {
    // ToInt32 would round a fraction to some neighbouring member, so floats are refused first, 2.0
    // included.
    if (cell->is_number_float())
      throw std::invalid_argument(fmt::format("{} is not a member number.", CellText(*cell)));
    out = ToInt32(*cell);
    return true;
  } catch (const std::exception& e) {
    ReportFailure(name, typeName, *cell, e);
    return false;
  }
}

bool ConfigHelper::ReadTable(std::string_view text, std::string_view typeName, ReportStyle style,
                             void (*addRow)(const json&, CellReader&, void*), void* context) {
  CellReader reader(typeName, style);
  bool ok = true;
  try {
    // The whole text is parsed before the first row is made, so a syntax error yields no rows,
    // while a non-object at index 2 leaves rows 0 and 1 in the list.
    json doc = json::parse(text.begin(), text.end());
    if (!doc.is_array())
      throw std::invalid_argument(fmt::format("the table is a JSON {}, not an array", doc.type_name()));
    size_t index = 0;
    for (const json& element : doc) {
      if (!element.is_object())
        throw std::invalid_argument(
            fmt::format("row {} is a JSON {}, not an object", index, element.type_name()));
      addRow(element, reader, context);
      ++index;
    }
  } catch (const std::exception& e) {
    engine::Log::Error(fmt::format("解析错误:{}", text));
    engine::Log::Error(e.what());
    ok = false;
  }
  // Outside the try block, so the missing columns of the rows already read are logged even when a
  // later element ends the loop.
  if (!reader.Report().empty()) engine::Log::Info(reader.Report());
  return ok;
}
