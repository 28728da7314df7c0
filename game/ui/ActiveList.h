#pragma once
// Short-lived pop-up rows: each shows for lifeTime seconds, and at most two show at once
// (a third pushes the oldest out early). A row's lifetime runs on the Timer facade, not on
// the list, so it also ends while the list's panel is hidden.
#include <functional>
#include <memory>
#include <vector>

#include "game/framework/SimpleObjectPool.h"
#include "game/ui/BasePage.h"
#include "game/util/Timer.h"

class ActiveList : public BasePage {
 public:
  void ReadFields(const nlohmann::json& fields) override;

  struct Item {
    engine::ObjectRef row;
    Timer::WaitHandle wait;
  };
  engine::ObjectRef template_;  // "template" in the files
  engine::ObjectRef content;
  std::vector<Item> curList;                       // oldest first
  std::shared_ptr<Ostrel::SimpleObjectPool> pool;  // rows cloned from the template
  float lifeTime = 3.0f;

  void AddItem(const std::function<void(engine::GameObject*)>& renderAction);
  // Cancels the lifetimes still running: they would outlive the list on the Timer.
  void OnDestroy() override;

 private:
  void Remove(const engine::ObjectRef& row);
};
