#pragma once
// The restaurant's staff: made from the saved roles, each on the first free staff point of
// its kind, and driven one state-machine step each per frame after the regular updates.
#include <vector>

#include "engine/scene/Object.h"
#include "game/config/ConfigEnums.h"
#include "game/data/PlayerData.h"
#include "game/framework/MonoSingleton.h"

class WaiterMono;

class NPCManager : public Ostrel::MonoSingleton<NPCManager> {
 public:
  ~NPCManager() override;
  void LateUpdate() override;

  // Builds the point lists from the children and creates the staff, and has a change of
  // the worn equipment recompute their speeds (GameData::onWornEquipmentChanged).
  void Init();
  // Creates one staff member; it appears once its model has loaded.
  void CreatPre(const RoleData& role, ModelType modelType);
  // Hires one more, locked.
  void SetMaxCreatNum(ModelType modelType);
  // The first staff member, in creation order, not yet opened; null when none.
  WaiterMono* GetWaitOpenReceptionMono() const;
  void WaiterMonoMoveSpeedChange();
  std::vector<engine::Ref<WaiterMono>> GetReceptionMonos() const { return receptionMonos; }
  // The first point of the type's list without a child; null when all are taken.
  engine::Transform* GetPoint(ModelType modelType) const;

  std::vector<engine::Ref<WaiterMono>> receptionMonos;
  std::vector<engine::ObjectRef> AlmightyPointList;
  std::vector<engine::ObjectRef> RecepPointList;
  std::vector<engine::ObjectRef> ProduceList;

 private:
  int StaffType() const;

  std::vector<engine::Ref<WaiterMono>> stepping_;  // the staff of this frame's step
};
