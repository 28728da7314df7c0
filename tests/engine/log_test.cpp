#include "engine/core/Log.h"

#include <gtest/gtest.h>

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

TEST(Log, CaptureSeesFormattedLinesAtTheirLevel) {
  LogCapture cap;
  Log::Info("资源正在使用中:{}", "key");
  Log::Error("Division By ZERO");
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "资源正在使用中:key"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Division By ZERO"));
  EXPECT_FALSE(cap.Contains(LogLevel::Warning, "Division"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
}

TEST(Log, CaptureEndsWithItsScope) {
  auto outer = std::make_unique<LogCapture>();
  {
    LogCapture inner;
    Log::Warning("inside");
    EXPECT_TRUE(inner.Contains("inside"));
  }
  Log::Warning("after");
  EXPECT_TRUE(outer->Contains("inside"));
  EXPECT_TRUE(outer->Contains("after"));
}
