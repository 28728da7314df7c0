#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> err;
  std::shared_ptr<spdlog::logger> file;
  bool stderrOn = true;
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState s = [] {
    LogState st;
    st.err =
        std::make_shared<spdlog::logger>("diner", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    st.err->set_pattern("[%l] %v");
    st.err->set_level(spdlog::level::info);
    return st;
  }();
  return s;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (s.stderrOn) s.err->log(ToSpd(level), "{}", text);
  if (s.file) s.file->log(ToSpd(level), "{}", text);
  for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
}

bool Log::OpenFile(const std::filesystem::path& file) {
  LogState& s = State();
  CloseFile();
  try {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
    s.file = std::make_shared<spdlog::logger>("diner-file", sink);
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.file->flush_on(spdlog::level::warn);
    return true;
  } catch (const spdlog::spdlog_ex& e) {
    s.file.reset();
    Error("cannot open log file {}: {}", file.string(), e.what());
    return false;
  }
}

void Log::CloseFile() {
  LogState& s = State();
  if (s.file) s.file->flush();
  s.file.reset();
}

void Log::SetStderr(bool enabled) { State().stderrOn = enabled; }

void Log::Flush() {
  LogState& s = State();
  s.err->flush();
  if (s.file) s.file->flush();
}

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
  auto& v = State().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(std::string_view part) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.text.find(part) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view part) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.text.find(part) != std::string::npos;
  });
}

size_t LogCapture::Count(LogLevel level) const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

}  // namespace engine
