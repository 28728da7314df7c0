// Serialising and writing a large save record: 200 owned items, 10 stations, 30 roles,
// 50 shop records. The write is the real one (temporary file, backup link, rename) without
// the disk sync that only focus loss and quit ask for.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "game/data/PlayerData.h"
#include "game/data/SaveFile.h"

namespace {

// Builds one fixed, large player record and times what it costs to turn it into JSON and put it on
// disk. The record is the same on every call, so the timings of the benchmarks here describe the
// same bytes. One benchmark times the serialising alone, one the serialising with the save's
// write, one that write alone, and one a plain overwrite as the floor. Those that touch the disk
// work in a temporary directory of their own, made before the timed loop and removed after it.
PlayerData LargeRecord() {
  PlayerData d;
  d.lastOfflineTime = 1710504000;
  d.levelStartTime = 1710500000;
  // Held as text: these 29 digits are far beyond the range of a 64-bit integer.
  d._gold = "98765432109876543210987654321";
  d.diamond = 12345;
  d.level = 5;
  d.IsfirstEnter = false;
  for (int i = 0; i < 10; ++i)
    d.buildDatas.push_back({.index = i,
                            .isUnlock = true,
                            .lv = 40 + i,
                            .curProductionCount = 3,
                            .unlockProductionMonos = {0, 1, 2}});
  for (int i = 0; i < 20; ++i) d.upGradeDatas.push_back(100 + i);
  // Every third role, from index 0, stays locked, so 10 of the 30 are; modelType cycles through
  // the values 2, 3 and 4.
  for (int i = 0; i < 30; ++i)
    d.RoleDatas.push_back(
        {.PreID = 10 + i, .index = i, .isUnlock = i % 3 != 0, .modelType = ModelType(2 + i % 3)});
  for (int i = 0; i < 10; ++i)
    d.buildMonoDatas.push_back({.ID = 500 + i, .MagmakeTime = 0.85f, .MagDefaultSellPrice = 1.35f});
  d.MagAllPrice = 1.75f;
  for (int i = 0; i < 12; ++i) d.treasureDatas.push_back({.id = i + 1, .lv = 3 + i});
  d.MaxCustomerNum = 14;
  d.activeSkillData = {.ConfigId = 503, .OpenTime = 1710504100, .CdTime = 1710504700};
  for (int i = 1; i <= 20; ++i) d.guides.push_back(i);
  d.guideForceds = {1, 2, 3};
  for (int i = 0; i < 200; ++i) {
    char guid[40];
    // The text is 36 characters (8-4-4-4-12) and its terminator, which fits the 40 bytes. Both
    // varying fields carry i, so no two items share a guid.
    std::snprintf(guid, sizeof guid, "%08x-1b2c-4d3e-8f40-%012x", 0x5a5a0000 + i, 0xabc000 + i);
    EquipmentData e(guid);
    // IDs run from 1 to 60 and then repeat: items 0, 60, 120 and 180 all have ID 1 and differ by
    // guid.
    e.ID = 1 + i % 60;
    e.LV = 1 + i % 15;
    e.Previewed = i % 4 != 0;
    e.Quality = 1 + i % 5;
    d.ownedEquipment.push_back(e);
  }
  // Worn items are named by the guid of an owned one, so this has to follow the loop that fills
  // ownedEquipment.
  d.headGuid = d.ownedEquipment[3].guid;
  d.bodyGuid = d.ownedEquipment[7].guid;
  d.handGuid = std::string();
  d.boostRemainTime = 1234.5f;
  for (int i = 0; i < 50; ++i)
    d.goodsDatas.push_back({.id = 1 + i, .buyCount = i % 4, .buyTime = 1710400000 + i, .lastRefreshTime = 0});
  for (int i = 0; i < 6; ++i) d.boxDatas.push_back({.id = 1 + i, .count = 2});
  d.sevenDayData = {0, 1, 2, 3};
  d.sevenDayIndex = 5;
  return d;
}

void BM_SerialiseLargeRecord(benchmark::State& state) {
  const PlayerData d = LargeRecord();
  std::string buffer;
  for (auto _ : state) {
    // AppendJson adds to the end, so without this each iteration would leave a longer buffer and
    // the bytes counter would no longer be the size of one record.
    buffer.clear();
    AppendJson(buffer, d);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = double(buffer.size());
}
BENCHMARK(BM_SerialiseLargeRecord)->Unit(benchmark::kMicrosecond);

void BM_SerialiseAndWriteLargeRecord(benchmark::State& state) {
  engine::Log::SetStderr(false);
  // The process id keeps two runs at the same time out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("diner-bench-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  SaveFile file(dir);
  const PlayerData d = LargeRecord();
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    AppendJson(buffer, d);
    if (!file.Write(buffer, false)) state.SkipWithError("write failed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SerialiseAndWriteLargeRecord)->Unit(benchmark::kMicrosecond);

// The save's write alone, of the serialised record, beside the floor: the same bytes
// written plainly over one file in place (open, write, close), with none of the save's
// safety. Opening with truncation would cost far more on ext4, which then flushes the data.
void BM_WriteLargeRecord(benchmark::State& state) {
  engine::Log::SetStderr(false);
  const auto dir =
      std::filesystem::temp_directory_path() / ("diner-bench-write-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  SaveFile file(dir);
  std::string buffer;
  // Serialised once, ahead of the loop, so that only the write is timed.
  AppendJson(buffer, LargeRecord());
  for (auto _ : state)
    if (!file.Write(buffer, false)) state.SkipWithError("write failed");
  state.counters["bytes"] = double(buffer.size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteLargeRecord)->Unit(benchmark::kMicrosecond);

void BM_PlainWriteFloor(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("diner-bench-plain-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "plain.data").string();
  std::string buffer;
  AppendJson(buffer, LargeRecord());
  for (auto _ : state) {
    // Each pass starts at offset 0 and writes the same number of bytes, so the old contents are
    // fully covered without truncation.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    // A failed open ends the test before write sees the bad descriptor; a short write counts as a
    // failure too.
    if (fd < 0 || ::write(fd, buffer.data(), buffer.size()) != ssize_t(buffer.size()))
      state.SkipWithError("write failed");
    if (fd >= 0) ::close(fd);
  }
  state.counters["bytes"] = double(buffer.size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlainWriteFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
