/*
 * Draws the store table as blocks of goods and carries out purchases. Opening builds the groups,
 * then RefreshContent draws them through nested item lists down to DrawGoods, which works out
 * limits and price and hands the result to the buy button. Focus, a change of gold or diamonds, a
 * finished countdown and a purchase lead back to drawing, so what is shown is worked out afresh
 * from GameData. Purchase and countdown-end callbacks hold checked references, as the page or item
 * may be gone by then.
 */
#include "game/screens/ShopPage.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "game/config/BoxConfig.h"
#include "game/config/ConfigManager.h"
#include "game/config/StoreConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/GoodsReward.h"
#include "game/screens/PageSprites.h"
#include "game/services/AdsTools.h"
#include "game/services/SdkRecorder.h"
#include "game/ui/ItemList.h"
#include "game/ui/UIManager.h"
#include "game/util/CountDown.h"
#include "game/util/TimeTool.h"

using engine::GameObject;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

void SetAtlasSprite(GameObject* go, const std::string& sprite) { PageSprites::Set(go, sprite); }

std::string LayoutName(GoodsLayoutType layout) {
  switch (layout) {
    case GoodsLayoutType::Layout_1X2:
      return "Layout_1X2";
    case GoodsLayoutType::Layout_1X3:
      return "Layout_1X3";
  }
  return std::to_string(static_cast<int>(layout));
}

std::string PriceTypeName(int type) {
  switch (static_cast<GoodsPriceType>(type)) {
    case GoodsPriceType::Gold:
      return "Gold";
    case GoodsPriceType::Diamond:
      return "Diamond";
    case GoodsPriceType::Ads:
      return "Ads";
  }
  return std::to_string(type);
}

// Whole seconds of a countdown's time left, as it shows them.
int64_t Shown(float seconds) { return static_cast<int64_t>(std::ceil(std::max(seconds, 0.0f))); }

}  // namespace

// ---- ShopPage

void ShopPage::OnOpen() {
  SetButtonAction(GetChild(&gameObject(), "btnClose"), [] { UIManager::CloseCurPage(); });
  // The flag means visible, despite the event's name: TopPage passes it straight to SetActive, so
  // false hides the buttons and the true sent by OnClose shows them again.
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideSetButton, false);
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideShopButton, false);
  BuildGroups();
  RefreshContent();
}

// The hiding is repeated here because TopPage, when it opens after this page, may show its shop
// buttons and then calls OnFocus on the last active page. The groups are kept and just drawn
// again.
void ShopPage::OnFocus() {
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideSetButton, false);
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideShopButton, false);
  RefreshContent();
}

void ShopPage::OnClose() {
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideSetButton, true);
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideShopButton, true);
}

// A price's colour and the buy button's affordable flag are fixed when a good is drawn, so a
// change of money has to redraw them.
std::vector<Ostrel::RemoveAction> ShopPage::GetEvents() {
  return {EventSystem::RegistEvent(GameEventCode::OnGoldOrDiamondChange, this, &ShopPage::RefreshContent)};
}

// Rows with one tab join even when they are apart in the table: tabs A, B, A give group A with
// rows 0 and 2, then group B with row 1. The groups point at rows owned by
// ConfigManager::storeConfigs, so they hold only while that table stays loaded.
void ShopPage::BuildGroups() {
  groups.clear();
  for (const auto& row : ConfigManager::storeConfigs) {
    GoodsGroup* group = nullptr;
    for (GoodsGroup& g : groups)
      if (g.storeConfig->Tab == row->Tab) group = &g;
    if (!group) group = &groups.emplace_back(GoodsGroup{.storeConfig = row.get(), .storeConfigs = {}});
    group->storeConfigs.push_back(row.get());
  }
}

void ShopPage::RefreshContent() {
  GameObject* node = GetChild(&gameObject(), "content/list");
  auto* list = node ? node->GetComponent<ItemList>() : nullptr;
  if (!list) return;
  list->SetContent(int(groups.size()), [this](int i, GameObject* row) { DrawGroup(groups[size_t(i)], row); });
}

void ShopPage::DrawGroup(const GoodsGroup& group, GameObject* row) {
  GameObject* root = GetChild(row, "root_1X2");
  SetShown(root, false);
  const StoreConfig& first = *group.storeConfig;
  if (first.layout != GoodsLayoutType::Layout_1X2) {
    engine::Log::Info("TODO:{0}", LayoutName(first.layout));
    return;
  }
  SetShown(root, true);
  SetAtlasSprite(GetChild(root, "tab"), first.Tab_Banner);
  SetTextContent(GetChild(root, "tab/txtTitle"), first.Tab);
  GameObject* goods = GetChild(root, "goodsList");
  if (auto* list = goods ? goods->GetComponent<ItemList>() : nullptr) {
    // Copied into the callback, which may draw items after this call has returned and the group
    // reference is gone.
    const std::vector<const StoreConfig*> rows = group.storeConfigs;
    list->SetContent(int(rows.size()),
                     [this, rows](int i, GameObject* item) { DrawGoods(*rows[size_t(i)], item); });
  }
}

