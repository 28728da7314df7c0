#include "game/config/CheckConfig.h"

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/config/ConfigSource.h"

namespace {

const char* LevelName(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Info:
      return "info";
    case engine::LogLevel::Warning:
      return "warning";
    case engine::LogLevel::Error:
      return "error";
  }
  return "info";
}

// A logged line as the check prints it: whole up to kShown bytes, cut after that (a table
// that does not parse is logged with its whole text, which the check need not repeat).
constexpr size_t kShown = 1000;
std::string Shown(const std::string& text) {
  if (text.size() <= kShown) return text;
  size_t cut = kShown;
  // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + " ... (" + std::to_string(text.size() - cut) + " more bytes)";
}

}  // namespace

int RunCheckConfig(const std::filesystem::path& assetsDir, std::ostream& out) {
  engine::LogCapture capture;
  std::string failure;
  try {
    ConfigManager::Init(assetsDir);
  } catch (const ConfigLoadError& e) {
    failure = e.what();
  }
  const size_t errors = capture.Count(engine::LogLevel::Error);
  for (const engine::LogEntry& entry : capture.Entries())
    out << "[" << LevelName(entry.level) << "] " << Shown(entry.text) << '\n';
  for (const ConfigManager::TableReport& r : ConfigManager::TableReports())
    if (r.errorLines > 0)
      out << "config: " << ConfigSource::TablePath(assetsDir, r.name).string() << ": " << r.errorLines
          << " error line" << (r.errorLines == 1 ? "" : "s") << '\n';
  if (!failure.empty()) {
    out << failure << '\n';
    return 1;
  }
  out << "config: " << ConfigManager::TableNames().size() << " tables loaded, " << errors << " error line"
      << (errors == 1 ? "" : "s") << '\n';
  return errors == 0 ? 0 : 1;
}
