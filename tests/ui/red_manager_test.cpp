// Red-dot refreshes by key prefix, and removal of exactly one registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/framework/RedManager.h"

using Ostrel::RedManager;

namespace {

// Removes what a test registered, so the process-wide list starts empty for the next.
struct Registrations {
  // Filled in registration order, and run in the same order when the struct goes out of scope.
  std::vector<std::function<void()>> removes;
  void Add(const std::string& key, std::vector<std::string>& log) {
    // The action keeps its own copy of the key but only a reference to the log. The log therefore
    // has to outlive the registrations, which the test ensures by declaring it first: locals are
    // destroyed in reverse order.
    removes.push_back(RedManager::Regist(key, [&log, key] { log.push_back(key); }));
  }
  ~Registrations() {
    for (auto& r : removes) r();
  }
};

TEST(RedManager, CallRefreshesEveryKeyWithThePrefixInOrder) {
  std::vector<std::string> log;
  Registrations regs;
  regs.Add("MainPage/btnBuild", log);
  regs.Add("EquipPage/Toggle", log);
  regs.Add("MainPage/btnLevelUp", log);
  regs.Add("MainPage/btnEquip", log);

  struct Case {
    const char* prefix;
    std::vector<std::string> called;
  };
  // The key must begin with the prefix, letter for letter. "mainpage" fails on case,
  // "MainPage/btnEquipX" is longer than the key it resembles, and an empty prefix matches all four
  // keys, in registration order.
  const Case cases[] = {
      {"MainPage", {"MainPage/btnBuild", "MainPage/btnLevelUp", "MainPage/btnEquip"}},
      {"MainPage/btnEquip", {"MainPage/btnEquip"}},
      {"mainpage", {}},
      {"EquipPage", {"EquipPage/Toggle"}},
      {"", {"MainPage/btnBuild", "EquipPage/Toggle", "MainPage/btnLevelUp", "MainPage/btnEquip"}},
      {"MainPage/btnEquipX", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    log.clear();
    RedManager::Call(c.prefix);
    EXPECT_EQ(log, c.called);
  }
}

TEST(RedManager, RemovalTakesOutExactlyItsOwnRecordOnce) {
  std::vector<std::string> log;
  int count = 0;
  auto action = [&count] { ++count; };
  auto first = RedManager::Regist("MainPage/btnBuild", action);
  auto second = RedManager::Regist("MainPage/btnBuild", action);
  RedManager::Call("MainPage");
  EXPECT_EQ(count, 2) << "a page registered twice is refreshed twice";
  first();
  first();  // again: the other equal record stays
  RedManager::Call("MainPage");
  EXPECT_EQ(count, 3);
  second();
  RedManager::Call("MainPage");
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(RedManager::redActions().empty());
}

TEST(RedManager, AnActionMayRemoveRecordsWhileACallRuns) {
  int later = 0;
  std::function<void()> removeLater;
  // Captures removeLater by reference because it is still empty here; the next line fills it
  // before Call can run this action.
  auto removeSelf = RedManager::Regist("Page/a", [&] { removeLater(); });
  removeLater = RedManager::Regist("Page/b", [&] { ++later; });
  // Page/a was registered first, so it runs first and drops Page/b from the list that Call is
  // still working through.
  RedManager::Call("Page");
  EXPECT_EQ(later, 0) << "removed during the call, so not called";
  removeSelf();
  EXPECT_TRUE(RedManager::redActions().empty());
}

}  // namespace
