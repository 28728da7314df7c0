#pragma once
// The current restaurant's controller: its level row and menu, loading its scene, warming
// the pool with its product models, and starting the level's managers in their order.
// Lives on a persistent object; the shell runs Init at start-up, or Load and then Init2 on
// a change of level.
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Sequence.h"
#include "game/framework/EventSystem.h"
#include "game/framework/MonoSingleton.h"
#include "game/shell/GameAsset.h"

class CommodityConfig;
class LevelConfig;

// The world overlay of a level (staff timers, order bubbles), made fresh at each start and
// destroyed, with every piece on it, at a level change.
class DynCanvas : public Ostrel::MonoSingleton<DynCanvas> {
 public:
  static constexpr const char* kOverlayKey = "Assets/GameAssets/UI/ReckonTimePage.prefab";
  // The registered component that runs the overlay (the screens' ReckonTimePage).
  static constexpr const char* kPageType = "ReckonTimePage";
  void Awake() override;
  void OnDestroy() override;
  // Instantiates the overlay as a child and attaches its page when the build has one.
  void Init();
  // Transient; null until it has loaded or after a level change.
  engine::GameObject* Overlay() const { return overlay.Get(); }

 private:
  static bool HasPage(const engine::GameObject& go);
  engine::ObjectRef overlay;
  Ostrel::RemoveAction removeChangeLevel;
};

class LevelManager : public Ostrel::MonoSingleton<LevelManager> {
 public:
  // Installs the opening-gold rule (bonuses included) into the save.
  void Awake() override;
  void OnDestroy() override;

  // The whole level start, over several frames. Done when the managers have started.
  engine::SequenceHandle Init();
  // The first half (scene, pool, stations), used on a change of level.
  engine::SequenceHandle Load();
  // The second half, once the new-level screen has been closed.
  void Init2();
  engine::Sequence PreloadResources();
  engine::Sequence CreatPreload();
  // The commodities of the unlocked stations, in station order, in one list reused by
  // every call (use it before calling again); null when no station is unlocked.
  const std::vector<const CommodityConfig*>* RandomCommodityConfig();
  // Keeps the template of `key` parsed while the level runs: products and customers come
  // and go all the time, and after a quiet spell the idle release would have them read
  // from disk and parsed again.
  static void KeepPrefab(const std::string& key);

  const LevelConfig* levelConfig = nullptr;              // owned by ConfigManager
  std::vector<const CommodityConfig*> commodityConfigs;  // owned by ConfigManager
  std::vector<const CommodityConfig*> UnlockCount;

 private:
  engine::Sequence LoadSteps(bool whole);
  // The managers after the stations. At start-up (Init) the haptics switch is copied and
  // the counters come before the order points; on a level change (Init2) the order points
  // come first.
  void StartManagers(bool atStartUp);

  std::vector<std::string> keptPrefabs_;  // KeepPrefab's keys, forgotten with the level
};
