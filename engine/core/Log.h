#pragma once
// The engine's log: info, warning and error lines to stderr and to a file in the
// data folder. Tests read what was logged through LogCapture.
//
// The file is never written through a link (one in its place is moved aside), steps
// aside as "<name>.1" whenever it passes kRotateBytes, at start-up as while running, and
// writes a line repeated back to back once, then a count of the repeats.
#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view text);

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  template <class... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  static constexpr uint64_t kRotateBytes = uint64_t{1} << 20;

  // Adds a file sink (appending); the previous file sink, if any, is closed.
  static bool OpenFile(const std::filesystem::path& file);
  static void CloseFile();
  // Stderr output can be silenced (benchmarks, fuzzers); captures still see every line.
  static void SetStderr(bool enabled);
  // Also writes the count of a line still repeating.
  static void Flush();
};

// Records every line logged while it lives. Captures nest; each sees all lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // True when some line at `level` (or any level when omitted) contains `part`.
  bool Contains(std::string_view part) const;
  bool Contains(LogLevel level, std::string_view part) const;
  size_t Count(LogLevel level) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
