#pragma once
// The completion object of a keyed load: made with a completion function that the maker
// passes to the load as its callback. Waiters queued with Wait run in order when it
// completes; a sequence can co_await it (it is Waitable) until IsComplete.
//
// Release hands the result back (AssetManager::Release for a scene object: to the pool or
// destroyed) and clears it; released before completion, the waiters still get the result
// when it arrives and it is handed back right after. Hold it through a shared_ptr: the
// completion function keeps it alive until the load calls back.
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/scene/Object.h"

namespace Ostrel {

namespace detail {
void ReleaseObject(engine::GameObject* go);
}

template <class T>
class LoadHandle : public std::enable_shared_from_this<LoadHandle<T>> {
 public:
  // Scene objects are kept as weak handles: a result destroyed meanwhile reads as none.
  static constexpr bool kIsObject = std::is_same_v<T, engine::GameObject*>;
  using Stored = std::conditional_t<kIsObject, engine::ObjectRef, T>;

  // One allocation for the handle and its count (made through a type only this can name).
  static std::shared_ptr<LoadHandle> Make() {
    struct Made final : LoadHandle {};
    return std::make_shared<Made>();
  }
  // Shared, never copied: a copy would not see the completion.
  LoadHandle(const LoadHandle&) = delete;
  LoadHandle& operator=(const LoadHandle&) = delete;

  // The function to give the load as its callback.
  std::function<void(T)> Completion() {
    auto self = this->shared_from_this();
    return [self](T o) { self->Complete(std::move(o)); };
  }
  // What Completion's function does, for a maker that holds the handle in its own callback.
  void Complete(T o) {
    stored_ = Stored(o);
    isComplete_ = true;
    auto waiters = std::move(callback_);
    callback_.clear();
    for (auto& w : waiters) w(o);
    if (isRelease) ReleaseResult();
  }

  // Runs `callback` with the result at once when there is one; else queues it.
  void Wait(std::function<void(T)> callback) {
    if (HasResult())
      callback(Result());
    else
      callback_.push_back(std::move(callback));
  }

  // The first call marks it released and hands the result back; later calls do nothing.
  void Release() {
    if (isRelease) return;
    isRelease = true;
    ReleaseResult();
  }

  T Result() const {
    if constexpr (kIsObject)
      return stored_.Get();
    else
      return stored_;
  }
  bool IsComplete() const { return isComplete_; }
  bool isRelease = false;

 protected:
  LoadHandle() = default;

 private:
  bool HasResult() const {
    if constexpr (kIsObject)
      return bool(stored_);
    else if constexpr (requires { stored_.IsValid(); })
      return stored_.IsValid();
    else
      return static_cast<bool>(stored_);
  }
  void ReleaseResult() {
    if (!HasResult()) return;
    if constexpr (kIsObject) detail::ReleaseObject(stored_.Get());
    stored_ = Stored{};
  }

  Stored stored_{};
  bool isComplete_ = false;
  std::vector<std::function<void(T)>> callback_;
};

// A completion without a result: only IsComplete.
template <>
class LoadHandle<void> : public std::enable_shared_from_this<LoadHandle<void>> {
 public:
  static std::shared_ptr<LoadHandle> Make() { return std::shared_ptr<LoadHandle>(new LoadHandle()); }
  LoadHandle(const LoadHandle&) = delete;
  LoadHandle& operator=(const LoadHandle&) = delete;
  std::function<void()> Completion() {
    auto self = shared_from_this();
    return [self] { self->isComplete_ = true; };
  }
  bool IsComplete() const { return isComplete_; }

 private:
  LoadHandle() = default;
  bool isComplete_ = false;
};

// What a sequence awaits for a handle: `co_await Ostrel::Until(handle);` resumes once it
// is complete (at once for none).
template <class H>
struct HandleWait {
  std::shared_ptr<H> handle;
  bool IsComplete() const { return !handle || handle->IsComplete(); }
};

template <class T>
HandleWait<LoadHandle<T>> Until(std::shared_ptr<LoadHandle<T>> handle) {
  return {std::move(handle)};
}

}  // namespace Ostrel
