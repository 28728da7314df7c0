#pragma once
// Production stations and their slots. A station sells one commodity; the player unlocks
// it, levels it up and reaches stars that pay rewards, raise its income and open slots.
// A slot is where one clerk makes one unit at a time; a slot that may open first shows a
// card box that opens on a tap. Every change of unlock, level or open slots is saved.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"
#include "game/config/ConfigEnums.h"
#include "game/numbers/BigDecimal.h"
#include "game/shell/GameAsset.h"

class BuildMono;
class CommodityConfig;
class OrderData;
class ProductionMono;
class StarConfig;
struct BuildData;

// Fits box colliders to renderers under an object, measured with the object at the world
// origin, unrotated and unscaled.
class BoxColliderTools {
 public:
  // Around the renderers tagged "table" (a station's counter).
  static void FitTable(engine::GameObject& go);
  // Around the renderers tagged `tag`, every renderer when it is empty; the box is
  // `fallback` (local bounds) and the answer false when there are none.
  static bool Fit(engine::GameObject& go, std::string_view tag, const engine::Bounds& fallback);
};

// On a card box: the slot it stands for.
class PreOpenObjMono : public engine::Component {
 public:
  // A tap on the card box: a haptic pulse, then its slot opens.
  void OnClick();

  engine::Ref<ProductionMono> productionMono;
};

class ProductionMono : public engine::Component {
 public:
  // `onOpen` runs when the slot opens (the station saves itself).
  void Init(BuildMono& station, std::function<void()> onOpen, bool isOpen);
  void Open();
  // Loads the card box under the station, once.
  void ShowPreOpenObj();

  bool IsOpen() const { return isOpen; }
  bool IsIdle() const { return CurOneOrder == nullptr; }
  void SetOrder(std::shared_ptr<OrderData> line) { CurOneOrder = std::move(line); }
  // The line that was being made; the slot is idle afterwards.
  std::shared_ptr<OrderData> BulidOver();
  // Where a clerk stands to make; transient, null when the slot has none.
  engine::Transform* GetBuildPoint() const {
    return ProductionPoint ? &ProductionPoint->transform() : nullptr;
  }
  void ReshAni(bool isMaking);

  float GetMakeTime(bool isUI, ModelType modelType, bool isimcomplete) const;
  BigDecimal GetCurGoodsPrice(bool isShowUI, bool isPrefect, ModelType modelType) const;
  // Transient; null once the station is gone.
  BuildMono* Station() const { return station.Get(); }
  bool HasPreOpenObj() const { return preOpenObj != nullptr; }
  // The card box once it has loaded; null before or without one. Transient.
  engine::GameObject* PreOpenObject() const {
    return preOpenObj && preOpenObj->IsComplete() ? preOpenObj->Result() : nullptr;
  }

  bool isOpen = false;
  engine::ObjectRef ProductionPoint;
  std::shared_ptr<OrderData> CurOneOrder;

 private:
  engine::Ref<BuildMono> station;
  std::function<void()> onOpen;
  GameAsset::ObjectHandle preOpenObj;
};

class BuildMono : public engine::Component {
 public:
  // `data` null: never saved (a fresh station).
  void Init(const CommodityConfig& config, const BuildData* data, int index);
  // The caller has checked and taken the unlock price.
  void Unlock();
  // Takes the upgrade price, levels up and, on reaching a star, pays its reward.
  // Returns the star just reached, or null.
  const StarConfig* Up();
  bool IsCanUnlock() const;
  bool IsCanUp() const;
  bool IsMaxLevel() const { return lv >= maxLv; }
  bool IsUnLock() const { return isUnlock; }

  float GetMakeTime(bool isUI, ModelType modelType, bool isimcomplete) const;
  BigDecimal GetCurUpPrice() const;
  BigDecimal GetCurGoodsPrice(bool isShowUI, bool isPrefect, ModelType modelType) const;
  // Its first open, idle slot; transient, null when none.
  ProductionMono* GetProductionOrNoMaking() const;
  // Opens every closed slot the stars allow; whether it opened any.
  bool TryOpenAllProduction();
  void CreateUpGoldEffect();
  void UnlockStarReward(const StarConfig& row);
  void Save();
  // Card boxes on closed slots the stars allow.
  void CheckPreOpenProduction();

  engine::ObjectRef root;
  const CommodityConfig* commodityConfig = nullptr;  // owned by ConfigManager
  std::vector<engine::Ref<ProductionMono>> productionMonos;
  bool isUnlock = false;
  int curProductionCount = 1;
  int lv = 1;
  int maxLv = 0;
  int curStar = 0;
  int maxStar = 0;
  const StarConfig* curStarConfig = nullptr;   // owned by ConfigManager
  const StarConfig* nextStarConfig = nullptr;  // owned by ConfigManager
  float starCommodityIncome = 1.0f;
  float MagmakeTime = 1.0f;
  float MagDefaultSellPrice = 1.0f;
  int buildIndex = 0;

 private:
  void ReadStars();
};
