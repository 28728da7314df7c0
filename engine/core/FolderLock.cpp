/*
 * Holds a folder by an exclusive flock on a file inside it. Acquire opens or creates that file,
 * insists on a regular one, then tries the lock without waiting; the open descriptor is the lock,
 * and Release gives it up.
 */
#include "engine/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FolderLock::Result FolderLock::Acquire(const std::filesystem::path& folder, std::string* why) {
  Release();
  const std::filesystem::path file = folder / kFileName;
  // O_NONBLOCK keeps the open from hanging on a pipe of this name.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(file.c_str(), flags, 0644);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0 && ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // Not a file of our own (a link, say): its name is dropped, nothing is followed.
    ::unlink(file.c_str());
    fd = ::open(file.c_str(), flags | O_EXCL, 0644);
  }
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return Result::Unavailable;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::HeldElsewhere;
    if (why) *why = std::strerror(err);
    return Result::Unavailable;
  }
  fd_ = fd;
  return Result::Locked;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace engine
