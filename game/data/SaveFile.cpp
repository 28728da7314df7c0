#include "game/data/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef __ANDROID__
#include <android/api-level.h>
#endif

#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/WallClock.h"

namespace fs = std::filesystem;

namespace {

std::string ErrnoText() { return std::strerror(errno); }

// What is at `file`, without following a link.
enum class Kind { Missing, Regular, Other };
Kind KindOf(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? Kind::Missing : Kind::Other;
  return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

// The whole file, read only when it is a regular file itself: never through a link, and
// never blocking on a pipe put in its place.
std::optional<std::string> ReadRegular(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.emplace();
    text->reserve(size_t(st.st_size));
    char buf[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        text.reset();
        break;
      }
      if (n == 0) break;
      text->append(buf, size_t(n));
    }
  }
  ::close(fd);
  return text;
}

bool SameFile(const struct stat& a, const struct stat* b) {
  return b && a.st_dev == b->st_dev && a.st_ino == b->st_ino;
}

// Opens `name` (in the folder `dir`) for writing as a regular file of its own. Whatever
// else stands under that name (a link, a pipe, a second name of the save or the backup) is
// unlinked first, never written through. -1 on failure, with errno set; `st` describes
// the opened file (size 0 for a fresh one).
int OpenOwnFile(int dir, const char* name, const struct stat* mustNotBe, const struct stat* norBe,
                struct stat& st) {
  int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  const bool own = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !SameFile(st, mustNotBe) &&
                   !SameFile(st, norBe);
  if (own) return fd;
  if (fd >= 0) ::close(fd);
  // Unlinking drops only the name: a link's target and the save's own file stay as they are.
  ::unlinkat(dir, name, 0);
  fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd >= 0 && ::fstat(fd, &st) != 0) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

// Swaps what two names point to, in one step; false with errno set (EINVAL, ENOSYS where
// the file system or the kernel cannot). Through the system call: not every C library
// wraps it.
bool Exchange(int dir, const char* a, const char* b) {
  constexpr unsigned kRenameExchange = 1u << 1;
#ifdef __ANDROID__
  // Before Android 11 an app's system-call filter may not allow this call and would kill
  // the process rather than refuse it: take the link and rename there.
  if (android_get_device_api_level() < 30) {
    errno = ENOSYS;
    return false;
  }
#endif
  return ::syscall(SYS_renameat2, dir, a, dir, b, kRenameExchange) == 0;
}

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

SaveFile::SaveFile(fs::path folder, std::string name)
    : folder_(std::move(folder)),
      main_(folder_ / name),
      backup_(folder_ / (name + ".bak")),
      temp_(folder_ / (name + ".tmp")),
      mainName_(name),
      backupName_(name + ".bak"),
      tempName_(name + ".tmp") {}

SaveFile::Read SaveFile::TryRead(const fs::path& file, std::optional<PlayerData>& out) {
  switch (KindOf(file)) {
    case Kind::Missing:
      return Read::Missing;
    case Kind::Other:
      // A link could lead the save anywhere: it is damaged, moved aside and never followed.
      engine::Log::Error("Save file {0} is not a regular file (a link, a folder...): not followed",
                         file.filename().string());
      return Read::Bad;
    case Kind::Regular:
      break;
  }
  const std::optional<std::string> text = ReadRegular(file);
  if (!text) {
    engine::Log::Error("Save file {0} cannot be read", file.filename().string());
    return Read::Bad;
  }
  std::string why;
  out = PlayerDataFromJson(*text, &why);
  if (!out) {
    engine::Log::Error("Save file {0} is not a valid record: {1}", file.filename().string(), why);
    return Read::Bad;
  }
  return Read::Ok;
}

bool SaveFile::MoveAside(const fs::path& file) {
  const std::string stamp = std::to_string(engine::WallClock::UtcMillis());
  fs::path target = file;
  target += ".corrupt-" + stamp;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) {
    target = file;
    target += ".corrupt-" + stamp + "-" + std::to_string(n);
  }
  if (::rename(file.c_str(), target.c_str()) != 0) {
    engine::Log::Error("Damaged save file {0} cannot be moved aside ({1}); saving is off for this run",
                       file.filename().string(), ErrnoText());
    blocked_ = true;
    return false;
  }
  engine::Log::Warning("Damaged save file kept as {0}", target.filename().string());
  return true;
}

