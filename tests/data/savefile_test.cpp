#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "save_fixture.h"

using engine::LogCapture;
using savetest::ReadFile;
using savetest::WriteFile;

namespace {

class SaveFileTest : public savetest::SaveTest {};

PlayerData Record(int32_t diamonds) {
  PlayerData d;
  d.diamond = diamonds;
  d.lastOfflineTime = savetest::kNoonSeconds;
  d.boxDatas = {{.id = 1, .count = diamonds}};
  return d;
}

struct Damage {
  const char* name;
  std::string bytes;
};

std::vector<Damage> Damages() {
  const std::string good = ToJson(Record(7));
  std::string noise(300, '\0');
  std::mt19937 rng(1234);
  for (char& c : noise) c = static_cast<char>(rng());
  return {
      {"truncated", good.substr(0, good.size() / 2)},
      {"random bytes", noise},
      {"JSON null", "null"},
      {"wrong type under a key", R"({"diamond":"many","level":2})"},
      {"empty", ""},
  };
}

}  // namespace

TEST_F(SaveFileTest, ADamagedFileIsKeptAndTheBackupLoads) {
  for (const Damage& damage : Damages()) {
    SCOPED_TRACE(damage.name);
    GameData::Reset();
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    WriteFile(SavePath(), damage.bytes);
    WriteFile(BackupPath(), ToJson(Record(42)));

    LogCapture log;
    GameData::Init();
    EXPECT_FALSE(GameData::isNewPlayer);
    EXPECT_EQ(GameData::diamond(), 42);
    EXPECT_TRUE(log.Contains("Damaged save file kept as PlayerData.data.corrupt-"));
    EXPECT_TRUE(log.Contains("Loaded the backup save"));

    // The first save writes a new file and leaves the damaged bytes and the backup alone.
    GameData::AddDiamond(1);
    GameData::EndOfFrame();
    auto kept = FilesStartingWith("PlayerData.data.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0]), damage.bytes);
    EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 43);
    EXPECT_EQ(PlayerDataFromJson(ReadFile(BackupPath()))->diamond, 42);
  }
}

TEST_F(SaveFileTest, WithoutAGoodCopyANewPlayerStartsAndNothingIsOverwritten) {
  const std::string damaged = Damages()[0].bytes;
  WriteFile(SavePath(), damaged);
  WriteFile(BackupPath(), "{\"level\":");
  LogCapture log;
  GameData::Init();
  EXPECT_TRUE(GameData::isNewPlayer);
  EXPECT_TRUE(log.Contains("No readable save file or backup: a new player starts"));
  GameData::SaveLastLoginTime();
  GameData::EndOfFrame();
  GameData::SaveLastLoginTime();
  GameData::EndOfFrame();

  auto mainKept = FilesStartingWith("PlayerData.data.corrupt-");
  auto backupKept = FilesStartingWith("PlayerData.data.bak.corrupt-");
  ASSERT_EQ(mainKept.size(), 1u);
  ASSERT_EQ(backupKept.size(), 1u);
  EXPECT_EQ(ReadFile(mainKept[0]), damaged);
  EXPECT_EQ(ReadFile(backupKept[0]), "{\"level\":");
}

TEST_F(SaveFileTest, EachWriteKeepsThePreviousFileAsTheBackup) {
  GameData::Init();
  GameData::SetDiamond(1);
  GameData::EndOfFrame();
  EXPECT_FALSE(std::filesystem::exists(BackupPath())) << "nothing to keep before the first file";
  GameData::SetDiamond(2);
  GameData::EndOfFrame();
  GameData::SetDiamond(3);
  GameData::SaveToDisk();
  EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 3);
  EXPECT_EQ(PlayerDataFromJson(ReadFile(BackupPath()))->diamond, 2);
  EXPECT_TRUE(FilesStartingWith("PlayerData.data.tmp").empty());

  // A missing file (a rename cut short where hard links are refused) falls back to the backup.
  std::filesystem::remove(SavePath());
  GameData::Reset();
  GameData::Init();
  EXPECT_FALSE(GameData::isNewPlayer);
  EXPECT_EQ(GameData::diamond(), 2);
}

