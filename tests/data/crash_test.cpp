// A child process saves in a loop and is killed with SIGKILL at random moments; every
// time, the next start must find one of the records the child wrote, never a new player.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "save_fixture.h"

namespace {

// Record number k: its size changes with k, so a torn write could not pass for another.
PlayerData Record(int32_t k) {
  PlayerData d;
  d.diamond = k;
  d.lastOfflineTime = savetest::kNoonSeconds;
  d._gold = std::to_string(int64_t(k) * 7919);
  d.boostRemainTime = 0.0f;
  for (int i = 0; i < k % 40; ++i) {
    EquipmentData e("g-" + std::to_string(k) + "-" + std::to_string(i));
    e.ID = i;
    d.ownedEquipment.push_back(e);
  }
  d.guides = {k % 7, 100 + k % 3};
  return d;
}

// The child: continues from whatever it loads, reports each finished write on `out`.
[[noreturn]] void SaveForever(int out) {
  engine::Log::SetStderr(false);
  GameData::Init();
  int32_t k = GameData::isNewPlayer ? 1 : GameData::diamond() + 1;
  for (;; ++k) {
    *GameData::playerData = Record(k);
    GameData::SetDiamond(k);
    GameData::EndOfFrame();
    if (::write(out, &k, sizeof k) != sizeof k) _exit(3);
  }
}

class SaveCrashTest : public savetest::SaveTest {};

}  // namespace

TEST_F(SaveCrashTest, KilledWhileSavingAlwaysLeavesAWrittenRecord) {
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> pause(0, 3000);  // microseconds after the first write
  int32_t lastSeen = 0;
  constexpr int kKills = 120;
  for (int kill = 0; kill < kKills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      SaveForever(fds[1]);
    }
    ::close(fds[1]);
    int32_t k = 0, confirmed = 0;
    ASSERT_EQ(::read(fds[0], &k, sizeof k), ssize_t(sizeof k)) << "the child never wrote";
    confirmed = k;
    std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill;
    while (::read(fds[0], &k, sizeof k) == ssize_t(sizeof k)) confirmed = k;
    ::close(fds[0]);

    GameData::Reset();
    engine::LogCapture log;
    engine::Log::SetStderr(false);
    GameData::Init();
    engine::Log::SetStderr(true);
    ASSERT_FALSE(GameData::isNewPlayer) << "kill " << kill;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << "kill " << kill;
    const int32_t loaded = GameData::diamond();
    // The last confirmed write, or the one after it if the kill came just after its rename.
    EXPECT_TRUE(loaded == confirmed || loaded == confirmed + 1) << "kill " << kill << " loaded " << loaded;
    EXPECT_EQ(*GameData::playerData, Record(loaded)) << "kill " << kill;
    EXPECT_GT(loaded, lastSeen - 1);
    lastSeen = loaded;
  }
  EXPECT_TRUE(FilesStartingWith("PlayerData.data.corrupt-").empty());
  EXPECT_TRUE(FilesStartingWith("PlayerData.data.bak.corrupt-").empty());
}
