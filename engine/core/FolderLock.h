#pragma once
// One process at a time on a data folder: two games saving into one folder replace each
// other's files, and a start can then find neither a save nor its backup. The lock is an
// advisory lock on the file "diner.lock" in the folder, held while this object lives; the
// system drops it when the process ends, however it ends.
#include <filesystem>
#include <string>

namespace engine {

class FolderLock {
 public:
  enum class Result { Locked, HeldElsewhere, Unavailable };

  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `folder` (which must exist). HeldElsewhere when another holder has
  // it; Unavailable (with `why`) when the lock file cannot be made, a folder the game may
  // still run in (a read-only one, for example).
  Result Acquire(const std::filesystem::path& folder, std::string* why = nullptr);
  void Release();
  bool held() const { return fd_ >= 0; }

  static constexpr const char* kFileName = "diner.lock";

 private:
  int fd_ = -1;
};

}  // namespace engine
