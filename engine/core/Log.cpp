#include "engine/core/Log.h"

#include <fcntl.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

namespace engine {
namespace {

const char* LevelText(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

// "2024-03-15 12:00:00.000 [info] " in local time, as the file's lines start.
std::string Stamp(LogLevel level) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&secs, &tm);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} [{}] ", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms, LevelText(level));
}

// The log file: appended through a descriptor that never follows a link, written line by
// line (nothing waits in a buffer when the process dies), and stepped aside as "<name>.1"
// whenever it passes Log::kRotateBytes.
class LogFile {
 public:
  explicit LogFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~LogFile() { Close(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // False, with the reason, when no file could be opened. `movedAside` names what stood in
  // the way (a link, a folder...) and was moved aside.
  bool Open(std::string& why, std::string& movedAside) {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > Log::kRotateBytes)
      StepAside();
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (!IsOwnFile()) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0 && ::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      // Something else has the log's name: it is kept, never written through.
      std::filesystem::path aside = path_;
      aside += ".corrupt-" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count());
      if (::rename(path_.c_str(), aside.c_str()) == 0) movedAside = aside.filename().string();
      fd_ = ::open(path_.c_str(),
                   O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    }
    if (fd_ < 0) {
      why = std::strerror(errno);
      return false;
    }
    size_ = ::fstat(fd_, &st) == 0 ? uint64_t(st.st_size) : 0;
    return true;
  }

  // Writes the line, or counts it when it repeats the line before: a message logged every
  // frame takes one line and a count, not one line a frame.
  void Write(LogLevel level, std::string_view text) {
    const auto now = std::chrono::steady_clock::now();
    if (haveLast_ && level == lastLevel_ && text == lastText_) {
      ++repeats_;
      // A repeat that goes on and on still shows up now and then.
      if (now - countSince_ >= std::chrono::minutes(1)) WriteRepeats();
      return;
    }
    WriteRepeats();
    WriteLine(level, text);
    haveLast_ = true;
    lastLevel_ = level;
    lastText_.assign(text);
    countSince_ = now;
  }

  // Writes the count of repeats not yet written.
  void WriteRepeats() {
    if (repeats_ == 0) return;
    const int64_t n = repeats_;
    repeats_ = 0;
    countSince_ = std::chrono::steady_clock::now();
    WriteLine(lastLevel_, fmt::format("(the line above repeated {} more time{})", n, n == 1 ? "" : "s"));
  }

  void Close() {
    WriteRepeats();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  bool IsOwnFile() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  }

  void WriteLine(LogLevel level, std::string_view text) {
    if (fd_ < 0) return;
    std::string line = Stamp(level);
    line.append(text);
    line += '\n';
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      p += n;
      left -= size_t(n);
      size_ += uint64_t(n);
    }
    if (size_ > Log::kRotateBytes) Rotate();
  }

  void StepAside() {
    std::filesystem::path old = path_;
    old += ".1";
    // Renaming replaces whatever had the old name, a link included, without following it.
    ::rename(path_.c_str(), old.c_str());
  }

  void Rotate() {
    ::close(fd_);
    fd_ = -1;
    StepAside();
    std::string why, aside;
    Open(why, aside);
  }

  std::filesystem::path path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool haveLast_ = false;
  LogLevel lastLevel_ = LogLevel::Info;
  std::string lastText_;
  int64_t repeats_ = 0;
  std::chrono::steady_clock::time_point countSince_{};
};

struct LogState {
  LogState()
      : err(std::make_shared<spdlog::logger>("diner",
                                             std::make_shared<spdlog::sinks::stderr_color_sink_mt>())) {
    err->set_pattern("[%l] %v");
    err->set_level(spdlog::level::info);
  }
  std::shared_ptr<spdlog::logger> err;
  std::unique_ptr<LogFile> file;
  std::mutex fileMutex;
  bool stderrOn = true;
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState s;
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
  {
    std::lock_guard lock(s.fileMutex);
    if (s.file) s.file->Write(level, text);
  }
  for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
}

bool Log::OpenFile(const std::filesystem::path& file) {
  LogState& s = State();
  CloseFile();
  std::string why, movedAside;
  {
    std::lock_guard lock(s.fileMutex);
    auto f = std::make_unique<LogFile>(file);
    if (f->Open(why, movedAside)) s.file = std::move(f);
  }
  if (!movedAside.empty())
    Warning("the log file {} was not a regular file (a link, a folder...): kept as {}, not followed",
            file.string(), movedAside);
  if (!why.empty()) {
    Error("cannot open log file {}: {}", file.string(), why);
    return false;
  }
  return true;
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.fileMutex);
  s.file.reset();
}

void Log::SetStderr(bool enabled) { State().stderrOn = enabled; }

void Log::Flush() {
  LogState& s = State();
  s.err->flush();
  std::lock_guard lock(s.fileMutex);
  if (s.file) s.file->WriteRepeats();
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