void ShopPage::DrawGoods(const StoreConfig& config, GameObject* item) {
  // An item can be drawn many times over, so its optional parts start hidden and the branches
  // below show those that apply.
  for (const char* p : {"btnTip", "top/txtCount", "txtCD", "top/txtBuyTimes", "top/name/icon"})
    SetShown(GetChild(item, p), false);
  PageSprites::Set(GetChild(item, "icon"), config.Icon, true, true);
  SetTextContent(GetChild(item, "top/name/txtName"), config.Name);

  bool cooling = false, usedUp = false, affordable = true;
  GameObject* txtCD = GetChild(item, "txtCD");
  auto* countDown = txtCD ? txtCD->GetComponent<CountDown>() : nullptr;
  const engine::ObjectRef itemRef(item);
  const StoreConfig* cfg = &config;
  // Draws the good again when a countdown has run out.
  auto redraw = [self = engine::Ref<ShopPage>(this), cfg, itemRef] {
    ShopPage* page = self.Get();
    if (GameObject* it = itemRef.Get(); page && it) page->DrawGoods(*cfg, it);
  };
  auto startCountDown = [this, countDown, txtCD, redraw](int64_t seconds) {
    SetShown(txtCD, true);
    if (!countDown) return;
    const engine::Ref<CountDown> cd(countDown);
    const engine::ObjectRef text(txtCD);
    countDown->SetContent(
        float(seconds),
        [this, cd, text] {
          // The time left is rounded up: 59.2 seconds reads as 60, so zero appears just when the
          // time is gone.
          if (CountDown* c = cd.Get()) SetTextContent(text.Get(), TimeTool::SecondsFormat(Shown(c->time)));
        },
        redraw);
  };

  // A good may carry several limits, and either cooling or usedUp is enough to close it. In a
  // limit's args, index 1 is the cooldown or period and index 2 the purchases allowed. A missing
  // value counts as 0, and an allowance of 0 is used up from the start.
  for (const StoreConfig::CommonArg& limit : config.GetTimeArgs()) {
    if (limit.type() == static_cast<int>(GoodsBuyLimitType::CD)) {
      const int64_t cd = limit.args.size() > 1 ? limit.args[1] : 0;
      const int64_t remaining = std::max<int64_t>(GameData::GetGoodsRemainderCD(config, cd), 0);
      cooling = remaining > 0;
      SetShown(txtCD, cooling);
      if (cooling) startCountDown(remaining);
    } else if (limit.type() == static_cast<int>(GoodsBuyLimitType::Times)) {
      const int64_t period = limit.args.size() > 1 ? limit.args[1] : 0;
      const int allowed = limit.args.size() > 2 ? limit.args[2] : 0;
      // A period of zero would make the modulo below divide by zero, so such a row is logged and
      // sets no limit.
      if (period <= 0) {
        engine::Log::Error("错误的购买限制配置 Id:{0} Type:{1}", config.Id, limit.type());
        continue;
      }
      // Windows start at whole multiples of the period in local time (local midnight for a
      // day); the second on a boundary belongs to the window it starts.
      const int64_t now = TimeTool::GetLocalTimeStamp();
      // The second modulo keeps the result in 0 to period - 1 even for a negative time, where %
      // alone gives a negative remainder. With a period of 86400 and now at 90000, into is 3600:
      // the window began at 86400 and its countdown starts from 82800.
      const int64_t into = ((now % period) + period) % period;
      const int count = GameData::GetGoodsBuyCount(config, now - into);
      SetShown(GetChild(item, "top/txtBuyTimes"), true);
      SetTextContent(GetChild(item, "top/txtBuyTimes"), fmt::format("{0}/{1}", count, allowed));
      usedUp = count >= allowed;
      // A cooldown found before this limit keeps the text, as the item has one countdown. The
      // redraw at its end looks at this limit again and starts the window's countdown if it is
      // still needed.
      if (!cooling) {
        SetShown(txtCD, usedUp);
        if (usedUp) startCountDown(period - into);
      }
    } else {
      engine::Log::Info("TODO:{0}", limit.type());
    }
  }
  SetShown(GetChild(item, "btnBuy/bg2"), cooling || usedUp);

  GameObject* btnBuy = GetChild(item, "btnBuy");
  GameObject* priceIcon = GetChild(item, "btnBuy/horgruop/icon/icon");
  GameObject* priceText = GetChild(item, "btnBuy/horgruop/txtGold");
  const int priceType = config.GetPriceArg().type();
  const int price = config.GetPriceArg().args.size() > 1 ? config.GetPriceArg().args[1] : 0;
  const bool open = !cooling && !usedUp;
  switch (static_cast<GoodsPriceType>(priceType)) {
    case GoodsPriceType::Ads:
      SetAtlasSprite(priceIcon, "gold_3");
      SetTextContent(priceText, "Free");
      break;
    case GoodsPriceType::Diamond:
      SetAtlasSprite(priceIcon, ConfigManager::GetMoneyIconString(MoneyType::Diamond));
      affordable = GameData::diamond() >= price;
      SetTextContent(priceText, std::to_string(price), PriceColor(affordable));
      break;
    case GoodsPriceType::Gold:
      SetAtlasSprite(priceIcon, ConfigManager::GetMoneyIconString(MoneyType::Gold));
      affordable = BigDecimal(price) <= GameData::gold();
      SetTextContent(priceText, std::to_string(price), PriceColor(affordable));
      break;
    default:
      engine::Log::Info("TODO:{0}", PriceTypeName(priceType));
      btnBuy = nullptr;
      break;
  }
  if (btnBuy)
    SetButtonAction(btnBuy, [this, cfg, itemRef, open, affordable] { Buy(*cfg, itemRef, open, affordable); });

  switch (config.Type) {
    case GoodsType::Box: {
      // A missing box row still draws: the count reads "0 items" and the tip button opens nothing.
      const BoxConfig* box = ConfigManager::GetConfig<BoxConfig>(config.GetItemId());
      SetShown(GetChild(item, "btnTip"), true);
      SetShown(GetChild(item, "top/txtCount"), true);
      SetTextContent(GetChild(item, "top/txtCount"), fmt::format("{0} items", box ? box->Quantity : 0));
      SetButtonAction(GetChild(item, "btnTip"), [box] {
        if (box) UIManager::OpenTipPageAsync<ShopProbabilityPage>(box);
      });
      break;
    }
    case GoodsType::Money:
      SetShown(GetChild(item, "top/name/icon"), true);
      SetAtlasSprite(GetChild(item, "top/name/icon/icon"),
                     ConfigManager::GetMoneyIconString(static_cast<MoneyType>(config.GetItemId())));
      // Replaces the table name set above with the amount itself.
      SetTextContent(GetChild(item, "top/name/txtName"), GetGameGoldText(BigDecimal(config.GetItemCount())));
      break;
    default:
      engine::Log::Info("TODO:{0}", GoodsReward::TypeName(config.Type));
      break;
  }
}

