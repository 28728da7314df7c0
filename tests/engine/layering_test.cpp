// The engine's folders include each other one way only, in the order engine/CMakeLists.txt
// lists them, and never the game or app/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "core|input|physics anim|..." → rank of each folder (peers share one).
std::map<std::string, int> Ranks(const std::string& layers) {
  // Folders on one level need equal ranks, so the outer split is on '|' and the inner one on
  // spaces: "core|scene|nav render|ui" gives core 0, scene 1, nav and render 2, ui 3. An empty
  // list gives an empty map, and then each folder counts as unlisted.
  std::map<std::string, int> rank;
  std::stringstream lines(layers);
  std::string line;
  for (int i = 0; std::getline(lines, line, '|'); ++i) {
    std::stringstream names(line);
    std::string name;
    while (names >> name) rank[name] = i;
  }
  return rank;
}

// The path of an `#include "..."` or `#include <...>` line; empty for any other line.
std::string IncludedPath(std::string_view line) {
  // Trims the by-value view itself, so the caller's text stays as it was. Blanks are legal before
  // and after the '#' and before the path, hence the three calls.
  auto skipSpace = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipSpace();
  // A commented-out include starts with '/', so it ends here.
  if (!line.starts_with('#')) return {};
  line.remove_prefix(1);
  skipSpace();
  if (!line.starts_with("include")) return {};
  line.remove_prefix(7);
  skipSpace();
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return {};
  // The closing mark must match the opening one; a line without it gives an empty path, the same
  // as no include.
  const char close = line.front() == '"' ? '"' : '>';
  line.remove_prefix(1);
  const size_t end = line.find(close);
  return end == std::string_view::npos ? std::string() : std::string(line.substr(0, end));
}

bool IsSource(const fs::path& p) {
  static const std::vector<std::string> kExtensions = {".h", ".hpp", ".inl", ".cpp", ".cc", ".cxx"};
  return std::find(kExtensions.begin(), kExtensions.end(), p.extension().string()) != kExtensions.end();
}

// Every include of `root`/engine/ that goes against the order, as "file:line: why", with
// the file relative to `root`.
std::vector<std::string> LayeringFaults(const fs::path& root, const std::string& layers) {
  const std::map<std::string, int> rank = Ranks(layers);
  std::vector<std::string> faults;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root / "engine"))
    if (e.is_regular_file() && IsSource(e.path())) files.push_back(e.path());
  // Directory iteration has no fixed order; sorting keeps the report the same from run to run,
  // which the exact comparison in the second test needs.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path rel = file.lexically_relative(root);
    auto part = rel.begin();
    ++part;                                      // "engine"
    // For engine/core/Log.h `part` is now at "core" with a name after it; for a file directly in
    // engine/ it is already at the file name.
    if (std::next(part) == rel.end()) continue;  // directly in engine/
    const std::string own = part->string();
    const auto ownRank = rank.find(own);
    if (ownRank == rank.end()) {
      // One fault for the whole file, without a line number: with no rank of its own, its includes
      // can't be judged.
      faults.push_back(rel.string() + ": the folder " + own + " is not in the engine's folder order");
      continue;
    }
    std::ifstream in(file);
    std::string text;
    // Counting in the loop header keeps n the real line number even when `continue` skips a line.
    for (int n = 1; std::getline(in, text); ++n) {
      std::string target = IncludedPath(text);
      if (target.empty()) continue;
      // A relative path is followed to where it lands.
      if (target.starts_with("../") || target.starts_with("./"))
        target = (rel.parent_path() / target).lexically_normal().generic_string();
      const std::string where = rel.string() + ":" + std::to_string(n) + ": ";
      // Tested after relative paths are resolved, so "../../game/x.h" in engine/core/ is caught as
      // game/x.h.
      if (target.starts_with("game/") || target.starts_with("app/")) {
        faults.push_back(where + "the engine includes " + target);
        continue;
      }
      if (!target.starts_with("engine/")) continue;
      // 7 is the length of "engine/". In "engine/nav/NavMesh.h" the next slash is at 10, so 3
      // characters are taken: "nav".
      const std::string folder = target.substr(7, target.find('/', 7) - 7);
      // Must come before the rank comparison, where a folder's own equal rank would read as a peer
      // fault.
      if (folder == own) continue;
      const auto it = rank.find(folder);
      if (it == rank.end())
        faults.push_back(where + target + ": the folder " + folder + " is not in the engine's folder order");
      else if (it->second > ownRank->second)
        faults.push_back(where + own + " includes " + target + ", from a folder after it");
      else if (it->second == ownRank->second)
        faults.push_back(where + own + " includes " + target + ", from a peer folder");
    }
  }
  return faults;
}

TEST(EngineLayering, EveryIncludeFollowsTheFolderOrder) {
  const std::vector<std::string> faults = LayeringFaults(DINER_SOURCE_DIR, DINER_ENGINE_LAYERS);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

// The check itself, on a small tree with one fault of each kind beside includes that are fine.
TEST(EngineLayering, ReportsEachWrongIncludeWithItsFileAndLine) {
  const fs::path root = fs::temp_directory_path() / ("diner-layering-" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the tree is scanned.
    std::ofstream(root / rel) << text;
  };
  write("engine/core/Log.h", "#pragma once\n#include <string>\n#include \"engine/core/Math.h\"\n");
  write("engine/core/Bad.h", "#pragma once\n#include \"engine/scene/World.h\"\n");
  write("engine/scene/World.h",
        "#pragma once\n"
        "#include \"engine/core/Log.h\"\n"
        "// #include \"game/data/GameData.h\"\n"
        "#include \"engine/scene/Object.h\"\n"
        "  #  include <game/sim/Order.h>\n");
  write("engine/render/Draw.cpp",
        "#include \"engine/nav/NavMesh.h\"\n"
        "#include \"../ui/Fonts.h\"\n"
        "#include \"../render/Camera.h\"\n"
        "#include \"app/GameStart.h\"\n"
        "#include \"engine/extra/Thing.h\"\n");
  write("engine/extra/Thing.h", "#pragma once\n");
  // Neither this file nor the next may be reported, as their extensions are not source ones.
  write("engine/CMakeLists.txt", "#include \"game/x.h\"\n");
  write("engine/scenefile/FORMAT.md", "#include \"game/x.h\"\n");

  const std::vector<std::string> faults = LayeringFaults(root, "core|scene|nav render|ui");
  fs::remove_all(root);
  // In path order, then line order. Draw.cpp:3 is absent because "../render/Camera.h" leads back
  // to its own folder.
  const std::vector<std::string> expected = {
      "engine/core/Bad.h:2: core includes engine/scene/World.h, from a folder after it",
      "engine/extra/Thing.h: the folder extra is not in the engine's folder order",
      "engine/render/Draw.cpp:1: render includes engine/nav/NavMesh.h, from a peer folder",
      "engine/render/Draw.cpp:2: render includes engine/ui/Fonts.h, from a folder after it",
      "engine/render/Draw.cpp:4: the engine includes app/GameStart.h",
      "engine/render/Draw.cpp:5: engine/extra/Thing.h: the folder extra is not in the engine's folder order",
      "engine/scene/World.h:5: the engine includes game/sim/Order.h",
  };
  EXPECT_EQ(faults, expected);
}

}  // namespace
