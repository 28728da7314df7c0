#pragma once
// The save file on disk, written so that no crash, power cut or damaged byte loses the
// player's progress:
// - a write goes to "<name>.tmp" in the same folder, which then takes the place of "<name>"
//   in one atomic step; the file it replaces is kept as "<name>.bak", so "<name>" never
//   goes missing; the save before that stays under "<name>.tmp" as the next write's file
//   (a disk sync leaves only the save and its backup);
// - a file that cannot be read or parsed is never overwritten: Load moves it aside as
//   "<name>.corrupt-<timestamp>" (the backup as "<name>.bak.corrupt-<timestamp>") and
//   tries the backup; only when neither gives a record is there none;
// - the files are only ever read or written as regular files of their own, so the save
//   cannot be led out of its folder: a link (or a folder, a pipe) under the save's or the
//   backup's name counts as a damaged file and is moved aside; one under the temporary
//   name is dropped; none is ever followed.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/PlayerData.h"

class SaveFile {
 public:
  enum class Source { None, Main, Backup };
  struct LoadResult {
    std::optional<PlayerData> record;
    Source source = Source::None;
  };

  explicit SaveFile(std::filesystem::path folder, std::string name = "PlayerData.data");
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // The start-up read. Logs which file gave the record, or why none did.
  LoadResult Load();
  // Replaces the file with `text`. With `sync` the data and the folder entry reach the
  // disk before it returns (focus loss, quit). False, and logged, when it failed: the old
  // file is then untouched. Refused while a damaged file could not be moved aside.
  bool Write(std::string_view text, bool sync);

  const std::filesystem::path& path() const { return main_; }
  const std::filesystem::path& backupPath() const { return backup_; }
  bool writesBlocked() const { return blocked_; }

 private:
  enum class Read { Missing, Ok, Bad };
  Read TryRead(const std::filesystem::path& file, std::optional<PlayerData>& out);
  bool MoveAside(const std::filesystem::path& file);
  // The three names as the write reaches them: in the folder held open, or whole paths
  // when it cannot be opened.
  struct Names {
    int dir;
    const char *main, *backup, *temp;
  };
  Names In();
  // True when the folder held open has been deleted meanwhile; it is closed then.
  bool LetGoOfDeletedFolder();
  // Writes `text` into the temporary file (a fresh one unless the file there is its own);
  // false, and logged, when that failed.
  bool WriteTemp(const Names& at, std::string_view text, bool sync, const struct stat* notMain,
                 const struct stat* notBackup);
  // The write once a save exists, by trading names (see the .cpp).
  bool WriteRotating(const Names& at, std::string_view text, bool sync, const struct stat& mainStat);

  // The files last written as the spare stay open: the three files take turns, so the
  // next spare is almost always one of them, and a held one is written without opening
  // it again. Each is used only while the temporary name still leads to it.
  struct Held {
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;
  };
  int TakeHeld(const struct stat& st);
  void Hold(int fd, const struct stat& st);
  void LetGo(int fd);
  Held held_[3];
  int nextHeld_ = 0;

  std::filesystem::path folder_, main_, backup_, temp_;
  std::string mainName_, backupName_, tempName_;
  int folderFd_ = -1;
  bool blocked_ = false;
  bool exchangeRefused_ = false;  // names cannot be traded here: link and rename
};
