/*
 * Routes a failed condition to the installed handler, or to one that logs, flushes and aborts when
 * none is set. The handler is a single process-wide slot, without locking.
 */
#include "engine/core/Assert.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace {

AssertHandler& Handler() {
  static AssertHandler handler;
  return handler;
}

void DefaultHandler(std::string_view message, const SourceLocation& where) {
  Log::Error("Assert failed: {} ({}:{})", message, where.file_name(), where.line());
  Log::Flush();
  std::abort();
}

}  // namespace

void Assert(bool condition, std::string_view message, const SourceLocation& where) {
  if (condition) return;
  if (auto& h = Handler()) {
    h(message, where);
  } else {
    DefaultHandler(message, where);
  }
}

// Handing back the old handler lets ScopedAssertThrow restore it, so nested scopes must end in
// reverse order of creation.
AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

ScopedAssertThrow::ScopedAssertThrow()
    : previous_(SetAssertHandler([](std::string_view message, const SourceLocation&) {
        throw AssertionFailure(std::string(message));
      })) {}

ScopedAssertThrow::~ScopedAssertThrow() { SetAssertHandler(std::move(previous_)); }

}  // namespace engine
