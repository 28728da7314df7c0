#pragma once
// The table reader: maps one JSON table (an array of row objects) onto rows of one row
// class, matching each column a row class lists in `VisitColumns` to the JSON key of
// the same name (exact, case-sensitive). Keys that name no column are ignored.
//
// Cell conversions: int from a JSON integer or a string of decimal digits (a fractional
// number rounds to the nearest, halves to even; an empty string or null keeps the
// default); float from a number or a numeric string; string from any value (a number
// gives its text); an enumeration from an integer or a string of digits (any number);
// BigDecimal from a string holding a decimal number or from a JSON integer.
//
// A missing column adds the line "{0}不存在:{1} 配置表:{2}" to a report logged once, as
// information, after the table; a bad cell logs "配置表解析错误:..." and keeps the
// default. Every element becomes a row, also when some of its cells were missing or bad.
// A text that is not a JSON array, or an element that is not an object, logs "解析错误:"
// with the table text and the failure; the rows read before it stay.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/config/ConfigEnums.h"

class BigDecimal;

class ConfigHelper {
 public:
  // Returns false when the table could not be read as an array of row objects.
  template <class T>
  static bool ReadConfig(std::string_view json, std::vector<std::shared_ptr<T>>& list) {
    return Read<T>(json, list, ReportStyle::Standard);
  }
  // The same reader; a conversion failure logs the cell and the column's type as
  // information, then "{0}-{1}解析错误\n" with the failure.
  template <class T>
  static bool ReadConfig2(std::string_view json, std::vector<std::shared_ptr<T>>& list) {
    return Read<T>(json, list, ReportStyle::Detailed);
  }

  enum class ReportStyle { Standard, Detailed };

  // Reads the cells of one element; collects the missing-column report.
  class CellReader {
   public:
    CellReader(std::string_view typeName, ReportStyle style) : typeName_(typeName), style_(style) {}
    void Read(const nlohmann::ordered_json& row, const char* name, int& out);
    void Read(const nlohmann::ordered_json& row, const char* name, float& out);
    void Read(const nlohmann::ordered_json& row, const char* name, std::string& out);
    void Read(const nlohmann::ordered_json& row, const char* name, BigDecimal& out);
    template <class E>
    requires std::is_enum_v<E>
    void Read(const nlohmann::ordered_json& row, const char* name, E& out) {
      int32_t v = static_cast<int32_t>(out);
      if (ReadEnum(row, name, EnumTypeName<E>::value, v)) out = static_cast<E>(v);
    }
    const std::string& Report() const { return report_; }

   private:
    bool ReadEnum(const nlohmann::ordered_json& row, const char* name, const char* typeName, int32_t& out);
    // The cell under `name`, or null after adding the missing-column line.
    const nlohmann::ordered_json* Find(const nlohmann::ordered_json& row, const char* name);
    void ReportFailure(const char* name, const char* typeName, const nlohmann::ordered_json& cell,
                       const std::exception& e);

    std::string_view typeName_;
    ReportStyle style_;
    std::string report_;
  };

 private:
  // Parses `json` and calls `addRow` once per element (which must be an object).
  static bool ReadTable(std::string_view json, std::string_view typeName, ReportStyle style,
                        void (*addRow)(const nlohmann::ordered_json&, CellReader&, void*), void* context);

  template <class T>
  static bool Read(std::string_view json, std::vector<std::shared_ptr<T>>& list, ReportStyle style) {
    list.clear();
    auto addRow = [](const nlohmann::ordered_json& element, CellReader& reader, void* context) {
      auto row = std::make_shared<T>();
      T::VisitColumns([&](const char* name, auto member) { reader.Read(element, name, (*row).*member); });
      static_cast<std::vector<std::shared_ptr<T>>*>(context)->push_back(std::move(row));
    };
    return ReadTable(json, T::kTypeName, style, addRow, &list);
  }
};
