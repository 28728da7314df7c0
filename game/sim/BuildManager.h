#pragma once
// The level's stations, built from the children of the manager's scene object and the
// save file; where a unit can be made; and the routing of taps in the restaurant.
//
// Events raised: OnSelectBuildMono with the station's handle (engine::Ref<BuildMono>),
// InvestorClick.
#include <vector>

#include "engine/core/Math.h"
#include "game/framework/MonoSingleton.h"
#include "game/sim/BuildMono.h"

class OrderData;

class BuildManager : public Ostrel::MonoSingleton<BuildManager> {
 public:
  // The i-th child becomes the station of the level's i-th commodity. Also makes the
  // save's factor changes reach the stations.
  void Init();
  ~BuildManager() override;

  std::vector<engine::Ref<BuildMono>> GetBuildMonos() const { return buildMonos; }
  // The first open, idle slot of a station selling the line's commodity; transient,
  // null when none.
  ProductionMono* FindTargetBuild(const OrderData& line) const;
  ProductionMono* GetBuildMonoUnlockCount(int buildID) const;
  bool GetBuildMonoUnlockCount() const;
  bool IsMeetUpCondition() const;
  BuildMono* GetFirstBuild() const;
  int GetFirstBuildLv() const;
  bool IsUnLock(const CommodityConfig& config) const;
  void ReviseBuildMonoPrice(int buildID, float value);
  void ReviseBuildMonoMakeTime(int buildID, float value);

  // A press of the primary pointer off the user interface is routed through the main
  // camera's ray.
  void Update() override;
  // A tap along `ray` (from the camera through the pointer): opens slots, selects
  // stations, opens the card boxes of slots and of staff, reports investor taps.
  void OnTap(const engine::Ray& ray);

  std::vector<engine::Ref<BuildMono>> buildMonos;
};