void ShopPage::Buy(const StoreConfig& config, engine::ObjectRef item, bool open, bool affordable) {
  if (!open || !affordable) return;
  const StoreConfig* cfg = &config;
  const int price = config.GetPriceArg().args.size() > 1 ? config.GetPriceArg().args[1] : 0;
  auto redraw = [self = engine::Ref<ShopPage>(this), cfg, item] {
    ShopPage* page = self.Get();
    if (GameObject* it = item.Get(); page && it) page->DrawGoods(*cfg, it);
  };
  switch (static_cast<GoodsPriceType>(config.GetPriceArg().type())) {
    case GoodsPriceType::Ads: {
      // Runs when the advert ends, possibly after the shop has closed. The goods are still
      // granted, as OnBuyGoods is static and needs no page; redraw then does nothing. An
      // unrewarded advert grants nothing and records no purchase.
      auto done = [cfg, redraw](bool rewarded) {
        if (!rewarded) return;
        OnBuyGoods(*cfg);
        GameData::OnBuyGoods(*cfg);
        redraw();
      };
      AdsTools::ShowReward(done, AdsType::Get_Gems);
      break;
    }
    case GoodsPriceType::Diamond:
      // The goods are granted, then the price is taken and the purchase recorded. Redraw comes
      // last so that limits, counters and the price colour are read from GameData after all of it.
      OnBuyGoods(config);
      GameData::DelDiamond(price);
      GameData::OnBuyGoods(config);
      redraw();
      SdkRecorder::Buy("Buy_Box");
      break;
    case GoodsPriceType::Gold:
      OnBuyGoods(config);
      GameData::DelGold(BigDecimal(price));
      GameData::OnBuyGoods(config);
      redraw();
      break;
    default:
      break;
  }
}

void ShopPage::OnBuyGoods(const StoreConfig& config) {
  GoodsReward::Grant(config.Type, config.GetItemId(), config.GetItemCount());
}

// ---- ShopProbabilityPage

void ShopProbabilityPage::OnOpen(const BoxConfig* boxConfig) {
  GameObject* root = &gameObject();
  // Set before the null check, so the page can be closed even when it was opened without a box.
  SetButtonAction(GetChild(root, "content/btnClose"), [] { UIManager::CloseCurPage(); });
  if (!boxConfig) return;
  SetTextContent(GetChild(root, "content/lblTitle"), boxConfig->Name);
  GameObject* node = GetChild(root, "content/probability");
  auto* list = node ? node->GetComponent<ItemList>() : nullptr;
  if (!list) return;
  const std::vector<std::pair<int, int>> odds = boxConfig->GetProbability();
  list->SetContent(int(odds.size()), [this, odds](int i, GameObject* row) {
    // Qualities start at 1 while the odds list starts at 0, so entry 0 is quality 1. The pair's
    // second value is printed as it stands, without scaling: 25 reads as "25%".
    const int quality = i + 1;
    SetAtlasSprite(row, ConfigManager::GetUnknownEquipFrameByQuality(quality));
    SetTextContent(GetChild(row, "txtName"), ConfigManager::GetEquipQualityName(quality));
    SetTextContent(GetChild(row, "txtValue"), fmt::format("{0}%", odds[size_t(i)].second));
  });
}