SaveFile::LoadResult SaveFile::Load() {
  LoadResult result;
  Read main = TryRead(main_, result.record);
  if (main == Read::Ok) {
    result.source = Source::Main;
    return result;
  }
  if (main == Read::Bad) MoveAside(main_);

  Read backup = TryRead(backup_, result.record);
  if (backup == Read::Ok) {
    result.source = Source::Backup;
    engine::Log::Warning("Loaded the backup save {0}", backup_.filename().string());
    return result;
  }
  if (backup == Read::Bad) MoveAside(backup_);
  result.record.reset();
  if (main == Read::Missing && backup == Read::Missing)
    engine::Log::Info("No save file: a new player starts");
  else
    engine::Log::Warning("No readable save file or backup: a new player starts");
  return result;
}

bool SaveFile::Write(std::string_view text, bool sync) {
  if (blocked_) {
    engine::Log::Error("Save refused: a damaged save file is still in place");
    return false;
  }
  // A save that is not a regular file (a link made during the run) is moved aside like a
  // damaged one: writing through it would put the save wherever it points.
  Names at = In();
  struct stat st {};
  bool haveMain = false;
  int found = ::fstatat(at.dir, at.main, &st, AT_SYMLINK_NOFOLLOW);
  // No save in the folder held open: it may have been deleted (and made again) meanwhile.
  if (found != 0 && errno == ENOENT && LetGoOfDeletedFolder()) {
    at = In();
    found = ::fstatat(at.dir, at.main, &st, AT_SYMLINK_NOFOLLOW);
  }
  if (found == 0) {
    haveMain = S_ISREG(st.st_mode);
    if (!haveMain && !MoveAside(main_)) return false;
  } else if (errno != ENOENT && !MoveAside(main_)) {
    return false;
  }
  if (haveMain && !exchangeRefused_) return WriteRotating(at, text, sync, st);

  // The old backup's file becomes the temporary one and is overwritten in place: no file is
  // freed and no block allocated on a steady save. The save itself stays whole throughout;
  // only the backup is briefly absent.
  bool backupGone = !haveMain;
  if (haveMain) backupGone = ::rename(backup_.c_str(), temp_.c_str()) == 0 || errno == ENOENT;
  // A save cut short between linking the backup and the final rename leaves the backup as a
  // second name of the save itself: writing into it would tear the save in place, so a
  // fresh file is started then, as it is for a link or anything else in the way.
  if (!WriteTemp(at, text, sync, haveMain ? &st : nullptr, nullptr)) return false;

  // The file being replaced stays as the backup. A hard link keeps the save in place at
  // every moment; where links are refused, a rename leaves a short gap that Load covers by
  // reading the backup.
  if (haveMain) {
    // Moved to the temporary name above unless that failed.
    if (!backupGone) ::unlink(backup_.c_str());
    if (::link(main_.c_str(), backup_.c_str()) != 0) ::rename(main_.c_str(), backup_.c_str());
  }
  if (::rename(temp_.c_str(), main_.c_str()) != 0) {
    engine::Log::Error("Save failed: cannot rename {0} over {1} ({2})", temp_.filename().string(),
                       main_.filename().string(), ErrnoText());
    return false;
  }
  if (sync) SyncFolder(folder_);
  return true;
}

