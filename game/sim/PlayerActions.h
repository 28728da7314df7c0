#pragma once
// What a player does with the restaurant, in one place for every caller (the screens'
// buttons and the autoplayer): each operation checks what the button checks, takes the
// gold, writes the save record and raises the same events as a tap would. The screens keep
// only their own drawing (hiding a panel, refilling texts, star tips). Main thread only.
//
// The tutorial's close-the-current-hint step, analytics and haptic pulses of these taps are
// not made here: those services sit above or beside the simulation and join later.
#include <cstdint>
#include <vector>

class BuildMono;
class ProductionMono;
class StarConfig;
class UpgradeConfig;
class WaiterMono;

class PlayerActions {
 public:
  PlayerActions() = delete;

  // Moves the save record to restaurant `level` through the game's own level calls
  // (AddLevel upwards, with each passed level's box reward; DelLevel downwards). Call it
  // before the level is built. A level the table lacks is logged and nothing changes.
  static void MoveToLevel(int32_t level);

  // The unlock button: with gold >= the commodity's UnlockPrice and the station locked,
  // unlocks it, raises RefreshBuildTip, takes the price and completes guide 1. False (and
  // nothing changes) otherwise.
  static bool UnlockStation(BuildMono& station);

  struct LevelUpResult {
    bool done = false;
    const StarConfig* star = nullptr;  // the star reached by this level, owned by ConfigManager
  };
  // The level-up button: when IsCanUp holds, Up() (takes the price, pays a star's reward),
  // refreshes the main page's red dots and plays the coin effect at the station.
  static LevelUpResult LevelUpStation(BuildMono& station);

  // A tap on a slot's card box: opens the slot. False when it is open already or shows no
  // card box (its station's stars do not allow it yet).
  static bool OpenSlotCardBox(ProductionMono& slot);
  // A tap on a locked staff member's card box: opens the staff member. False when open.
  static bool OpenStaffCardBox(WaiterMono& staff);

  // The upgrades of the current restaurant not bought yet, in table order.
  static std::vector<const UpgradeConfig*> UnboughtUpgrades();
  // The purchase: when `row` belongs to the current restaurant, is not bought and gold >=
  // Cost: completes guide 2, takes the Cost, records the upgrade and makes its immediate
  // effect. False (and nothing changes) otherwise, also when a count effect's amount cannot
  // be read (logged): the gold is never taken for an effect that cannot be made.
  static bool BuyUpgrade(const UpgradeConfig& row);
  // The immediate change of a bought upgrade, by its effect type: more customers
  // (AddCustomer; Addfurniture with its furniture), more staff (AddAlmighty, AddReceNum,
  // AddProducerNum), the new walking speed (AlmighMove); other types only count through
  // the attributes. Throws ConfigFormatError for an effect that cannot be read.
  static void ApplyUpgradeEffect(const UpgradeConfig& row);
};
