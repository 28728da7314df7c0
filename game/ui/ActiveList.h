#pragma once
// Short-lived pop-up rows: each shows for lifeTime seconds, and at most two show at once
// (a third pushes the oldest out early).
#include <functional>
#include <memory>
#include <vector>

#include "engine/loop/Sequence.h"
#include "game/framework/SimpleObjectPool.h"
#include "game/ui/BasePage.h"

class ActiveList : public BasePage {
 public:
  void ReadFields(const nlohmann::json& fields) override;

  struct Item {
    engine::ObjectRef row;
    engine::SequenceHandle wait;
  };
  engine::ObjectRef template_;  // "template" in the files
  engine::ObjectRef content;
  std::vector<Item> curList;                       // oldest first
  std::shared_ptr<Ostrel::SimpleObjectPool> pool;  // rows cloned from the template
  float lifeTime = 3.0f;

  void AddItem(const std::function<void(engine::GameObject*)>& renderAction);

 private:
  static engine::Sequence Expire(engine::Ref<ActiveList> self, engine::ObjectRef row, float seconds);
  void Remove(const engine::ObjectRef& row);
};
