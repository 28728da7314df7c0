/*
 * Ties the collection pages and their helper components to the names they are created by, then
 * hands the five main pages to UIManager.
 */
#include "game/screens/CollectPages.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/screens/BoxPage.h"
#include "game/screens/EquipInfoPage.h"
#include "game/screens/EquipPage.h"
#include "game/screens/SevenDayPage.h"
#include "game/screens/ShopPage.h"
#include "game/screens/TreasurePage.h"
#include "game/ui/UIManager.h"
#include "game/ui/Widgets.h"

void CollectPages::Register() {
  RegisterGameUIComponents();
  // The name is the key of each type. Pages take it from their PageName constant, while the helper
  // components use literals, which have to stay equal to the names written in the page files.
  engine::RegisterComponentType<ShopPage>(ShopPage::PageName);
  engine::RegisterComponentType<ShopProbabilityPage>(ShopProbabilityPage::PageName);
  engine::RegisterComponentType<BoxPage>(BoxPage::PageName);
  engine::RegisterComponentType<BoxSpine>("BoxSpine");
  engine::RegisterComponentType<EquipFlyView>("EquipFlyView");
  engine::RegisterComponentType<EquipPage>(EquipPage::PageName);
  engine::RegisterComponentType<EquipItem>("EquipItem");
  engine::RegisterComponentType<EquipPart>("EquipPart");
  engine::RegisterComponentType<RoleDrag>("RoleDrag");
  engine::RegisterComponentType<RoleEquipment>("RoleEquipment");
  engine::RegisterComponentType<EquipInfoPage>(EquipInfoPage::PageName);
  engine::RegisterComponentType<TotalBoostsPage>(TotalBoostsPage::PageName);
  engine::RegisterComponentType<SevenDayPage>(SevenDayPage::PageName);
  engine::RegisterComponentType<TreasurePage>(TreasurePage::PageName);
  engine::RegisterComponentType<TreasureInfoPage>(TreasureInfoPage::PageName);

  // The other four pages (ShopProbabilityPage, EquipInfoPage, TotalBoostsPage and
  // TreasureInfoPage) are registered only as component types above, so a new page meant to open by
  // name needs a line in both groups.
  UIManager::RegisterPage<ShopPage>();
  UIManager::RegisterPage<BoxPage>();
  UIManager::RegisterPage<EquipPage>();
  UIManager::RegisterPage<SevenDayPage>();
  UIManager::RegisterPage<TreasurePage>();
}
