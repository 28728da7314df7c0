#pragma once
// Markers over the restaurant's stations, drawn in the world so they follow the camera:
// an unlock marker over locked stations (its child "up" shows when the station can be
// unlocked now; a tap raises OnClickUnlockTip with the station) and a level-up marker over
// every station that can be levelled up now.
//
// One instance, made from PrefabKey by Create and kept across level changes. Refreshes on
// OnGoldOrDiamondChange and RefreshBuildTip; OnChangeLevel empties both lists until the
// next refresh. Raises OnClickUnlockTip (engine::Ref<BuildMono>).
#include <optional>
#include <vector>

#include "engine/scene/Kept.h"
#include "engine/scene/Object.h"
#include "game/framework/EventSystem.h"
#include "game/framework/MonoSingleton.h"

class ItemList;

class TipManager : public Ostrel::MonoSingleton<TipManager> {
 public:
  static constexpr const char* PrefabKey = "Assets/GameAssets/Prefab/ui/TipManager.prefab";

  engine::ObjectRef upList;      // an ItemList of level-up markers
  engine::ObjectRef unlockList;  // an ItemList of unlock markers (each with a ColliderMono)

  // Registers TipManager and ColliderMono for the prefab reader.
  static void Register();
  // The instance, made from PrefabKey when there is none (kept across scene changes).
  // Null, logged, when the prefab cannot be built.
  static TipManager* Create();

  void ReadFields(const nlohmann::json& fields) override;
  // Empties both lists and subscribes to the events, once (Create does it at once).
  void Start() override;
  void OnDestroy() override;
  // The level-up arrows bob so the eye finds them.
  void Update() override;

  void Refresh();
  void Clear();

 private:
  ItemList* List(engine::ObjectRef node) const;
  void Init();
  std::vector<Ostrel::RemoveAction> removes_;
  std::optional<float> bobBase_;             // the arrow's height in the template
  engine::KeptComponent<ItemList> bobbing_;  // upList's list, asked each frame
};
