#pragma once
// Red-dot notices: refresh actions under slash keys ("MainPage/btnBuild"), refreshed in
// groups by key prefix ("MainPage" refreshes every key that starts with it).
//
//   auto remove = RedManager::Regist("MainPage/btnBuild", [this] { RefreshBuildDot(); });
//   RedManager::Call("MainPage");
//   remove();
//
// Main thread only. Records registered while a Call runs wait for the next Call; records
// removed while it runs are not called any more.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Ostrel {

class RedManager {
 public:
  struct RedAction {
    std::string key;
    std::function<void()> action;
    bool removed = false;
  };

  // Appends a record; the answer removes exactly that record (once, however often it runs).
  static std::function<void()> Regist(std::string key, std::function<void()> action);
  // Calls, in registration order, every record whose key starts with `prefix` (ordinal,
  // case-sensitive; the empty prefix matches all).
  static void Call(std::string_view prefix);

  // The records in registration order (tests).
  static const std::vector<std::shared_ptr<RedAction>>& redActions();
};

}  // namespace Ostrel
