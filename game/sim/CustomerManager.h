#pragma once
// Keeps the restaurant populated: a ramp of one customer per second up to the saved
// customer count, a replacement for each one leaving, the shortest queue and the menu
// draw that makes the commodity just drawn less likely next time.
// Car levels load and run without cars for now: the drive-through is not built yet.
#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "game/framework/MonoSingleton.h"
#include "game/sim/OrderData.h"
#include "game/util/Timer.h"

class CommodityConfig;
class CustomerMono;

struct RandomData {
  int id = 0;
  float RandValue = 0;
};

class CustomerManager : public Ostrel::MonoSingleton<CustomerManager> {
 public:
  void Init();
  // Spawns one customer; it appears once its model has loaded.
  void CreatPre();
  void SetMaxCount(bool isStorage);
  void DestoryCustomer(CustomerMono* customer);
  engine::Transform* GetEndPos() const { return EndPos ? &EndPos->transform() : nullptr; }

  // A walking customer's order (one line) at the counter with the shortest queue; null
  // without counters.
  std::shared_ptr<OneOrder> GetRandomCommodityConfig(CustomerMono* customer);
  // Null only when the level has no commodity.
  const CommodityConfig* GetRandomCommodity();
  // The anti-repetition update of GetConfigs after `drawnId` was drawn.
  void ReweighAfterDraw(int drawnId);

  std::vector<engine::Ref<CustomerMono>> customerMonos;
  engine::ObjectRef StartPos;
  engine::ObjectRef EndPos;
  int count = 1;
  int MaxOrderNum = 1;
  bool isSpecial = false;
  int forIndex = 0;
  std::vector<RandomData> GetConfigs;
  int LastRandID = 0;

 private:
  void CreatAllPre();
  Timer::WaitHandle ramp;
};
