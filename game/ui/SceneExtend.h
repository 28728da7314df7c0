#pragma once
// Row making shared by the list widgets.
#include <vector>

#include "engine/scene/Object.h"

class SceneExtend {
 public:
  // Hides every row of `list`, then adds clones of `templ` under `parent` (hidden) until
  // the list holds at least `count` rows. Rows are kept, never removed.
  static void TryCreateItems(engine::GameObject& parent, const engine::GameObject& templ,
                             std::vector<engine::ObjectRef>& list, int count);
  // The same for rows reached through a component of theirs (a Toggle for tabs).
  template <class T>
  static void TryCreateItems(engine::GameObject& parent, const T& templ, std::vector<engine::Ref<T>>& list,
                             int count) {
    for (auto& r : list)
      if (T* t = r.Get()) t->gameObject().SetActive(false);
    while (int(list.size()) < count) {
      engine::GameObject* row = engine::GameObject::Instantiate(templ.gameObject(), &parent);
      row->SetActive(false);
      list.push_back(engine::Ref<T>(row->template GetComponent<T>()));
    }
  }
  // The node's component of type T, added when it has none.
  template <class T>
  static T* TryAddComponent(engine::GameObject& go) {
    if (T* t = go.GetComponent<T>()) return t;
    return go.AddComponent<T>();
  }
};
