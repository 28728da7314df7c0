#pragma once
// `diner --check-config`: loads the tables exactly as the game does and prints every
// line the loading logged (each cut after 1000 bytes), then the error lines of each table
// that has some. Exits 0 only when no error line was logged; 1 when one was, and 1 (after
// one line naming the file) when a table is missing, is not a JSON array of rows or has
// no rows, as the game then refuses to start.
#include <filesystem>
#include <ostream>

int RunCheckConfig(const std::filesystem::path& assetsDir, std::ostream& out);
