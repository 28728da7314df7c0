#include "engine/core/Paths.h"

#include <SDL.h>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"

#ifndef DINER_ASSETS_DIR
#define DINER_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {

struct State {
  std::optional<std::filesystem::path> assets;
  std::optional<std::filesystem::path> data;
};

State& S() {
  static State s;
  return s;
}
const RunStateReset kForget{"Paths", &Paths::Reset};

}  // namespace

std::filesystem::path Paths::AssetsDir() {
  return S().assets.value_or(std::filesystem::path(DINER_ASSETS_DIR));
}

void Paths::SetAssetsDir(const std::filesystem::path& dir) { S().assets = dir; }

std::filesystem::path Paths::DataDir() {
  if (!S().data) S().data = DefaultDataDir();
  return *S().data;
}

void Paths::SetDataDir(const std::filesystem::path& dir) { S().data = dir; }

std::filesystem::path Paths::DefaultDataDir() {
  // SDL_GetPrefPath also creates the folder; it needs no SDL_Init.
  if (char* p = SDL_GetPrefPath("diner", "diner")) {
    std::filesystem::path out(p);
    SDL_free(p);
    return out;
  }
  return std::filesystem::current_path() / "diner-data";
}

bool Paths::EnsureDataDir() {
  std::error_code ec;
  auto dir = DataDir();
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    Log::Error("cannot create the data folder {}: {}", dir.string(), ec ? ec.message() : "not a folder");
    return false;
  }
  return true;
}

int Paths::SyncDataDir() {
  int synced = 0;
#if defined(__unix__) || defined(__APPLE__)
  const std::filesystem::path dir = DataDir();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return 0;
  auto sync = [&](const std::filesystem::path& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
      Log::Warning("cannot open {} to sync it", p.string());
      return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) Log::Warning("cannot sync {}", p.string());
    return ok;
  };
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && sync(it->path(), O_RDONLY)) ++synced;
  // The folder's own entry holds the renames that replaced the files.
  sync(dir, O_RDONLY | O_DIRECTORY);
#endif
  return synced;
}

void Paths::Reset() { S() = {}; }

SDL_RWops* OpenReadStream(const std::filesystem::path& file) {
  // A folder opens as a stream that reads as empty: it is not a file of that name.
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return nullptr;
  return SDL_RWFromFile(file.string().c_str(), "rb");
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file) {
  SDL_RWops* rw = OpenReadStream(file);
  if (!rw) return std::nullopt;
  std::string out;
  const Sint64 size = SDL_RWsize(rw);
  if (size >= 0) out.reserve(size_t(size));
  char chunk[16384];
  bool failed = false;
  for (;;) {
    const size_t n = SDL_RWread(rw, chunk, 1, sizeof chunk);
    out.append(chunk, n);
    if (n < sizeof chunk) {
      // Short of the size SDL reported: a failed read, not the end of the file.
      failed = size >= 0 && Sint64(out.size()) < size;
      break;
    }
  }
  SDL_RWclose(rw);
  if (failed) return std::nullopt;
  return out;
}

bool IsReadableFile(const std::filesystem::path& file) {
  SDL_RWops* rw = OpenReadStream(file);
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

bool WriteAll(int fd, std::string_view text, std::optional<off_t> at) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = at ? ::pwrite(fd, p, left, *at + off_t(p - text.data())) : ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

bool WriteTextFile(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  // Whatever stands under the temporary name (a link left there, say) is only a name to
  // drop: the new file is made afresh and never opened through a link.
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && WriteAll(fd, text);
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  std::error_code ec;
  if (!ok) {
    Log::Error("cannot write {}", tmp.string());
    if (fd >= 0) std::filesystem::remove(tmp, ec);
    return false;
  }
  // A rename replaces the name itself, so a link under `file` is replaced, not followed.
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    Log::Error("cannot replace {}: {}", file.string(), ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
