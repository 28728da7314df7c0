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

}  // namespace

int RunCheckConfig(const std::filesystem::path& assetsDir, std::ostream& out) {
  engine::LogCapture capture;
  std::string failure;
  try {
    ConfigManager::Init(assetsDir);
    if (!ConfigManager::UnreadableTables().empty()) {
      const std::string& name = ConfigManager::UnreadableTables().front();
      failure = "config table " + ConfigSource::TablePath(assetsDir, name).string() +
                " is not a JSON array of row objects";
    }
  } catch (const ConfigLoadError& e) {
    failure = e.what();
  }
  size_t errors = capture.Count(engine::LogLevel::Error);
  for (const engine::LogEntry& entry : capture.Entries())
    out << "[" << LevelName(entry.level) << "] " << entry.text << '\n';
  if (!failure.empty()) {
    out << failure << '\n';
    return 1;
  }
  out << "config: " << ConfigManager::TableNames().size() << " tables loaded, " << errors << " error line"
      << (errors == 1 ? "" : "s") << '\n';
  return 0;
}
