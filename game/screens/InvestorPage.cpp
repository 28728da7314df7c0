/*
 * Shows a gift of gold and pays it out, either after a rewarded advert or, the first time, free
 * under the guide's spotlight. Register connects the page to the investor logic through a hook.
 * OnOpen fixes the amount once and picks one of the two claim paths; both pay that stored amount,
 * so a boost that runs out while the page is open does not change what was shown.
 */
#include "game/screens/InvestorPage.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UISystem.h"
#include "game/config/ConfigEnums.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/services/AdsTools.h"
#include "game/services/GuideManager.h"
#include "game/sim/GameCommon.h"
#include "game/sim/InvestorManager.h"
#include "game/ui/UIManager.h"
#include "game/util/Timer.h"

namespace {

// Room of the button's picture inside its rectangle: the spotlight's hole is the button's
// rectangle narrowed by this and heightened by kHoleTaller.
constexpr float kHoleNarrower = 180.0f;
constexpr float kHoleTaller = 20.0f;
constexpr float kHoleAbove = 30.0f;

}  // namespace

void InvestorPage::Register() {
  engine::RegisterComponentType<InvestorPage>(PageName);
  UIManager::RegisterTipPage<InvestorPage>();
  InvestorManager::hooks().openInvestorPage = [] { UIManager::OpenTipPageAsync<InvestorPage>(); };
}

BigDecimal InvestorPage::Gift() {
  // The integer part is taken here, so the label and the payment are the same whole number.
  return GameCommon::GetInvestorPrice(true, GameData::BoostRemainTime() > 0, ModelType::None, 0).GetIntPart();
}

void InvestorPage::OnOpen() {
  engine::GameObject* root = &gameObject();
  gift = Gift();
  SetGoldText(GetChild(root, "BG/BG/GoldContent/GoldNum"), gift, engine::Color(1, 1, 1, 1));
  SetButtonAction(GetChild(root, "BG/BG/CloseBtn"), [] { UIManager::CloseCurPage(); });
  engine::GameObject* claim = GetChild(root, "BG/BG/ClaimBtn");
  engine::GameObject* icon = GetChild(claim, "Image");
  engine::GameObject* text = GetChild(claim, "Text");
  if (GameData::IsCompleteGuideForced(GuideForcedConst::Investor)) {
    if (icon) icon->SetActive(true);
    SetTextContent(text, "Claim");
    SetButtonAction(claim, [this] { OnClaimByAdvert(); });
    return;
  }
  // The player's first investor: free, and shown under the spotlight.
  GameData::CompleteGuideForced(GuideForcedConst::Investor);
  // The guide step is already marked complete at this point, on showing rather than on claiming,
  // so the next opening takes the advert path even if this gift is not claimed.
  if (icon) icon->SetActive(false);
  SetTextContent(text, "Free");
  SetButtonAction(claim, [this] { OnClaimFree(); });
  if (!claim) return;
  engine::ui::UISystem::Layout();
  const engine::Rect r = engine::ui::UISystem::ScreenRect(*claim);
  const auto* rt = claim->GetComponent<engine::ui::RectTransform>();
  const engine::Vec2 pivot = rt ? rt->pivot : engine::Vec2{0.5f, 0.5f};
  const engine::Vec2 screen = engine::ui::UISystem::ScreenSize();
  const engine::Vec2 canvas = GuideManager::GuideCanvasSize();
  // These sizes divide below or scale the result; without them the spotlight is skipped and the
  // Free button still works.
  if (screen.x <= 0 || screen.y <= 0 || canvas.x <= 0) return;
  // The button's anchored point (its pivot) and size in the guide canvas's units, from
  // the canvas centre, y up; the window's rows run down.
  const float kx = canvas.x / screen.x, ky = canvas.y / screen.y;
  const engine::Vec2 point{r.x + r.width * pivot.x, r.y + r.height * (1.0f - pivot.y)};
  // With a 540 x 960 window and a 1080 x 1920 canvas both factors are 2, so a point at (270, 720)
  // becomes (0, -480), below the centre.
  const engine::Vec2 at{(point.x - screen.x * 0.5f) * kx, (screen.y * 0.5f - point.y) * ky};
  const engine::Vec2 size{r.width * kx - kHoleNarrower, r.height * ky + kHoleTaller};
  // The mask's callback holds a weak reference, so a tap after the page is gone does nothing.
  const engine::Ref<InvestorPage> self(this);
  GuideManager::SetGuideMask(
      at + engine::Vec2{0.0f, kHoleAbove}, size,
      [self] {
        if (InvestorPage* p = self.Get()) p->OnClaimFree();
      },
      false);
}

void InvestorPage::OnClose() {
  // The spotlight belongs to this page's free claim; it goes with the page.
  GuideManager::CloseGuideMask();
}

void InvestorPage::OnClaimByAdvert() {
  // The amount is copied because the page is closed below without waiting for the advert's result;
  // the callbacks must not touch the page.
  const BigDecimal amount = gift;
  AdsTools::ShowReward(
      [amount](bool granted) {
        if (!granted) return;
        Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::PlayCoinFly);
        Timer::Wait(1.0f, [amount] {
          if (GameData::IsMainProcess()) GameData::AddGold(amount);
        });
      },
      AdsType::Get_Investor);
  UIManager::CloseCurPage();
}

void InvestorPage::OnClaimFree() {
  const BigDecimal amount = gift;
  Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::PlayCoinFly);
  GameData::AddGold(amount);
  UIManager::CloseCurPage();
}
