#pragma once
// A tiny unkeyed pool of scene objects, used by list widgets for their rows.
#include <functional>
#include <vector>

#include "engine/scene/Object.h"

namespace Ostrel {

// A tiny unkeyed pool for list rows: free objects are reused before new ones are made.
class SimpleObjectPool {
 public:
  explicit SimpleObjectPool(std::function<engine::GameObject*()> factory)
      : instanceFunc(std::move(factory)) {}
  // A free or new object: under `parent` (world position kept), last among its siblings,
  // active.
  engine::GameObject* Create(engine::GameObject* parent);
  // Deactivates it and makes it free for reuse; an object already free is left as it is.
  void Release(engine::GameObject* go);
  int FreeCount() const { return static_cast<int>(pool.size()); }

  std::function<engine::GameObject*()> instanceFunc;
  std::vector<engine::ObjectRef> pool;
};

}  // namespace Ostrel
