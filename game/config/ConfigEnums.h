#pragma once
// Enumerations named by the config tables. Cells hold their numbers; a number that
// names no member still converts (it reads as an unnamed value of that number).
#include <cstdint>

// Which customers a restaurant has.
enum class CustomerType : int32_t { Initial = 1, Car = 2 };

// How made units reach the customers (single hand-over point or many).
enum class SpecialType : int32_t { Single = 1, Multiple = 2 };

// Kinds of characters; also the key of per-kind bonuses.
enum class ModelType : int32_t {
  None = 0,
  Customer = 1,
  AllAroundClerk = 2,
  ReceptionClerk = 3,
  ProductionClerk = 4,
  Protagonist = 5,
};

// Equipment slot; the table's `Type` column is this plus one.
enum class EquipmentType : int32_t { HEAD = 0, BODY = 1, HAND = 2 };

enum class EquipmentQuality : int32_t { COMMON = 1, RARE = 2, EPIC = 3, LEGENDARY = 4, ULTIMATE = 5 };

enum class GoodsType : int32_t { Money = 3, Box = 4 };

enum class GoodsPriceType : int32_t { Gold = 2, Diamond = 3, Ads = 4 };

enum class GoodsLayoutType : int32_t { Layout_1X2 = 1, Layout_1X3 = 2 };

enum class GoodsBuyLimitType : int32_t { CD = 1, Times = 2 };

enum class MoneyType : int32_t { Gold = 1, Diamond = 2 };

// The type name a conversion report prints for an enumeration column.
template <class E>
struct EnumTypeName;
template <>
struct EnumTypeName<CustomerType> {
  static constexpr const char* value = "CustomerType";
};
template <>
struct EnumTypeName<SpecialType> {
  static constexpr const char* value = "SpecialType";
};
template <>
struct EnumTypeName<ModelType> {
  static constexpr const char* value = "ModelType";
};
template <>
struct EnumTypeName<GoodsType> {
  static constexpr const char* value = "GoodsType";
};
template <>
struct EnumTypeName<GoodsLayoutType> {
  static constexpr const char* value = "GoodsLayoutType";
};
