#include "game/framework/RedManager.h"

#include <algorithm>

#include "engine/core/RunState.h"

namespace Ostrel {

namespace {
std::vector<std::shared_ptr<RedManager::RedAction>>& List() {
  static std::vector<std::shared_ptr<RedManager::RedAction>> list;
  return list;
}
const engine::RunStateReset kForget{"RedManager", [] { List().clear(); }};
}  // namespace

const std::vector<std::shared_ptr<RedManager::RedAction>>& RedManager::redActions() { return List(); }

std::function<void()> RedManager::Regist(std::string key, std::function<void()> action) {
  auto record = std::make_shared<RedAction>(RedAction{std::move(key), std::move(action)});
  List().push_back(record);
  std::weak_ptr<RedAction> weak = record;
  return [weak] {
    auto r = weak.lock();
    if (!r) return;
    r->removed = true;
    // By identity: an equal key and action registered again stays.
    std::erase(List(), r);
  };
}

void RedManager::Call(std::string_view prefix) {
  // A snapshot, so an action that registers or removes records cannot break the walk.
  auto records = List();
  for (const auto& r : records)
    if (!r->removed && std::string_view(r->key).starts_with(prefix) && r->action) r->action();
}

}  // namespace Ostrel
