#pragma once
// Base of scene components that exist once (the level's managers). I() answers the most
// recently made instance, or null once that instance has been destroyed: callers test for
// it. Nothing makes an instance on demand or keeps one across scene changes, and a second
// instance silently takes over.
//
//   class BuildManager : public Ostrel::MonoSingleton<BuildManager> { ... };
//   if (auto* bm = BuildManager::I()) bm->...;   // transient: do not keep the pointer
#include "engine/scene/Object.h"

namespace Ostrel {

template <class T>
class MonoSingleton : public engine::Component {
 public:
  static T* I() {
    // A component gets its handle when it is attached, after it was constructed, so the
    // newest instance is turned into a handle on the first read after that.
    if (newest_ != nullptr && newest_->handleId()) {
      instance_ = engine::Ref<T>(static_cast<T*>(newest_));
      newest_ = nullptr;
    }
    return instance_.Get();
  }

 protected:
  MonoSingleton() { newest_ = this; }
  MonoSingleton(const MonoSingleton& o) : engine::Component(o) { newest_ = this; }
  ~MonoSingleton() override {
    if (newest_ == this) newest_ = nullptr;
  }

 private:
  static inline MonoSingleton* newest_ = nullptr;
  static inline engine::Ref<T> instance_;
};

}  // namespace Ostrel
