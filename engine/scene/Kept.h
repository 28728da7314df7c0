#pragma once
// Answers about an object that are asked for every frame, kept from call to call. A lookup
// over an object's components or its parent chain changes only with the hierarchy
// (HierarchyVersion: a parent, child or component added or gone), and a component going
// changes the version before its memory goes, so a kept pointer is sound while the object
// and the version are the same.
#include <cstdint>

#include "engine/scene/Object.h"

namespace engine {

template <class T>
class KeptWhileHierarchy {
 public:
  bool Holds(const GameObject& go) const {
    return known_ && object_ == go.handleId() && hierarchy_ == HierarchyVersion();
  }
  T* answer() const { return answer_; }
  T* Keep(const GameObject& go, T* answer) {
    known_ = true;
    object_ = go.handleId();
    hierarchy_ = HierarchyVersion();
    answer_ = answer;
    return answer;
  }

 private:
  bool known_ = false;
  HandleId object_;
  uint64_t hierarchy_ = 0;
  T* answer_ = nullptr;  // none is an answer too
};

// go.GetComponent<T>(), kept.
template <class T>
class KeptComponent {
 public:
  T* Of(const GameObject& go) {
    return kept_.Holds(go) ? kept_.answer() : kept_.Keep(go, go.GetComponent<T>());
  }

 private:
  KeptWhileHierarchy<T> kept_;
};

}  // namespace engine
