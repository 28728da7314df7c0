#pragma once
// Programming faults (a broken contract, not bad data) go through Assert. The default
// handler logs the message as an error and aborts; tests install one that throws so a
// fault becomes a test failure they can expect.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Where an Assert was called. SourceLocation needs a compiler builtin that clang 14
// (our fuzzing compiler) lacks with libstdc++ 12; these builtins exist in both compilers.
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
    return SourceLocation(file, line);
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  constexpr SourceLocation(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

using AssertHandler = std::function<void(std::string_view message, const SourceLocation& where)>;

// Thrown by the handler that ScopedAssertThrow installs.
class AssertionFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Calls the handler when `condition` is false. The handler may return (play goes on) or throw.
void Assert(bool condition, std::string_view message,
            const SourceLocation& where = SourceLocation::current());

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
