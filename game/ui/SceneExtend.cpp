/*
 * Grows a row list by cloning: 3 rows and a count of 5 add two clones, a count of 2 adds none;
 * callers activate what they need.
 */
#include "game/ui/SceneExtend.h"

void SceneExtend::TryCreateItems(engine::GameObject& parent, const engine::GameObject& templ,
                                 std::vector<engine::ObjectRef>& list, int count) {
  for (auto& r : list)
    if (engine::GameObject* go = r.Get()) go->SetActive(false);
  while (int(list.size()) < count) {
    engine::GameObject* row = engine::GameObject::Instantiate(templ, &parent);
    row->SetActive(false);
    list.push_back(row->Self());
  }
}