// A save killed between linking the backup and renaming the new file over the save leaves
// the backup (and the new file) naming the save's own file. The next write must not write
// into it: a kill during that write would leave no good copy at all.
TEST_F(SaveFileTest, ABackupThatIsTheSaveItselfIsNeverWrittenInto) {
  GameData::Init();
  GameData::SetDiamond(1);
  GameData::EndOfFrame();
  GameData::SetDiamond(2);
  GameData::EndOfFrame();
  namespace fs = std::filesystem;
  for (bool leftoverTemp : {false, true}) {
    SCOPED_TRACE(leftoverTemp ? "with the unrenamed new file left" : "backup only");
    fs::remove(BackupPath());
    fs::create_hard_link(SavePath(), BackupPath());
    if (leftoverTemp) WriteFile(dir / "PlayerData.data.tmp", ToJson(Record(99)));
    const int32_t before = GameData::diamond();
    // Opened before the write: whatever happens to the names, this is the save's file.
    std::ifstream held(SavePath(), std::ios::binary);
    GameData::SetDiamond(before + 1);
    GameData::EndOfFrame();
    std::stringstream text;
    text << held.rdbuf();
    EXPECT_EQ(PlayerDataFromJson(text.str())->diamond, before) << "the save was written in place";
    EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, before + 1);
    EXPECT_EQ(PlayerDataFromJson(ReadFile(BackupPath()))->diamond, before);
    EXPECT_FALSE(fs::equivalent(SavePath(), BackupPath()));
  }
}

// Writes between disk syncs leave the save before the backup under the temporary name, to
// be written over next time; a second name of the backup there (a trade cut short) must
// not be written into, or a kill during the write would tear the backup.
TEST_F(SaveFileTest, TheSpareFileIsNeverTheSaveOrTheBackup) {
  namespace fs = std::filesystem;
  const fs::path temp = dir / "PlayerData.data.tmp";
  GameData::Init();
  for (int32_t k = 1; k <= 4; ++k) {
    GameData::SetDiamond(k);
    GameData::EndOfFrame();
  }
  EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 4);
  EXPECT_EQ(PlayerDataFromJson(ReadFile(BackupPath()))->diamond, 3);
  ASSERT_TRUE(fs::exists(temp));
  EXPECT_FALSE(fs::equivalent(temp, SavePath()));
  EXPECT_FALSE(fs::equivalent(temp, BackupPath()));

  fs::remove(temp);
  fs::create_hard_link(BackupPath(), temp);
  std::ifstream held(BackupPath(), std::ios::binary);
  GameData::SetDiamond(5);
  GameData::EndOfFrame();
  std::stringstream text;
  text << held.rdbuf();
  EXPECT_EQ(PlayerDataFromJson(text.str())->diamond, 3) << "the backup was written in place";
  EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 5);
  EXPECT_EQ(PlayerDataFromJson(ReadFile(BackupPath()))->diamond, 4);
}

// The files written as the spare stay open between writes. One put in the spare's place,
// or the spare's name removed, must not be written through the descriptor still held: the
// write would go to a file with no name and an old file would be traded into the save.
TEST_F(SaveFileTest, ASpareReplacedBetweenWritesIsNotWrittenThroughItsOldDescriptor) {
  namespace fs = std::filesystem;
  const fs::path temp = dir / "PlayerData.data.tmp";
  for (bool removedOnly : {false, true}) {
    SCOPED_TRACE(removedOnly ? "spare removed" : "spare replaced");
    GameData::Reset();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    GameData::Init();
    // Every one of the three files has been the spare.
    for (int32_t k = 1; k <= 6; ++k) {
      GameData::SetDiamond(k);
      GameData::EndOfFrame();
    }
    ASSERT_TRUE(fs::exists(temp));
    fs::remove(temp);
    if (!removedOnly) WriteFile(temp, ToJson(Record(99)));
    for (int32_t k = 7; k <= 8; ++k) {
      GameData::SetDiamond(k);
      GameData::EndOfFrame();
      EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, k);
      EXPECT_EQ(PlayerDataFromJson(ReadFile(BackupPath()))->diamond, k - 1);
    }
  }
}

