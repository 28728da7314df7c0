#pragma once
// A component of an object asked for every frame, kept from call to call. GetComponent's
// answer depends only on the object's list of components, and a component added or going
// changes engine::HierarchyVersion (before its memory goes), so the kept pointer stands
// while the object and the version are the same.
#include <cstdint>

#include "engine/scene/Object.h"

template <class T>
class KeptComponent {
 public:
  T* Of(const engine::GameObject& go) {
    if (known_ && object_ == go.handleId() && hierarchy_ == engine::HierarchyVersion()) return component_;
    component_ = go.GetComponent<T>();
    known_ = true;
    object_ = go.handleId();
    hierarchy_ = engine::HierarchyVersion();
    return component_;
  }

 private:
  bool known_ = false;
  engine::HandleId object_;
  uint64_t hierarchy_ = 0;
  T* component_ = nullptr;
};
