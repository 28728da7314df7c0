#pragma once
// Programming faults (a broken contract, not bad data) go through Assert. The default
// handler logs the message as an error and aborts; tests install one that throws so a
// fault becomes a test failure they can expect.
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

using AssertHandler = std::function<void(std::string_view message, const std::source_location& where)>;

// Thrown by the handler that ScopedAssertThrow installs.
class AssertionFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Calls the handler when `condition` is false. The handler may return (play goes on) or throw.
void Assert(bool condition, std::string_view message,
            const std::source_location& where = std::source_location::current());

// Installs a handler; returns the previous one. An empty handler restores the default.
AssertHandler SetAssertHandler(AssertHandler handler);

// For tests: while it lives, a failed Assert throws AssertionFailure with the message.
class ScopedAssertThrow {
 public:
  ScopedAssertThrow();
  ~ScopedAssertThrow();
  ScopedAssertThrow(const ScopedAssertThrow&) = delete;
  ScopedAssertThrow& operator=(const ScopedAssertThrow&) = delete;

 private:
  AssertHandler previous_;
};

}  // namespace engine
