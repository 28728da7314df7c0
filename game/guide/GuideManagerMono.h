#pragma once
// The tutorial behind the GuideManager facade: a persistent canvas over the screens with
// the shared arrow and two full-screen masks with one button each, the guides' conditions,
// and the one guide showing. Screens and the restaurant ask for a guide by name
// (GuideManager::OpenGuide<Guide01>()); it opens only when its condition holds and no
// other guide shows, and a request made while another shows is dropped, not queued.
//
// Made from PrefabKey on first use and kept across level changes; Install, at start-up,
// makes the facade forward here (and the spotlight, MyGuideMask, to its child).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Object.h"
#include "game/framework/MonoSingleton.h"

class BaseGuide;
class MyGuideMask;
class WaiterMono;

class GuideManagerMono : public Ostrel::MonoSingleton<GuideManagerMono> {
 public:
  static constexpr const char* PrefabKey = "Assets/GameAssets/UI/GuideCanvas.prefab";
  static constexpr const char* ArrowPoolKey = "_Custom_Guide_Arrow";

  // Layout (the prefab's references).
  engine::ObjectRef upMask;      // full-screen mask with one button ("btn"), for Guide1
  engine::ObjectRef arrow;       // the shared pointing arrow
  engine::ObjectRef canvas;      // the guide canvas
  engine::ObjectRef equip_mask;  // full-screen mask with one button ("btn"), for Guide81
  engine::ObjectRef guideMask;   // the spotlight (MyGuideMask)

  std::unique_ptr<BaseGuide> curGuide;
  // Guide name -> may it open now. A guide without an entry may always open.
  std::map<std::string, std::function<bool()>, std::less<>> guide2Conditions;
  // The closed staff member Guide3 points at, found by its condition.
  engine::Ref<WaiterMono> receptionMono;

  // Registers the tutorial's components and makes the facade forward here.
  static void Install();
  // The instance, made from PrefabKey when there is none; null (logged) when it cannot be
  // built.
  static GuideManagerMono* Get();

  void ReadFields(const nlohmann::json& fields) override;
  // Hides the masks and the arrow; registers the conditions.
  void Awake() override;
  void Update() override;

  // Opens guide `name` when its condition holds and none shows; whether it opened.
  bool OpenGuide(std::string_view name);
  void CloseCurGuide();
  // Shows upMask and answers it.
  engine::GameObject* OpenMask();
  void CloseMask();
  engine::GameObject* GetArrow() const { return arrow.Get(); }
  engine::GameObject* InstanceArrow();
  MyGuideMask* Spotlight() const;
  // The guide canvas in its units.
  engine::Vec2 CanvasSize() const;

  // Guide names the manager can make, in the order of the tutorial's table.
  static const std::vector<std::string>& GuideNames();

 private:
  void RegisterConditions();
};
