#pragma once
// `diner --check-config`: loads the tables exactly as the game does and prints every
// line the loading logged. Returns 1 (after one line naming the file) when a table is
// missing or is not a JSON array of rows, 0 otherwise.
#include <filesystem>
#include <ostream>

int RunCheckConfig(const std::filesystem::path& assetsDir, std::ostream& out);
