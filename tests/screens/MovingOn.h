#pragma once
// What the moving-on tests share on top of StartedGame: the open page of a class, clicks on
// a node wherever it is, a save file written before the start, and a changed copy of the
// assets (a config row edited, a file renamed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"
#include "game/data/PlayerData.h"
#include "game/ui/UIManager.h"
#include "screens/StartedGame.h"
#include "support/GameFolder.h"
#include "support/Require.h"

namespace movingtest {

namespace fs = std::filesystem;

// The first page of class T in the constant, active and dialog lists; null when none.
template <class T>
T* FindPage() {
  for (const auto* list : {&UIManager::constPages, &UIManager::activePages, &UIManager::tipPages})
    for (const engine::Ref<BasePage>& p : *list)
      if (auto* page = dynamic_cast<T*>(p.Get())) return page;
  return nullptr;
}

// The node at `path` under `root`; ends the test when there is none.
inline engine::GameObject* NodeOf(engine::Component& root, const std::string& path) {
  engine::Transform* t = root.transform().Find(path);
  DINER_REQUIRE(t, "no node at " << path << " under " << root.name());
  return &t->gameObject();
}

// A press and release at the centre of `go`; true when the pointer reaches it (nothing
// drawn over it takes the press).
inline bool PressNode(engine::GameObject& go) {
  engine::ui::UISystem::Layout();
  const engine::Rect r = engine::ui::UISystem::ScreenRect(go);
  if (r.width <= 0 || r.height <= 0 || !go.activeInHierarchy()) return false;
  engine::ui::Graphic* hit = engine::ui::UISystem::HitTest(r.center());
  const bool reaches = hit && hit->transform().IsChildOf(&go.transform());
  engine::ui::UISystem::PointerDown(r.center());
  engine::ui::UISystem::PointerUp(r.center());
  return reaches;
}

// A press and release just inside the top-left corner of `go`, clear of what its middle
// holds; true when the pointer reaches it.
inline bool PressCorner(engine::GameObject& go) {
  engine::ui::UISystem::Layout();
  const engine::Rect r = engine::ui::UISystem::ScreenRect(go);
  const engine::Vec2 at{r.x + 5.0f, r.y + 5.0f};
  engine::ui::Graphic* hit = engine::ui::UISystem::HitTest(at);
  const bool reaches = go.activeInHierarchy() && hit && hit->transform().IsChildOf(&go.transform());
  engine::ui::UISystem::PointerDown(at);
  engine::ui::UISystem::PointerUp(at);
  return reaches;
}

// The save file a returning player left in `dir`.
inline void WriteSave(const fs::path& dir, const PlayerData& record) {
  fs::create_directories(dir);
  std::ofstream(dir / "PlayerData.data") << ToJson(record);
}

// The record as a new player of restaurant 1 has it after a while: its first station
// unlocked at `lv`, stamped `away` seconds before `now`.
inline PlayerData ReturningPlayer(int64_t now, int64_t away, int lv) {
  PlayerData d;
  d.level = 1;
  d._gold = "100";
  d.lastOfflineTime = now - away;
  d.IsfirstEnter = true;
  if (lv > 0)
    d.buildDatas.push_back(
        {.index = 0, .isUnlock = true, .lv = lv, .curProductionCount = 1, .unlockProductionMonos = {0}});
  d.guides = {1, 2, 3, 6};
  return d;
}

// A copy of the checkout's assets under `to`, with `edit(name, text)` applied to each config
// table's text ("config", "level"...). Answers the copy's folder.
inline fs::path CopyAssets(const fs::path& to,
                           const std::function<void(const std::string&, std::string&)>& edit) {
  const fs::path from = fs::path(DINER_SOURCE_DIR) / "assets";
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
  for (const auto& [name, text] : testsupport::ShippedTables()) {
    std::string t = text;
    edit(name, t);
    if (t != text) std::ofstream(to / "GameAssets/Config" / (name + ".json"), std::ios::trunc) << t;
  }
  return to;
}

// `text` with its first `from` replaced by `to`; ends the test when `from` is not there.
inline void ReplaceIn(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  DINER_REQUIRE(at != std::string::npos, "no \"" << from << "\" in the table");
  text.replace(at, from.size(), to);
}

}  // namespace movingtest
