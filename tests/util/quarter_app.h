#pragma once
// A headless app stepping 0.25 s frames (exact in binary, so waits land on known frames),
// with a data folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/App.h"

class QuarterSecondAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("diner_quarter_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::AppOptions o;
    o.backend = engine::Backend::Headless;
    o.dt = 0.25;
    o.dtGiven = true;
    o.dataDir = dir_.string();
    app_ = std::make_unique<engine::App>(o);
    ASSERT_TRUE(app_->Init()) << app_->error();
  }
  void TearDown() override {
    app_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::unique_ptr<engine::App> app_;
};
