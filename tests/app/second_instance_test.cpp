// One game at a time on a data folder: a second one says so in one line and exits 1,
// leaving the first one's files alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/FolderLock.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;

TEST(SecondInstance, ASecondGameOnTheSameDataFolderIsRefused) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "diner is not built";
  const fs::path data = fs::temp_directory_path() / ("diner-second-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  {
    // This process stands in for a game that is running on the folder.
    engine::FolderLock running;
    ASSERT_EQ(running.Acquire(data), engine::FolderLock::Result::Locked);
    const auto second = testsupport::RunDiner("--headless --frames 30 --data-dir " + data.string());
    EXPECT_EQ(second.code, 1) << second.out;
    EXPECT_EQ(second.out, "diner: the game is already running with the data folder " + data.string() + "\n");
    EXPECT_FALSE(fs::exists(data / "PlayerData.data"));
    EXPECT_FALSE(fs::exists(data / "diner.log"));

    engine::FolderLock another;
    EXPECT_EQ(another.Acquire(data), engine::FolderLock::Result::HeldElsewhere);
  }
  // Once the first one has gone, the folder is free again.
  const auto alone = testsupport::RunDiner("--headless --frames 30 --data-dir " + data.string());
  EXPECT_EQ(alone.code, 0) << alone.out;
  EXPECT_TRUE(fs::exists(data / "PlayerData.data"));
  fs::remove_all(data);
}
