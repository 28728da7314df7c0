// Each restaurant's navigation mesh ships baked beside its scene (scripts/bake-nav). A bake
// made now from the scene as it stands must be the shipped one byte for byte: a scene or a
// mesh setting changed without baking again fails here, where the game itself would only
// fall back to building the mesh at every load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RunDiner.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BakedNavigation, EveryShippedBakeIsWhatItsSceneBakesToNow) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the shipped bakes are made on x86-64; where fused multiply-adds give other bits the "
                  "game builds its meshes as before";
#endif
  ASSERT_TRUE(testsupport::DinerBuilt()) << "the diner executable is not built";
  const fs::path dir = fs::temp_directory_path() / ("diner-bake-" + std::to_string(::getpid()));
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE("restaurant " + std::to_string(level));
    fs::remove_all(dir);
    fs::create_directories(dir / "bake");
    const auto run = testsupport::RunDiner(
        "--headless --level " + std::to_string(level) + " --seconds 1 --data-dir " + (dir / "data").string(),
        "DINER_BAKE_NAV=" + (dir / "bake").string());
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("is not a bake of this scene"), std::string::npos) << run.out;
    const std::string name = "Level" + std::to_string(level) + ".nav";
    const std::string shipped = Bytes(fs::path(DINER_SOURCE_DIR) / "assets/GameAssets/Scene" / name);
    const std::string now = Bytes(dir / "bake" / name);
    EXPECT_FALSE(now.empty());
    EXPECT_TRUE(shipped == now) << name << " is out of date: run scripts/bake-nav";
  }
  fs::remove_all(dir);
}

}  // namespace
