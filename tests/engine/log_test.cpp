/*
 * Checks the log's two kinds of receiver: captures, which collect lines in memory while they are
 * in scope, and the file sink opened by path. The capture tests need no file. The file tests share
 * a fixture that gives each one an empty folder and silences stderr, then they open a log there,
 * write to it and read the bytes back. The log's state is static, so what a test changes has to be
 * undone before the next one runs.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

TEST(Log, CaptureSeesFormattedLinesAtTheirLevel) {
  LogCapture cap;
  Log::Info("资源正在使用中:{}", "key");
  Log::Error("Division By ZERO");
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "资源正在使用中:key"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Division By ZERO"));
  // The word was logged, but as an error, so a match here would mean the level is ignored.
  EXPECT_FALSE(cap.Contains(LogLevel::Warning, "Division"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
}

TEST(Log, CaptureEndsWithItsScope) {
  auto outer = std::make_unique<LogCapture>();
  {
    // Both captures are alive now, and a line must reach the outer one as well as the inner.
    LogCapture inner;
    Log::Warning("inside");
    EXPECT_TRUE(inner.Contains("inside"));
  }
  Log::Warning("after");
  EXPECT_TRUE(outer->Contains("inside"));
  EXPECT_TRUE(outer->Contains("after"));
}

namespace {

namespace fs = std::filesystem;

// A scratch folder for one log file; the file sink is closed when it goes.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("diner-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Log::SetStderr(false);
  }
  void TearDown() override {
    // Also covers tests that leave the file open or stop early at an ASSERT; the sink is closed
    // before its folder is deleted.
    Log::CloseFile();
    Log::SetStderr(true);
    fs::remove_all(dir);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  fs::path dir;
};

}  // namespace

TEST_F(LogFileTest, ALinkInPlaceOfTheLogIsMovedAsideAndNeverWritten) {
  const fs::path outside = dir / "elsewhere.txt";
  std::ofstream(outside) << "not a log\n";
  fs::create_directories(dir / "data");
  const fs::path log = dir / "data/diner.log";
  fs::create_symlink(outside, log);
  LogCapture cap;
  ASSERT_TRUE(Log::OpenFile(log));
  Log::Info("a line for the log");
  Log::CloseFile();
  EXPECT_EQ(Read(outside), "not a log\n");
  // symlink_status looks at the entry itself; status would follow a link and report its target as
  // regular.
  EXPECT_EQ(fs::symlink_status(log).type(), fs::file_type::regular);
  EXPECT_NE(Read(log).find("[info] a line for the log\n"), std::string::npos) << Read(log);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "was not a regular file"));
  size_t kept = 0;
  for (const auto& e : fs::directory_iterator(dir / "data"))
    if (e.path().filename().string().starts_with("diner.log.corrupt-")) {
      ++kept;
      EXPECT_EQ(fs::symlink_status(e.path()).type(), fs::file_type::symlink);
    }
  EXPECT_EQ(kept, 1u);
}

TEST_F(LogFileTest, TheLogStepsAsideWhileRunningOnceItPassesItsSize) {
  const fs::path log = dir / "diner.log";
  ASSERT_TRUE(Log::OpenFile(log));
  const std::string filler(200, 'x');
  const fs::path old = dir / "diner.log.1";
  // About 240 bytes a line: the step comes after some 4400 lines.
  int lines = 0;
  while (!fs::exists(old) && lines < 10000) Log::Info("{} {}", lines++, filler);
  ASSERT_TRUE(fs::exists(old));
  EXPECT_GT(lines, 4000);
  Log::Info("after the step");
  // The line that crosses the limit still lands in the old file, so its size is over the limit by
  // less than about one line.
  EXPECT_GT(fs::file_size(old), Log::kRotateBytes);
  EXPECT_LT(fs::file_size(old), Log::kRotateBytes + 300);
  EXPECT_LT(fs::file_size(log), 2000u);
  EXPECT_NE(Read(log).find("after the step"), std::string::npos);
  EXPECT_NE(Read(old).find("0 " + filler), std::string::npos);
}

TEST_F(LogFileTest, ALineRepeatedBackToBackIsWrittenOnceWithItsCount) {
  const fs::path log = dir / "diner.log";
  ASSERT_TRUE(Log::OpenFile(log));
  LogCapture cap;
  for (int frame = 0; frame < 500; ++frame) Log::Error("找不到事件:6");
  Log::Info("something else");
  Log::Error("找不到事件:6");
  Log::Error("找不到事件:6");
  Log::CloseFile();
  const std::string text = Read(log);
  // The first 500 errors leave one line plus a count of 499, written before the next different
  // line. The last two leave one line plus a count of 1, which must be out once the file is
  // closed. The count lines don't repeat the text, hence 2 matches.
  EXPECT_EQ(CountOf(text, "找不到事件:6"), 2u) << text;
  EXPECT_NE(text.find("[error] (the line above repeated 499 more times)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[error] (the line above repeated 1 more time)\n"), std::string::npos) << text;
  EXPECT_LT(text.find("499 more"), text.find("something else"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 502u) << "captures see every line";
}
