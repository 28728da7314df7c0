#pragma once
// The bonus kinds. Each number is also the id of its row in the effect table, which
// gives the kind's scope (whole game, per station, per character kind) and whether
// values add or multiply.
#include <cstdint>

enum class AttributeType : int32_t {
  ProGetTipValue = 1,
  AllAdvRevenueMag = 2,
  InvestorGetDiam = 3,
  OfflineTimeMag = 4,
  CustomerOrderTimeMag = 5,
  AdvertisingTimeMag = 6,
  GetTipMag = 7,
  OfflineProMag = 8,
  CustomerMoveSppedMag = 9,
  InvestorGetProMag = 10,
  InitialGoldCoin = 11,
  AllPriceMag = 12,
  LeadMoveSpeed = 13,
  AllMoveSpeedMag = 14,
  LeadPerfectProduct = 15,
  AllStaffPerfectProduct = 16,
  LeadTakeTimeMag = 17,
  AllStaffTimeMag = 18,
  LeadMakingCompleteMag = 19,
  AllStaffMakingCompleteMag = 20,
  AddCustomer = 21,
  AddAlmighty = 22,
  ShortMakeTime = 23,
  ProPrice = 24,
  AllProPrice = 25,
  AlmighMove = 26,
  AllAlmighMove = 27,
  Addfurniture = 28,
  AddReceNum = 29,
  AddProducerNum = 30,
};

// Every value above, lowest first.
inline constexpr int32_t kAttributeTypeFirst = 1;
inline constexpr int32_t kAttributeTypeLast = 30;
