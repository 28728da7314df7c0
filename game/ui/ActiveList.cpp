/*
 * Shows pooled rows that leave by their own timer or when a newer row needs the space. AddItem
 * builds the pool on first use, makes room, fills a row and starts its timer; Remove is the
 * timer's way back to the pool.
 */
#include "game/ui/ActiveList.h"

#include "engine/core/Log.h"
#include "engine/scenefile/Fields.h"

using engine::GameObject;

void ActiveList::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "ActiveList");
  template_ = f.Node("template");
  content = f.Node("content");
  f.Read("lifeTime", lifeTime);
}

void ActiveList::AddItem(const std::function<void(GameObject*)>& renderAction) {
  if (!pool) {
    engine::ObjectRef templ = template_;
    pool = std::make_shared<Ostrel::SimpleObjectPool>([templ]() -> GameObject* {
      GameObject* t = templ.Get();
      return t ? GameObject::Instantiate(*t, nullptr) : nullptr;
    });
    if (GameObject* t = template_.Get()) t->SetActive(false);
  }
  if (curList.size() > 1) {
    Item oldest = curList.front();
    // Must stop before the row is released: the pool may hand the same row out again, and the old
    // timer would then remove it early.
    Timer::Stop(oldest.wait);
    curList.erase(curList.begin());
    if (GameObject* go = oldest.row.Get()) pool->Release(go);
  }
  GameObject* row = pool->Create(content.Get());
  if (!row) {
    engine::Log::Error("ActiveList {}: no template row", name());
    return;
  }
  if (renderAction) renderAction(row);
  Item item{row->Self(), {}};
  // The weak handle lets a late timer find the list gone and do nothing.
  item.wait = Timer::Wait(lifeTime, [self = engine::Ref<ActiveList>(this), row = item.row] {
    if (ActiveList* list = self.Get()) list->Remove(row);
  });
  curList.push_back(item);
}

void ActiveList::OnDestroy() {
  for (Item& item : curList) Timer::Stop(item.wait);
  curList.clear();
}

void ActiveList::Remove(const engine::ObjectRef& row) {
  std::erase_if(curList, [&](const Item& i) { return i.row == row; });
  if (GameObject* go = row.Get()) pool->Release(go);
}
