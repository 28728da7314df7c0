// Investors in the real game, on restaurant 2 (whose row enables them): no investor before
// a station is unlocked, the first one InvestorCd seconds after the first unlock, one left
// alone leaving after InvestorAppearanceTime, the next after the cooldown; the gift worth
// InvestorIncome minutes of the stations' income, the first one free under the spotlight
// and the later ones through an advert.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "GuideGame.h"
#include "engine/loop/Time.h"
#include "engine/physics/BoxCollider.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/config/LevelConfig.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/InvestorPage.h"
#include "game/screens/TestAdPage.h"
#include "game/services/AdProvider.h"
#include "game/sim/InvestorManager.h"
#include "game/sim/PlayerActions.h"

namespace {

class InvestorTest : public GuideGame {
 protected:
  void Configure() override {
    game.level = 2;
    options.dt = 0.1;
    options.dtGiven = true;
    if (rowSaysNo)
      hooks.onSaveLoaded = [] {
        PlayerActions::MoveToLevel(2);
        const_cast<LevelConfig*>(ConfigManager::TryGetLevelConfig(2))->IsInvestor = 0;
      };
  }
  void SetUp() override {
    GuideGame::SetUp();
    if (HasFatalFailure()) return;
    // The tutorial's hints are not what these tests are about: all done.
    GuideManager::CloseCurGuide();
    Guides()->CloseMask();
    GameData::playerData->guides = {1, 2, 3, 4, 5, 6, 7, 8};
    level = ConfigManager::TryGetLevelConfig(GameData::level());
    ASSERT_TRUE(level && level->Id == 2 && level->IsInvestor == 1);
    ASSERT_NE(Investors(), nullptr) << "the level controller starts the investors where the level has them";
  }
  static InvestorManager* Investors() { return InvestorManager::I(); }
  static bool Present() { return Investors() && Investors()->isInvestor; }
  // Seconds of game time until `done`, stepping at most `limit` seconds; -1 when it never held.
  double SecondsUntil(const std::function<bool()>& done, double limit) {
    const double start = engine::Time::timeAsDouble();
    if (!app->StepUntil(done, int64_t(limit / options.dt) + 1)) return -1.0;
    return engine::Time::timeAsDouble() - start;
  }
  void Unlock(int index) {
    BuildMono* b = BuildManager::I()->buildMonos[size_t(index)].Get();
    GameData::AddGold(BigDecimal(b->commodityConfig->UnlockPrice));
    ASSERT_TRUE(PlayerActions::UnlockStation(*b));
  }
  static InvestorPage* OpenPage() {
    for (const auto& p : UIManager::tipPages)
      if (auto* page = dynamic_cast<InvestorPage*>(p.Get())) return page;
    return nullptr;
  }
  static engine::GameObject* PageNode(const char* path) {
    InvestorPage* p = OpenPage();
    engine::Transform* t = p ? p->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }
  static std::string PageText(const char* path) {
    engine::GameObject* go = PageNode(path);
    auto* text = go ? go->GetComponent<engine::ui::Text>() : nullptr;
    DINER_REQUIRE(text, "no text at " << path);
    return text->text;
  }
  // The gift as the level row says: the display prices of the unlocked stations, times
  // InvestorIncome (a new player has no bonus), times AdDouble while the boost runs.
  BigDecimal ExpectedGift() const {
    BigDecimal sum = BigDecimal::ZERO;
    for (const auto& s : BuildManager::I()->buildMonos)
      if (s->IsUnLock()) sum = sum + s->GetCurGoodsPrice(true, false, ModelType::None);
    BigDecimal gift = sum * BigDecimal(level->InvestorIncome);
    if (GameData::BoostRemainTime() > 0) gift = gift * BigDecimal(GameConst::AdDouble());
    return gift.GetIntPart();
  }

