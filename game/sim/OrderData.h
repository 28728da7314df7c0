#pragma once
// A customer's (or car's) order and its lines. Orders are shared by the customer, the
// registry and the clerks; a line is shared with the slot making its unit.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Object.h"
#include "game/numbers/BigDecimal.h"

class CustomerPointMono;
class OrderData;

// Listeners of a line's changes, each removable by the id it was added with. A raise calls
// the listeners as they stood when it began.
class LineEvent {
 public:
  using Listener = std::function<void(const OrderData&)>;
  int AddListener(Listener f) {
    listeners_.emplace_back(next_, std::move(f));
    return next_++;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke(const OrderData& line) const {
    const auto copy = listeners_;
    for (const auto& l : copy) l.second(line);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 1;
};

class OrderData : public std::enable_shared_from_this<OrderData> {
 public:
  int OrderID = 0;      // the commodity's Id
  int OrderNum = 1;     // units ordered
  int CurOrderNum = 0;  // units delivered
  int receiveNum = 0;   // units handed to a slot
  int CustomerID = 0;
  engine::Ref<CustomerPointMono> pointmono;
  // Raised with the line whenever a unit is delivered (the order bubbles listen).
  LineEvent OnDataChanged;

  bool IsComplete() const { return CurOrderNum >= OrderNum; }
  int GetCurRemainOrderNum() const { return OrderNum - CurOrderNum; }
  bool IsCanReceive() const { return receiveNum < OrderNum; }
  void OnReceive() { receiveNum += 1; }
  int GetIndex() const { return receiveNum; }

  // One unit delivered: counts it, raises OnDataChanged, credits its gold and shows the
  // price tag at the counter.
  void MakeOverOne(bool isUnperfect, const BigDecimal& reward);
  // Credits `reward` (times AdDouble while the boost runs) and returns it as gold text.
  std::string GetRewardGoldBoost(const BigDecimal& reward);
};

class OneOrder {
 public:
  std::vector<std::shared_ptr<OrderData>> orderDatas;
  engine::Ref<CustomerPointMono> mono;
  int CustomerID = 0;
  bool IsLockOrder = false;

  // Every line complete (true without lines).
  bool IsComplete() const;
};
