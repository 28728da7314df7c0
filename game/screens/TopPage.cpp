#include "game/screens/TopPage.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UISystem.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/ui/UIManager.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

std::function<void()> TopPage::openShopPage;
std::function<void()> TopPage::openSetPage;

namespace {
const engine::RunStateReset kForget{"TopPage", [] {
                                      TopPage::openShopPage = nullptr;
                                      TopPage::openSetPage = nullptr;
                                    }};
}  // namespace

namespace {

constexpr int32_t GuideUpEquip = 8;

std::string LettersOnly(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::isalpha(static_cast<unsigned char>(c))) out += c;
  return out;
}

// The digits and points of a money text as a number; false when none parse.
bool NumberPart(const std::string& s, float& out) {
  std::string digits;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') digits += c;
  const char* end = digits.data() + digits.size();
  auto [p, ec] = std::from_chars(digits.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

void TopPage::Register() {
  UICurrencyCollect::Register();
  engine::RegisterComponentType<TopPage>(PageName);
}

void TopPage::OnOpen() {
  engine::GameObject* root = &gameObject();
  if (auto* t = GetChild(root, "top/gold/txtValue")) txtGold = t->Self();
  if (auto* t = GetChild(root, "top/diamond/txtValue")) txtDiamond = t->Self();
  InitTop();
  startDiamNum = BigDecimal(GameData::diamond());
  startNum = GameData::gold();
  // A page opened before the bar (the sign-in's first showing comes up with the main
  // screen) may hide some of the bar's buttons: its focus says so again.
  if (!UIManager::activePages.empty())
    if (BasePage* p = UIManager::activePages.back().Get(); p && p->gameObject().activeInHierarchy())
      p->OnFocus();
}

void TopPage::InitTop() {
  engine::GameObject* root = &gameObject();
  if (auto* g = GetChild(root, "GoldCollect"))
    goldCollect = engine::Ref<UICurrencyCollect>(g->GetComponent<UICurrencyCollect>());
  if (auto* d = GetChild(root, "DiamondCollect"))
    diamondCollect = engine::Ref<UICurrencyCollect>(d->GetComponent<UICurrencyCollect>());
  ShowMoney(txtGold, GameData::gold());
  ShowMoney(txtDiamond, BigDecimal(GameData::diamond()));
  SetButtonAction(GetChild(root, "top/gold/btnAdd"), [] { engine::Log::Error("TODO"); });
  const auto shop = [] {
    if (openShopPage)
      openShopPage();
    else
      UIManager::OpenPageAsync("ShopPage");
  };
  if (auto* b = GetChild(root, "top/diamond/btnAdd")) {
    btnAddDiamond = b->Self();
    SetButtonAction(b, shop);
  }
  if (auto* b = GetChild(root, "top/btnShop")) {
    btnShop = b->Self();
    SetButtonAction(b, shop);
  }
  if (auto* b = GetChild(root, "top/btnSet")) {
    btnSet = b->Self();
    SetButtonAction(b, [] {
      if (openSetPage)
        openSetPage();
      else
        UIManager::OpenPageAsync("SetPage");  // registered as a dialog
    });
  }
  RefreshShopButtons();
}

void TopPage::RefreshShopButtons() {
  const bool shown = GameData::IsCompleteGuide(GuideUpEquip);
  if (auto* b = btnShop.Get()) b->SetActive(shown);
  if (auto* b = btnAddDiamond.Get()) b->SetActive(shown);
}

std::vector<Ostrel::RemoveAction> TopPage::GetEvents() {
  return {
      EventSystem::RegistEvent(GameEventCode::OnCompleteUpEquipGuid, this, &TopPage::RefreshShopButtons),
      EventSystem::RegistEvent(GameEventCode::OnGoldOrDiamondChange, this, &TopPage::OnGoldOrDiamondChange),
      EventSystem::RegistEvent(GameEventCode::OnTopPageHideSetButton, this, &TopPage::OnTopPageHideSetButton),
      EventSystem::RegistEvent(GameEventCode::OnTopPageHideShopButton, this,
                               &TopPage::OnTopPageHideShopButton),
      EventSystem::RegistEvent(GameEventCode::SetTopPageActive, this, &TopPage::SetTopPageActive),
      EventSystem::RegistEvent(GameEventCode::PlayCoinFly, this, &TopPage::PlayCoinFly),
      EventSystem::RegistEvent(GameEventCode::PlayDiamondFly, this, &TopPage::PlayDiamondFly),
  };
}

void TopPage::OnTopPageHideSetButton(bool visible) {
  if (auto* b = btnSet.Get()) b->SetActive(visible);
}

void TopPage::OnTopPageHideShopButton(bool visible) {
  if (auto* b = btnShop.Get()) b->SetActive(visible);
  if (auto* b = btnAddDiamond.Get()) b->SetActive(visible);
}

void TopPage::SetTopPageActive(bool state) { gameObject().SetActive(state); }

void TopPage::PlayCoinFly() { Fly(goldCollect.Get(), "top/gold/gold", 0); }
void TopPage::PlayDiamondFly() { Fly(diamondCollect.Get(), "top/diamond/gold", 1); }

void TopPage::Fly(UICurrencyCollect* collect, const char* target, int priceType) {
  if (!collect) return;
  engine::GameObject* icon = GetChild(&gameObject(), target);
  if (!icon) return;
  engine::ui::UISystem::Layout();
  // Screen pixels from the top-left, turned into canvas units from the fly-in's node.
  const engine::Vec2 from = engine::ui::UISystem::ScreenRect(collect->gameObject()).center();
  const engine::Vec2 to = engine::ui::UISystem::ScreenRect(*icon).center();
  const float k = engine::ui::UISystem::ScaleOf(*icon);
  // The amount is always 10: the icon count comes from the component's settings.
  collect->BoombToCollectCurrency(10, {(to.x - from.x) / k, (from.y - to.y) / k}, priceType);
}

void TopPage::OnGoldOrDiamondChange() {
  UpdateCounter(txtGold, startNum, GameData::gold(), true);
  UpdateCounter(txtDiamond, startDiamNum, BigDecimal(GameData::diamond()), false);
}

void TopPage::ShowMoney(engine::ObjectRef target, const BigDecimal& value) {
  if (engine::GameObject* go = target.Get()) SetTextContent(go, GetGameGoldText(value));
}

void TopPage::UpdateCounter(engine::ObjectRef target, BigDecimal& remembered, const BigDecimal& now,
                            bool gold) {
  if (now <= remembered) {
    remembered = now;
    ShowMoney(target, now);
    return;
  }
  const std::string oldText = GetGameGoldText(remembered);
  const std::string newText = GetGameGoldText(now);
  float from = 0, to = 0;
  if (!NumberPart(oldText, from) || !NumberPart(newText, to)) {
    // A text without a number ("MAX") cannot be counted: show the value as it is.
    remembered = now;
    ShowMoney(target, now);
    return;
  }
  if (from == to) return;
  StartSequence(CountUp(target, from, to, LettersOnly(newText), gold));
}

namespace {

bool Blank(const std::string& suffix) {
  for (char c : suffix)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}
long long Whole(float value) { return static_cast<long long>(std::trunc(value)); }
// The default rounding mode is to nearest, ties to even.
double Hundredths(float value) { return std::nearbyint(double(value) * 100.0); }

// fmt's shortest text of `hundredths` / 100, written without fmt where that is plain: for
// a whole number of hundredths in [0, 1e15) it is the number's digits with a point before
// the last two, trailing zeros and a bare point dropped. Below 1e13 neighbouring doubles
// lie much closer than a hundredth, so no shorter text reads back as the same number, and
// fmt writes numbers of that size without an exponent. Anything else goes through fmt.
void AppendRounded(std::string& out, double hundredths) {
  if (!(hundredths >= 0.0 && hundredths < 1e15) || std::signbit(hundredths)) {
    fmt::format_to(std::back_inserter(out), "{}", hundredths / 100.0);
    return;
  }
  const auto n = static_cast<long long>(hundredths);
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, n / 100).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
  const int cents = static_cast<int>(n % 100);
  if (cents == 0) return;
  out.push_back('.');
  out.push_back(static_cast<char>('0' + cents / 10));
  if (cents % 10 != 0) out.push_back(static_cast<char>('0' + cents % 10));
}

}  // namespace

std::string TopPage::CountText(float value, const std::string& suffix) {
  return CountTexts(suffix).For(value);
}

TopPage::CountTexts::CountTexts(std::string suffix) : suffix_(std::move(suffix)), blank_(Blank(suffix_)) {}

const std::string& TopPage::CountTexts::For(float value) {
  if (blank_) {
    const long long whole = Whole(value);
    if (!known_ || whole != whole_) text_ = fmt::format("{}{}", whole, suffix_);
    whole_ = whole;
  } else {
    const double hundredths = Hundredths(value);
    const double rounded = hundredths / 100.0;
    if (!known_ || !engine::SameBits(rounded, rounded_)) {
      text_.clear();
      AppendRounded(text_, hundredths);
      text_ += suffix_;
    }
    rounded_ = rounded;
  }
  known_ = true;
  return text_;
}

engine::Sequence TopPage::CountUp(engine::ObjectRef target, float from, float to, std::string suffix,
                                  bool gold) {
  float t = 0.0f;
  CountTexts texts(std::move(suffix));
  while (true) {
    t += engine::Time::deltaTime();
    const float k = std::min(t / CountUpTime, 1.0f);
    if (engine::GameObject* go = target.Get()) SetTextContent(go, texts.For(from + (to - from) * k));
    if (k >= 1.0f) break;
    co_await engine::NextFrame{};
  }
  if (gold) {
    startNum = GameData::gold();
    ShowMoney(target, startNum);
  } else {
    startDiamNum = BigDecimal(GameData::diamond());
    ShowMoney(target, startDiamNum);
  }
}
