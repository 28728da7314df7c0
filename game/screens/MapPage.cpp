/*
 * Fills the chapter map when the page opens. ReadFields takes the chapter roots from the layout;
 * OnOpen then picks the root of the player's chapter, resets its scroll, sets the chapter pictures
 * and pairs the chapter's level rows with the map points. Roots and points are matched by
 * position, so their order in the layout matters.
 */
#include "game/screens/MapPage.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/Fields.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"
#include "game/shell/GameAsset.h"
#include "game/ui/UIManager.h"

void MapPage::Register() { engine::RegisterComponentType<MapPage>(PageName); }

void MapPage::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, PageName);
  maps = f.Nodes("maps");
}

void MapPage::OnOpen() {
  // Bound before the early returns below, so the page can still be closed when the level has no
  // config row or the chapter no root.
  SetButtonAction(GetChild(&gameObject(), "content/btnClose"), [] { UIManager::CloseCurPage(); });
  const int playerLevel = GameData::level();
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(playerLevel);
  if (!level) return;
  engine::GameObject* root = nullptr;
  for (size_t i = 0; i < maps.size(); ++i) {
    engine::GameObject* m = maps[i].Get();
    // Chapters count from 1 and maps from 0: chapter 2 shows maps[1]. The loop runs on past the
    // match so that the other roots get hidden.
    const bool mine = int(i) + 1 == level->Chapter;
    SetShown(m, mine);
    if (mine) root = m;
  }
  if (!root) {
    engine::Log::Error("找不到该章节的预制体:{0}", level->Chapter);
    return;
  }
  if (auto* scroll = root->GetComponent<engine::ui::ScrollRect>()) {
    // The scroll needs the rectangles of this opening's layout.
    engine::ui::UISystem::Layout();
    scroll->SetHorizontalNormalizedPosition(0.0f);
    scroll->SetVerticalNormalizedPosition(0.0f);
  }
  const auto sprite = [](engine::GameObject* go, const std::string& name) {
    if (auto* image = go ? go->GetComponent<engine::ui::Image>() : nullptr)
      GameAsset::SetSprite(image, name, false);
  };
  engine::GameObject* content = GetChild(root, "Viewport/Content");
  sprite(GetChild(root, "Viewport/Content/chapterIcon"), level->ChapterIcon);
  sprite(GetChild(root, "Viewport/Content/chapterName"), level->ChapterNameIcon);
  if (!content) return;

  std::vector<engine::GameObject*> points;
  for (engine::Transform* child : content->transform().children())
    if (child->gameObject().name().starts_with("map_point")) points.push_back(&child->gameObject());
  std::vector<const LevelConfig*> levels;
  for (const auto& row : ConfigManager::levelConfigs)
    if (row && row->Chapter == level->Chapter) levels.push_back(row.get());
  for (size_t i = 0; i < levels.size(); ++i) {
    // Rows and points pair by index: 6 rows on 5 points log once and leave the sixth row undrawn,
    // while points beyond the last row are not touched.
    if (i >= points.size()) {
      engine::Log::Error("该章节的关卡数量大于界面的关卡数量 章节:{0}", level->Chapter);
      break;
    }
    engine::GameObject* point = points[i];
    const LevelConfig& l = *levels[i];
    // At player level 3 the rows with Id 1 to 3 are unlocked and the row with Id 4 is locked.
    const bool unlocked = playerLevel >= l.Id;
    engine::GameObject* unlock = GetChild(point, "unlock");
    engine::GameObject* lock = GetChild(point, "lock");
    SetShown(unlock, unlocked);
    SetShown(lock, !unlocked);
    if (unlocked) {
      sprite(GetChild(unlock, "icon"), l.BigMapIcon);
      SetTextContent(GetChild(unlock, "txtName"), l.LevelName);
    } else {
      SetTextContent(GetChild(lock, "txtName"), l.LevelName);
    }
  }
}
