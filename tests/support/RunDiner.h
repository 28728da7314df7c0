#pragma once
// Runs the built diner executable with a command line and collects its exit code and
// everything it printed (stdout and stderr together).
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace testsupport {

struct DinerRun {
  int code = -1;
  std::string out;
};

inline bool DinerBuilt() { return std::filesystem::exists(DINER_BINARY_DIR "/app/diner"); }

// `env` goes before the program (for example "env -u DISPLAY").
inline DinerRun RunDiner(const std::string& args, const std::string& env = "") {
  // A cross build runs the program through its emulator (empty on a native build).
  std::string cmd = env + " " DINER_EMULATOR " " DINER_BINARY_DIR "/app/diner " + args + " 2>&1";
  DinerRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace testsupport
