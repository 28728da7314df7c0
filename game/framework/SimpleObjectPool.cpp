/*
 * Create takes references off the front of `pool` and Release appends them, so the object free the
 * longest is reused first.
 */
#include "game/framework/SimpleObjectPool.h"

#include <algorithm>

namespace Ostrel {

engine::GameObject* SimpleObjectPool::Create(engine::GameObject* parent) {
  engine::GameObject* go = nullptr;
  // Rows destroyed behind the pool's back are dropped, not handed out.
  while (!pool.empty() && !go) {
    go = pool.front().Get();
    pool.erase(pool.begin());
  }
  if (!go) go = instanceFunc ? instanceFunc() : nullptr;
  if (!go) return nullptr;
  go->transform().SetParent(parent ? &parent->transform() : nullptr, true);
  go->transform().SetAsLastSibling();
  go->SetActive(true);
  return go;
}

void SimpleObjectPool::Release(engine::GameObject* go) {
  if (!go) return;
  const engine::ObjectRef ref = go;
  // A second entry for the same object would let two Create calls hand it to two owners.
  if (std::find(pool.begin(), pool.end(), ref) != pool.end()) return;
  pool.push_back(ref);
  go->SetActive(false);
}

}  // namespace Ostrel
