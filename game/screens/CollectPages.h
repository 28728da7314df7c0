#pragma once
// The pages of the things to collect (shop, boxes, equipment, the seven-day sign-in,
// treasures): their component types for the page files, and each page openable by name
// through UIManager ("ShopPage", "BoxPage", "EquipPage", "SevenDayPage", "TreasurePage";
// the dialogs they open are opened by type).
class CollectPages {
 public:
  static void Register();
};
