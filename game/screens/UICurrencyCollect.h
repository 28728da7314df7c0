#pragma once
// The fly-in of coin or diamond icons: copies of a hidden template icon scatter out of its
// place, pause, then fly in a straight line to a target. Positions are canvas units in
// the space of this component's node. One fly-in at a time; a request during one is
// dropped.
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/Sequence.h"
#include "engine/scene/Object.h"

class UICurrencyCollect : public engine::Component {
 public:
  int maxIcon = 10, minIcon = 4;
  int maxCurrency = 10;      // the amount that maps to maxIcon icons
  float range = 120.0f;      // scatter radius
  float timeToBoom = 0.35f;  // scatter length, seconds
  static inline float timeToStop = 0.0f;
  float timeToCollect = 0.6f;
  engine::ObjectRef iconTemplate;  // child "icon" unless the file names one

  void ReadFields(const nlohmann::json& fields) override;
  void Start() override;

  bool isPlaying() const { return ani.IsRunning(); }
  engine::Vec2 startPos() const { return _startPos; }
  void SetStartPos(engine::Vec2 p) { _startPos = p; }
  // Icons for `count`: floor(count / maxCurrency * maxIcon) within [minIcon, maxIcon].
  int IconCount(int count) const;
  void BoombToCollectCurrency(int count, engine::Vec2 to, int priceType);
  void StopAni();
  // Transient: the icons of the running fly-in.
  std::vector<engine::GameObject*> Icons() const;

  static void Register();

 private:
  engine::Sequence Fly(int n, engine::Vec2 to, int priceType);
  void Clear();
  engine::SequenceHandle ani;
  engine::ObjectRef parentOfCurrency;
  engine::Vec2 _startPos{};
  std::vector<engine::ObjectRef> currencyObj;
};
