/*
 * Writes a synthetic scene and the guest prefab it refers to into a temporary asset folder, and
 * returns that folder's path for a benchmark to load from. The layout comes from fixed numbers
 * alone, so repeated calls describe the same level.
 */
#pragma once
// The benchmarks' generated level, shared so the navigation and scene-load figures are
// measured on the same scene.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace benchlevel {

// A generated level far larger than the shipped ones: a 40 x 60 floor, 150 tables with
// four chairs and a seated guest (a prefab instance) each, walls around.
inline std::filesystem::path WriteLargeLevel() {
  namespace fs = std::filesystem;
  // The folder name is fixed and nothing is removed afterwards: a later call overwrites the two
  // files in place, so two processes should not write here at the same time.
  const fs::path root = fs::temp_directory_path() / "diner-bench-large-level";
  fs::create_directories(root / "GameAssets/Scene");
  fs::create_directories(root / "GameAssets/Prefab");
  using nlohmann::json;
  json guest = {
      {"kind", "prefab"},
      {"version", 1},
      {"root",
       {{"name", "guest"},
        {"renderer", {{"kind", "emoji"}, {"glyph", "🙂"}}},
        {"animator", {{"states", json::array({{{"name", "Sit"}, {"length", 1.0}, {"loop", true}}})}}},
        {"children", json::array({{{"name", "Head"}}, {{"name", "Hand"}}})}}}};
  // The stream is a temporary, so the file is flushed and closed at the end of this statement. The
  // scene file below is written the same way and is complete before the path is returned.
  std::ofstream(root / "GameAssets/Prefab/guest.prefab") << guest.dump();
  json nodes = json::array();
  nodes.push_back({{"name", "Floor"},
                   {"nav", "floor"},
                   {"renderer", {{"kind", "solid"}, {"size", {40, 0.1, 60}}, {"color", "#DDCCAA"}}}});
  // A row is centre x, centre z, size x, size z. The floor is 40 by 60 around the origin, so its
  // edges, and the wall centres, lie at x = -20 and 20 and z = -30 and 30.
  const float walls[4][4] = {{0, -30, 40, 0.5f}, {0, 30, 40, 0.5f}, {-20, 0, 0.5f, 60}, {20, 0, 0.5f, 60}};
  for (int i = 0; i < 4; ++i)
    nodes.push_back({{"name", "Wall" + std::to_string(i)},
                     {"nav", "obstacle"},
                     {"transform", {{"position", {walls[i][0], 0, walls[i][1]}}}},
                     {"collider", {{"center", {0, 1, 0}}, {"size", {walls[i][2], 2, walls[i][3]}}}}});
  json tables = json::array();
  for (int gx = 0; gx < 10; ++gx)
    for (int gz = 0; gz < 15; ++gz) {
      json chairs = json::array();
      const float off[4][2] = {{0.9f, 0}, {-0.9f, 0}, {0, 0.9f}, {0, -0.9f}};
      for (int c = 0; c < 4; ++c)
        chairs.push_back({{"name", "Chair" + std::to_string(c)},
                          {"transform", {{"position", {off[c][0], 0, off[c][1]}}}},
                          {"renderer", {{"kind", "solid"}, {"size", {0.4, 0.5, 0.4}}}}});
      // The guest takes the same offset as Chair0, which seats it there. Being children, chairs
      // and guest move and turn with their table.
      chairs.push_back(
          {{"prefab", "Assets/GameAssets/Prefab/guest.prefab"}, {"transform", {{"position", {0.9, 0, 0}}}}});
      // Names run from Table0 to Table149 (9 * 15 + 14). Positions step by 4 from -18 to 18 in x
      // and from -28 to 28 in z, inside the walls, and the rotation grows by column from 0 to 135
      // degrees.
      tables.push_back(
          {{"name", "Table" + std::to_string(gx * 15 + gz)},
           {"nav", "obstacle"},
           {"tag", "table"},
           {"transform",
            {{"position", {-18 + gx * 4.0f, 0, -28 + gz * 4.0f}}, {"rotation", {0, 15.0f * gx, 0}}}},
           {"collider", {{"center", {0, 0.4, 0}}, {"size", {1.2, 0.8, 1.2}}}},
           {"renderer", {{"kind", "solid"}, {"shape", "cylinder"}, {"radius", 0.6}, {"height", 0.8}}},
           {"children", chairs}});
    }
  nodes.push_back({{"name", "Tables"}, {"children", tables}});
  json scene = {{"kind", "scene"},
                {"version", 1},
                {"name", "Large"},
                {"navigation", {{"cellSize", 0.1}}},
                {"nodes", nodes}};
  std::ofstream(root / "GameAssets/Scene/Large.scene") << scene.dump();
  return root;
}

}  // namespace benchlevel
