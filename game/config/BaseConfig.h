#pragma once
// Base of every config row. The reader fills the columns that a row class lists in
// its `VisitColumns`; `OnLoad` runs once after every table is read and computes the
// row's derived fields. Rows never change after loading (except caches noted on them).
#include <string_view>

class BaseConfig {
 public:
  BaseConfig() = default;
  BaseConfig(const BaseConfig&) = default;
  BaseConfig& operator=(const BaseConfig&) = default;
  virtual ~BaseConfig() = default;

  // -1 until the table gives one; a row without one takes its 1-based position.
  int Id = -1;

  void SetId(int id) { Id = id; }
  // Derived fields; may throw (the post-load pass reports the row and goes on).
  virtual void OnLoad() {}
  // The row's text in reports: its type name.
  virtual std::string_view ToString() const = 0;
};

// Declares the name a row class reports itself under.
#define DINER_CONFIG_ROW(Type)                         \
  static constexpr std::string_view kTypeName = #Type; \
  std::string_view ToString() const override { return kTypeName; }