bool SaveFile::WriteTemp(const Names& at, std::string_view text, bool sync, const struct stat* notMain,
                         const struct stat* notBackup) {
  struct stat st {};
  int fd = -1;
  if (::fstatat(at.dir, at.temp, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      !SameFile(st, notMain) && !SameFile(st, notBackup))
    fd = TakeHeld(st);
  if (fd < 0) fd = OpenOwnFile(at.dir, at.temp, notMain, notBackup, st);
  if (fd < 0) {
    engine::Log::Error("Save failed: cannot create {0} ({1})", temp_.string(), ErrnoText());
    return false;
  }
  // Cut only what an older, longer record leaves past the end.
  const off_t had = st.st_size;
  bool ok = engine::WriteAll(fd, text, 0) &&
            (had <= off_t(text.size()) || ::ftruncate(fd, off_t(text.size())) == 0);
  if (ok && sync) ok = ::fsync(fd) == 0;
  if (!ok) {
    const int why = errno;
    LetGo(fd);
    errno = why;
    engine::Log::Error("Save failed: cannot write {0} ({1})", temp_.string(), ErrnoText());
    ::unlinkat(at.dir, at.temp, 0);
    return false;
  }
  Hold(fd, st);
  return true;
}

bool SaveFile::WriteRotating(const Names& at, std::string_view text, bool sync, const struct stat& mainStat) {
  // Three files take turns: the new record is written into the spare under the temporary
  // name, which then trades names with the save, and the file it got (the save just
  // replaced) trades with the backup. Each trade is atomic, so the save is whole at every
  // moment and the backup is the previous save after every write; the spare left under the
  // temporary name (the save before that) is written over next time, in place. Two trades
  // where a rename, a link and a rename were needed before.
  struct stat backupStat {};
  const bool haveBackup =
      ::fstatat(at.dir, at.backup, &backupStat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(backupStat.st_mode);
  // The spare must be neither the save's file nor the backup's: a write cut short leaves
  // such second names, and writing into one would tear a good copy in place.
  if (!WriteTemp(at, text, sync, &mainStat, haveBackup ? &backupStat : nullptr)) return false;
  if (!Exchange(at.dir, at.temp, at.main)) {
    if (errno == EINVAL || errno == ENOSYS || errno == EPERM) {
      // Trades refused here (the file system or the kernel): a link and a rename instead,
      // for this write and every later one.
      exchangeRefused_ = true;
      ::unlink(backup_.c_str());
      if (::link(main_.c_str(), backup_.c_str()) != 0) ::rename(main_.c_str(), backup_.c_str());
      if (::rename(temp_.c_str(), main_.c_str()) == 0) {
        if (sync) SyncFolder(folder_);
        return true;
      }
    }
    engine::Log::Error("Save failed: cannot rename {0} over {1} ({2})", temp_.filename().string(),
                       main_.filename().string(), ErrnoText());
    return false;
  }
  // The save is written: the replaced one becomes the backup (by a rename when there was
  // none). Failing that, the backup is only older than it should be.
  if (!Exchange(at.dir, at.temp, at.backup) &&
      (errno != ENOENT || ::renameat(at.dir, at.temp, at.dir, at.backup) != 0))
    engine::Log::Warning("Save written, but the backup {0} is not the previous save ({1})",
                         backup_.filename().string(), ErrnoText());
  if (sync) {
    // A save made to last (focus loss, quit) leaves only the save and its backup.
    if (haveBackup) LetGo(TakeHeld(backupStat));
    ::unlinkat(at.dir, at.temp, 0);
    SyncFolder(folder_);
  }
  return true;
}

SaveFile::~SaveFile() {
  for (Held& h : held_)
    if (h.fd >= 0) ::close(h.fd);
  if (folderFd_ >= 0) ::close(folderFd_);
}

int SaveFile::TakeHeld(const struct stat& st) {
  for (const Held& h : held_)
    if (h.fd >= 0 && h.dev == st.st_dev && h.ino == st.st_ino) return h.fd;
  return -1;
}

void SaveFile::Hold(int fd, const struct stat& st) {
  for (const Held& h : held_)
    if (h.fd == fd) return;
  Held& slot = held_[nextHeld_];
  nextHeld_ = (nextHeld_ + 1) % int(std::size(held_));
  if (slot.fd >= 0) ::close(slot.fd);
  slot = {st.st_dev, st.st_ino, fd};
}

void SaveFile::LetGo(int fd) {
  if (fd < 0) return;
  for (Held& h : held_)
    if (h.fd == fd) h = {};
  ::close(fd);
}

bool SaveFile::LetGoOfDeletedFolder() {
  struct stat st {};
  if (folderFd_ < 0 || (::fstat(folderFd_, &st) == 0 && st.st_nlink > 0)) return false;
  ::close(folderFd_);
  folderFd_ = -1;
  return true;
}

SaveFile::Names SaveFile::In() {
  // The folder held open spares each call a walk down the whole path. One deleted while
  // the game runs is let go (LetGoOfDeletedFolder), so that saves go to the folder the
  // path now names.
  if (folderFd_ < 0) folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) return {AT_FDCWD, main_.c_str(), backup_.c_str(), temp_.c_str()};
  return {folderFd_, mainName_.c_str(), backupName_.c_str(), tempName_.c_str()};
}