// The folder is held open between writes; one deleted and made again while the game runs
// gets the next save, not the deleted one.
TEST_F(SaveFileTest, AFolderMadeAgainGetsTheNextSave) {
  GameData::Init();
  GameData::SetDiamond(1);
  GameData::EndOfFrame();
  GameData::SetDiamond(2);
  GameData::EndOfFrame();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  GameData::SetDiamond(3);
  GameData::EndOfFrame();
  ASSERT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 3);
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFile) {
  GameData::Init();
  GameData::SetDiamond(5);
  GameData::EndOfFrame();
  // A folder in the way of the temporary file makes the write fail.
  std::filesystem::create_directory(dir / "PlayerData.data.tmp");
  LogCapture log;
  GameData::SetDiamond(6);
  GameData::EndOfFrame();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Save failed"));
  EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 5);
  std::filesystem::remove(dir / "PlayerData.data.tmp");
  GameData::SetDiamond(7);
  GameData::EndOfFrame();
  EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 7);
}

// A link under any of the save's names would lead the writes (and, under the save's own
// name, the reads) to whatever it points to. None is followed: the save loads from what is
// really in the folder, the linked file is never written, and the names become files again.
TEST_F(SaveFileTest, LinksUnderTheSaveNamesAreNeverFollowed) {
  namespace fs = std::filesystem;
  const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside");
  const std::string outsideText = ToJson(Record(666));
  for (const char* name : {"PlayerData.data", "PlayerData.data.bak", "PlayerData.data.tmp"}) {
    SCOPED_TRACE(name);
    const fs::path link = dir / name;
    GameData::Reset();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    WriteFile(outside, outsideText);
    // A new player's first write has no backup to reuse: it opens the temporary name.
    const bool newPlayer = link.extension() == ".tmp";
    if (!newPlayer && link != SavePath()) WriteFile(SavePath(), ToJson(Record(1)));
    if (!newPlayer && link != BackupPath()) WriteFile(BackupPath(), ToJson(Record(2)));
    fs::create_symlink(outside, link);

    LogCapture log;
    GameData::Init();
    EXPECT_EQ(GameData::diamond(), newPlayer ? 0 : link == SavePath() ? 2 : 1) << "read through the link";
    for (int32_t n = 10; n < 13; ++n) {
      GameData::SetDiamond(n);
      GameData::EndOfFrame();
    }
    EXPECT_EQ(ReadFile(outside), outsideText) << "written through the link";
    EXPECT_EQ(fs::symlink_status(SavePath()).type(), fs::file_type::regular);
    EXPECT_EQ(fs::symlink_status(BackupPath()).type(), fs::file_type::regular);
    EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 12);
    EXPECT_EQ(PlayerDataFromJson(ReadFile(BackupPath()))->diamond, 11);
    if (link == SavePath()) {
      EXPECT_TRUE(log.Contains("PlayerData.data is not a regular file"));
      const auto kept = FilesStartingWith("PlayerData.data.corrupt-");
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(fs::symlink_status(kept[0]).type(), fs::file_type::symlink) << "the link itself moves";
    }
  }

  // A link put in place of the save while the game runs is moved aside at the next write.
  WriteFile(outside, outsideText);
  fs::remove(SavePath());
  fs::create_symlink(outside, SavePath());
  GameData::SetDiamond(20);
  GameData::EndOfFrame();
  EXPECT_EQ(ReadFile(outside), outsideText);
  EXPECT_EQ(fs::symlink_status(SavePath()).type(), fs::file_type::regular);
  EXPECT_EQ(PlayerDataFromJson(ReadFile(SavePath()))->diamond, 20);
  fs::remove(outside);
}
