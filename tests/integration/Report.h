#pragma once
// The --report object among everything diner printed.
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

// The last line that parses as a JSON object; null when there is none.
inline nlohmann::json LastReport(const std::string& out) {
  nlohmann::json found;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    if (!line.empty() && line.front() == '{') {
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object()) found = std::move(j);
    }
    start = end + 1;
  }
  return found;
}

}  // namespace testsupport
