#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"

using Ostrel::EventHandler;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;
using Ostrel::RemoveAction;

namespace {
// The bus is never reset, so each test takes codes of its own.
int FreshCode() {
  static int next = 100000;
  return next++;
}

struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void OnNone() { log->push_back(name); }
  void OnOther() { log->push_back(name + "-other"); }
  void OnBool(bool b) { log->push_back(name + (b ? ":T" : ":F")); }
  void OnTwo(bool b, const std::string& s) { log->push_back(name + (b ? ":T:" : ":F:") + s); }
  void OnThree(int a, float b, std::string c) {
    log->push_back(name + std::to_string(a) + std::to_string(int(b)) + c);
  }
  void OnConst() const { log->push_back(name + "-const"); }
};
}  // namespace

TEST(EventSystem, CallsInRegistrationOrderWithDuplicates) {
  const int code = FreshCode();
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  EventSystem::RegistEvent(code, &a, &Listener::OnNone);
  EventSystem::RegistEvent(code, &b, &Listener::OnNone);
  EventSystem::RegistEvent(code, &a, &Listener::OnNone);
  EventSystem::CallEvent(code);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

  // One removal with a fresh, equal handler takes off the last occurrence only.
  log.clear();
  EventSystem::RemoveEvent(code, &a, &Listener::OnNone);
  EventSystem::CallEvent(code);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

  // Const members register and remove the same way.
  EventSystem::RegistEvent(code, &b, &Listener::OnConst);
  EventSystem::RemoveEvent(code, &b, &Listener::OnConst);

  // Same owner, other member, or other owner, same member: not equal, nothing removed.
  log.clear();
  EventSystem::RemoveEvent(code, &a, &Listener::OnOther);
  Listener c{&log, "c"};
  EventSystem::RemoveEvent(code, &c, &Listener::OnNone);
  EventSystem::CallEvent(code);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST(EventSystem, ArgumentListsAreSeparateTables) {
  // Code 17 is both the unused no-argument code and the (bool) code.
  std::vector<std::string> log;
  Listener top{&log, "top"};
  RemoveAction remove = EventSystem::RegistEvent(GameEventCode::SetTopPageActive, &top, &Listener::OnBool);
  EventSystem::CallEvent(GameEventCode::OnDesOrderMents);
  EXPECT_TRUE(log.empty());
  EventSystem::CallEvent<bool>(GameEventCode::SetTopPageActive, false);
  EXPECT_EQ(log, (std::vector<std::string>{"top:F"}));
  remove();

  const int code = FreshCode();
  log.clear();
  EventSystem::RegistEvent(code, &top, &Listener::OnTwo);
  EventSystem::RegistEvent(code, &top, &Listener::OnThree);
  EventSystem::CallEvent<bool, std::string>(code, true, "x");
  EventSystem::CallEvent<int, float, std::string>(code, 4, 2.5f, "y");
  EXPECT_EQ(log, (std::vector<std::string>{"top:T:x", "top42y"}));
}

TEST(EventSystem, MissingCodesAndTheTwoRemovals) {
  engine::LogCapture cap;
  const int code = FreshCode();
  std::vector<std::string> log;
  Listener a{&log, "a"};

  // Never registered: the typed table logs, the no-argument table stays silent.
  EventSystem::CallEvent(code);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0u);
  EventSystem::CallEvent<bool>(code, true);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "找不到事件:" + std::to_string(code)));

  // RemoveEvent drops the emptied entry, so the error comes back.
  cap.Clear();
  EventSystem::RegistEvent(code, &a, &Listener::OnBool);
  EventSystem::RemoveEvent(code, &a, &Listener::OnBool);
  EventSystem::CallEvent<bool>(code, true);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1u);

  // A RemoveAction keeps the emptied entry: silent.
  cap.Clear();
  RemoveAction remove = EventSystem::RegistEvent(code, &a, &Listener::OnBool);
  remove();
  EventSystem::CallEvent<bool>(code, true);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0u);
  EXPECT_TRUE(log.empty());

  // Removal of a code without an entry is harmless.
  EventSystem::RemoveEvent(FreshCode(), &a, &Listener::OnBool);
}

TEST(EventSystem, ChangesDuringARaiseApplyToTheNextRaise) {
  const int code = FreshCode();
  std::vector<std::string> log;
  Listener b{&log, "b"}, late{&log, "late"};
  RemoveAction removeSelf;
  // First handler removes itself and the next one, and adds a newcomer.
  auto first = EventHandler<>::Tagged(&log, 1, [&] {
    log.push_back("first");
    removeSelf();
    EventSystem::RemoveEvent(code, &b, &Listener::OnNone);
    EventSystem::RegistEvent(code, &late, &Listener::OnNone);
  });
  removeSelf = EventSystem::RegistEvent(code, first);
  EventSystem::RegistEvent(code, &b, &Listener::OnNone);

  EventSystem::CallEvent(code);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "b"}));
  log.clear();
  EventSystem::CallEvent(code);
  EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST(EventSystem, AFailingHandlerStopsTheRaise) {
  const int code = FreshCode();
  std::vector<std::string> log;
  EventSystem::RegistEvent(
      code, EventHandler<int>::Tagged(&log, 7, [](const int&) { throw std::runtime_error("boom"); }));
  EventSystem::RegistEvent(code,
                           EventHandler<int>::Tagged(&log, 8, [&](const int&) { log.push_back("after"); }));
  EXPECT_THROW(EventSystem::CallEvent<int>(code, 1), std::runtime_error);
  EXPECT_TRUE(log.empty());
}
