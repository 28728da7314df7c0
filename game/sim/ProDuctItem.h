#pragma once
// A product display: the unit a staff member carries or an order point shows, with its
// price tag kept facing the camera.
#include <memory>

#include "engine/scene/Object.h"
#include "game/numbers/BigDecimal.h"
#include "game/shell/GameAsset.h"

class CommodityConfig;
class OrderData;

class ProDuctItem : public engine::Component {
 public:
  void Awake() override;
  void LateUpdate() override;

  void Init(const std::shared_ptr<OrderData>& line, bool isUnperfect, const BigDecimal& reward);
  // Hands the product model and the price tag back to the pool.
  void ReleaseObj();

  engine::ObjectRef productPos;
  engine::ObjectRef pricePos;
  std::shared_ptr<OrderData> orderData;
  const CommodityConfig* config = nullptr;  // owned by ConfigManager
  bool isUnperfect = false;
  BigDecimal reward;
  GameAsset::ObjectHandle productHandle;
  GameAsset::ObjectHandle priceHandle;
};