  // The advert's test page while it shows.
  static TestAdPage* TheAdvert() {
    for (const auto& p : UIManager::tipPages)
      if (auto* page = dynamic_cast<TestAdPage*>(p.Get())) return page;
    return nullptr;
  }
  // Each single change of the gold from now on, with its game time.
  struct GoldChanges {
    GoldChanges() {
      remove = Ostrel::EventSystem::RegistEvent(Ostrel::GameEventCode::OnGoldOrDiamondChange,
                                                Ostrel::EventHandler<>::Tagged(this, 1, [this] {
                                                  const BigDecimal now = GameData::gold();
                                                  seen.push_back({engine::Time::timeAsDouble(), now - last});
                                                  last = now;
                                                }));
    }
    ~GoldChanges() { remove(); }
    std::vector<double> TimesOf(const BigDecimal& amount) const {
      std::vector<double> at;
      for (const auto& [t, d] : seen)
        if (d == amount) at.push_back(t);
      return at;
    }
    BigDecimal last = GameData::gold();
    std::vector<std::pair<double, BigDecimal>> seen;
    std::function<void()> remove;
  };

  const LevelConfig* level = nullptr;
  bool rowSaysNo = false;
};

TEST_F(InvestorTest, OneComesAfterTheFirstUnlockLeavesUntappedAndTheNextComesAfterTheCooldown) {
  EXPECT_LT(SecondsUntil(&Present, 2.0 * level->InvestorCd), 0.0)
      << "no investor while every station is locked";
  EXPECT_TRUE(Investors()->IsWaitingForStation());

  Unlock(0);
  const double arrival = SecondsUntil(&Present, level->InvestorCd + 10.0);
  EXPECT_GE(arrival, level->InvestorCd);
  EXPECT_LE(arrival, level->InvestorCd + 1.5) << "the check runs once a second";
  engine::GameObject* figure = Investors()->Prefab.Get();
  ASSERT_NE(figure, nullptr);
  EXPECT_TRUE(figure->CompareTag("InvestorObjMono"));
  EXPECT_NE(figure->GetComponent<engine::BoxCollider>(), nullptr) << "taps can hit it";
  EXPECT_TRUE(GuideManager::IsGuideMaskShown()) << "the player's first investor is shown under the spotlight";

  const double stay = SecondsUntil([] { return !Present(); }, level->InvestorAppearanceTime + 10.0);
  EXPECT_NEAR(stay, level->InvestorAppearanceTime, 0.15);
  EXPECT_FALSE(GuideManager::IsGuideMaskShown());
  EXPECT_TRUE(GameData::IsCompleteGuideForced(GuideForcedConst::Investor))
      << "an investor left alone uses up the free first gift";
  EXPECT_EQ(Investors()->Prefab.Get(), nullptr);

  const double next = SecondsUntil(&Present, level->InvestorCd + 10.0);
  EXPECT_GE(next, level->InvestorCd);
  EXPECT_LE(next, level->InvestorCd + 0.5);
  EXPECT_FALSE(GuideManager::IsGuideMaskShown()) << "only the first investor is taught";
}

TEST_F(InvestorTest, TheFirstGiftIsFreeUnderTheSpotlightAndALaterOneNeedsAnAdvert) {
  Unlock(0);
  Unlock(1);
  // A level below the first star: the price grows, the star income stays.
  BuildManager::I()->buildMonos[0]->lv = 7;
  BuildManager::I()->buildMonos[0]->Save();
  ASSERT_GT(SecondsUntil(&Present, level->InvestorCd + 10.0), 0.0);

  // The spotlight: its hole on the figure; a tap beside it does nothing.
  ShownMask spot = MaskShowing();
  ASSERT_TRUE(spot.mask && spot.button);
  const engine::Vec2 feet = CoordinateTools::WorldToScreenPoint(engine::Camera::main(),
                                                                Investors()->Prefab->transform().position());
  const float h = engine::ui::UISystem::ScreenSize().y;
  const engine::Rect hole = HoleOnScreen(*spot.mask);
  EXPECT_TRUE(hole.Contains({feet.x, h - feet.y - 4.0f})) << "the hole is on the investor";
  TapAt({hole.x + hole.width * 0.5f, hole.y - 80.0f});
  EXPECT_EQ(OpenPage(), nullptr);
  EXPECT_TRUE(Present());

  TapAt(RectOf(*spot.button).center());
  ASSERT_TRUE(app->StepUntil([] { return OpenPage() != nullptr; }, 30));
  EXPECT_FALSE(Present()) << "the investor leaves once tapped";
  EXPECT_EQ(PageText("BG/BG/ClaimBtn/Text"), "Free");
  EXPECT_FALSE(Shown(PageNode("BG/BG/ClaimBtn/Image"))) << "no advert icon on the free gift";
  const BigDecimal gift = ExpectedGift();
  ASSERT_GT(gift, BigDecimal::ZERO);
  EXPECT_EQ(OpenPage()->gift, gift);
  EXPECT_EQ(PageText("BG/BG/GoldContent/GoldNum"), BasePage::GetGameGoldText(gift));

  // The claim button is the only way on: the close button is under the spotlight.
  spot = MaskShowing();
  ASSERT_TRUE(spot.mask && spot.button);
  EXPECT_TRUE(HoleOnScreen(*spot.mask).Contains(RectOf(*PageNode("BG/BG/ClaimBtn/bg")).center()));
  const BigDecimal before = GameData::gold();
  TapNode(PageNode("BG/BG/CloseBtn"));
  ASSERT_NE(OpenPage(), nullptr);
  EXPECT_EQ(GameData::gold(), before);
  TapAt(RectOf(*spot.button).center());
  EXPECT_EQ(GameData::gold(), before + gift) << "paid at once, without an advert";
  EXPECT_EQ(OpenPage(), nullptr);
  EXPECT_FALSE(GuideManager::IsGuideMaskShown());

  // The later investors: tapped in the world, the gift doubled by a running boost, offered
  // for a rewarded advert. An advert that is not to be had pays nothing; one watched to its
  // end pays a second after it closes. The stations sell meanwhile, so the gift is looked
  // for among the single changes of the gold.
  GameData::AddBoostRewardTime(3600);
  for (const AdOutcome outcome : {AdOutcome::nofill, AdOutcome::fill}) {
    SCOPED_TRACE(std::string(AdOutcomeName(outcome)));
    LocalAdProvider::outcome = outcome;
    ASSERT_GT(SecondsUntil(&Present, level->InvestorCd + 10.0), 0.0);
    EXPECT_FALSE(GuideManager::IsGuideMaskShown());
    TapWorld(Investors()->Prefab->GetComponent<engine::BoxCollider>()->bounds().center);
    ASSERT_TRUE(app->StepUntil([] { return OpenPage() != nullptr; }, 30));
    EXPECT_EQ(PageText("BG/BG/ClaimBtn/Text"), "Claim");
    EXPECT_TRUE(Shown(PageNode("BG/BG/ClaimBtn/Image")));
    const BigDecimal doubled = ExpectedGift();
    EXPECT_EQ(OpenPage()->gift, doubled);
    EXPECT_GT(doubled, gift);
    GoldChanges changes;
    TapNode(PageNode("BG/BG/ClaimBtn"));
    EXPECT_EQ(OpenPage(), nullptr) << "the page closes as the advert is asked for";
    if (outcome == AdOutcome::fill) {
      ASSERT_GE(SecondsUntil([] { return TheAdvert() != nullptr; }, 5.0), 0.0) << "the advert shows";
      ASSERT_GE(SecondsUntil([] { return TheAdvert() == nullptr; }, TestAdPage::kSeconds + 5.0), 0.0);
      const double ended = engine::Time::timeAsDouble();
      app->StepSeconds(2.0);
      const std::vector<double> paid = changes.TimesOf(doubled);
      ASSERT_EQ(paid.size(), 1u) << "the gift is paid once";
      EXPECT_NEAR(paid[0] - ended, 1.0, 0.15) << "a second after the advert";
    } else {
      app->StepSeconds(TestAdPage::kSeconds + 2.0);
      EXPECT_EQ(TheAdvert(), nullptr);
      EXPECT_TRUE(changes.TimesOf(doubled).empty()) << "no advert, no gift";
    }
    EXPECT_TRUE(Investors()->IsScheduled()) << "the next one is on its way";
  }
}

TEST_F(InvestorTest, ALevelWhoseRowDisablesInvestorsNeverShowsOne) {
  // The same restaurant with its row saying no: its scene still has the investor point.
  rowSaysNo = true;
  Restart();
  level = ConfigManager::TryGetLevelConfig(GameData::level());
  ASSERT_EQ(level->IsInvestor, 0);
  Unlock(0);
  EXPECT_LT(SecondsUntil(&Present, 3.0 * level->InvestorCd), 0.0);
  EXPECT_EQ(engine::GameObject::FindWithTag("InvestorObjMono"), nullptr);
}

}  // namespace
