#pragma once
// The level's counters and furniture groups, found under the manager's scene object, and
// the choice of a counter for each new customer.
#include <map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/config/ConfigEnums.h"
#include "game/framework/MonoSingleton.h"
#include "game/sim/CustomerPointMono.h"

class CustomerPointManager;

// One furniture group: counters that exist once the upgrade row `FurnitureID` is bought.
// Its counters are made when its object first becomes active.
class FurnitureMono : public engine::Component {
 public:
  void Awake() override;
  // Keeps both; when unlocked, activates the object and adds the counters to the manager.
  void Init(bool isUnlock, int id);
  void LockFurnitureMono();

  std::vector<engine::Ref<CustomerPointMono>> pointMonos;
  bool isUnlock = false;
  int FurnitureID = 0;
  engine::ObjectRef FxPos;

 private:
  void AddPointsToManager();
};

class CustomerPointManager : public Ostrel::MonoSingleton<CustomerPointManager> {
 public:
  // Builds the counters from the object's children: the first is reserved, one named
  // "FurnitureManager" holds the furniture groups, every other is a counter.
  void Init();

  // The counter with the shortest queue (earliest on ties); grows a queue by one place
  // only when every counter is full to that depth. Marks nothing. The argument is unused.
  // Transient pointer; null only without counters.
  CustomerPointMono* GetCustomerMono(const engine::Ref<QueueWalker>& customer);
  // The first counter when its front point is free, else null.
  CustomerPointMono* GetCustomerMono();
  CustomerPointMono* GetdeliveryOrderPoint();
  int GetcustomerPointMonoNum() const { return static_cast<int>(customerPointMonos.size()); }
  void AddcustomerPointMono(CustomerPointMono* counter);
  // Unlocks the group of upgrade `ID` (logs "家具ID有误" with the id when none has it).
  void LockFurnitureMono(int ID);

  std::vector<engine::Ref<CustomerPointMono>> customerPointMonos;
  std::map<uint64_t, engine::Ref<FurnitureMono>> furnitureMonos;  // by the group object's handle value
  engine::Vec3 OffSetPoint{0, 0, 1};
  SpecialType specialType = SpecialType::Single;

 private:
  void InitFurniture(engine::GameObject& furnitureManager);
};
