// The overlay as a player sees it: the real start-up on the offscreen backend, a restaurant
// at work, and the drawn frame read back. A queuing customer's bubble shows its commodity's
// icon (told apart from the menu's other icons drawn beside it), a working clerk's clock
// shows its filled part over the clerk, and an order point shows the unit put down on it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/config/CommodityConfig.h"
#include "game/data/GameData.h"
#include "game/screens/OrderDemand.h"
#include "game/screens/ReckonTimePage.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/CustomerMono.h"
#include "game/sim/LevelManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/PlayerActions.h"
#include "game/sim/ProDuctItem.h"
#include "game/sim/TakeOrderPointManager.h"
#include "game/sim/staff/WaiterMono.h"
#include "render/Picture.h"
#include "screens/StartedGame.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using testsupport::Picture;
namespace eui = engine::ui;

class OverlayShot : public StartedGame {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
  void BeforeStart() override { ReckonTimePage::Register(); }

  // A frame drawn now.
  Picture Grab() {
    app->StepFrame();
    const auto ctx = app->renderContext();
    return Picture::Read(app->renderer(), ctx.width, ctx.height);
  }
  // A node's rectangle in the picture's pixels (from the bottom-left).
  Rect InPicture(const GameObject& go, const Picture& p) {
    eui::UISystem::Layout();
    const Rect r = eui::UISystem::ScreenRect(go);
    return {r.x, float(p.h) - r.yMax(), r.width, r.height};
  }
  // Mean difference per channel between two equal-sized patches of the picture.
  static float Difference(const Picture& p, Rect a, Rect b) {
    const int w = int(a.width), h = int(a.height);
    double sum = 0;
    int n = 0;
    for (int y = 1; y + 1 < h; ++y)
      for (int x = 1; x + 1 < w; ++x) {
        const int ax = int(a.x) + x, ay = int(a.y) + y, bx = int(b.x) + x, by = int(b.y) + y;
        if (ax < 0 || ay < 0 || bx < 0 || by < 0 || ax >= p.w || bx >= p.w || ay >= p.h || by >= p.h)
          continue;
        const uint8_t* pa = p.At(ax, ay);
        const uint8_t* pb = p.At(bx, by);
        for (int c = 0; c < 3; ++c) sum += std::abs(int(pa[c]) - int(pb[c]));
        n += 3;
      }
    return n ? float(sum / n) : std::numeric_limits<float>::infinity();
  }
  // Steps frames until `ready` answers something; null after `seconds`.
  template <class F>
  auto StepUntilFound(float seconds, F ready) -> decltype(ready()) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (auto found = ready()) return found;
      app->StepFrame();
    }
    return ready();
  }
  template <class T>
  static std::vector<T*> Active() {
    std::vector<T*> out;
    for (GameObject* go : engine::World::Current().AllObjects())
      if (auto* t = go->GetComponent<T>(); t && go->activeInHierarchy()) out.push_back(t);
    return out;
  }
  // Opens the first station with its slot and brings two more customers.
  void Busy() {
    BuildMono* first = stations[0].Get();
    first->Unlock();
    first->productionMonos.at(0)->Open();
    for (int i = 0; i < 2; ++i) CustomerManager::I()->SetMaxCount(true);
  }
};

TEST_F(OverlayShot, AQueuingCustomersBubbleShowsTheIconOfTheCommodityItWaitsFor) {
  Busy();
  stations[1]->Unlock();
  stations[1]->productionMonos.at(0)->Open();
  // A bubble over a customer standing in its queue, its icon loaded and on screen.
  OrderDemand* bubble = StepUntilFound(90.0f, [&]() -> OrderDemand* {
    for (OrderDemand* b : Active<OrderDemand>()) {
      GameObject* who = b->target.Get();
      auto* customer = who ? who->GetComponent<CustomerMono>() : nullptr;
      const auto* icon = b->transform().Find("OrderItem/GoodsIcon")->gameObject().GetComponent<eui::Image>();
      if (!customer || customer->isQueuing || !icon->sprite || !b->OrderNeedItem->activeSelf()) continue;
      if (customer->stateMachine->GetcurrentState() != customer->customerWait.get()) continue;
      const Rect r = eui::UISystem::ScreenRect(b->gameObject());
      if (r.x > 150 && r.xMax() < 390 && r.y > 200 && r.yMax() < 800) return b;
    }
    return nullptr;
  });
  ASSERT_NE(bubble, nullptr) << "no customer waited with a bubble in a minute and a half";
  GameObject& iconNode = bubble->transform().Find("OrderItem/GoodsIcon")->gameObject();
  const auto* iconRect = iconNode.GetComponent<eui::RectTransform>();
  const int wanted = bubble->data->OrderID;

  // Beside it, on the bubble's own backing, every icon of the menu at the same size.
  GameObject* canvas = GameObject::Create("IconReference");
  canvas->AddComponent<eui::Canvas>()->sortingOrder = 50;
  canvas->AddComponent<eui::RectTransform>();
  std::vector<std::pair<int, GameObject*>> references;
  const float side = iconRect->rect().width;
  const float dx = iconRect->rect().x < 540 ? 160.0f : -160.0f;  // canvas units, toward the middle
  int i = 0;
  for (const CommodityConfig* c : LevelManager::I()->commodityConfigs) {
    ++i;
    GameObject* back = GameObject::Create("Back", canvas);
    auto* rt = back->AddComponent<eui::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {iconRect->rect().x + dx * float(i), iconRect->rect().y};
    rt->sizeDelta = {side, side};
    back->AddComponent<eui::Image>()->SetSprite("GameFlowAtlas", "bubble");
    GameObject* icon = GameObject::Create("Icon", back);
    icon->AddComponent<eui::RectTransform>()->SetStretch();
    icon->AddComponent<eui::Image>()->SetSprite("GameFlowAtlas", c->Commodity_Icon);
    references.emplace_back(c->Id, icon);
  }
  for (int f = 0; f < 3; ++f) app->StepFrame();
  const Picture p = Grab();
  const Rect shown = InPicture(iconNode, p);
  int best = 0;
  float bestDiff = std::numeric_limits<float>::infinity(), wantedDiff = 0;
  for (const auto& [id, node] : references) {
    const float d = Difference(p, shown, InPicture(*node, p));
    if (id == wanted) wantedDiff = d;
    if (d < bestDiff) best = id, bestDiff = d;
  }
  EXPECT_EQ(best, wanted);
  EXPECT_LT(wantedDiff, 12.0f) << "the bubble's icon drawn differs from its commodity's";
  for (const auto& [id, node] : references) {
    if (id != wanted) {
      EXPECT_GT(Difference(p, shown, InPicture(*node, p)), wantedDiff + 5.0f) << id;
    }
  }
}

TEST_F(OverlayShot, AWorkingClerksClockShowsItsFilledPartOverTheClerk) {
  Busy();
  ReckonTime* clock = StepUntilFound(60.0f, [&]() -> ReckonTime* {
    for (ReckonTime* c : Active<ReckonTime>()) {
      GameObject* who = c->targetTran.Get();
      if (who && who->GetComponent<WaiterMono>() && c->TimeIcon->fillAmount > 0.4f &&
          c->TimeIcon->fillAmount < 0.7f)
        return c;
    }
    return nullptr;
  });
  ASSERT_NE(clock, nullptr) << "no clerk showed a clock in a minute";
  const Picture p = Grab();
  const Rect r = InPicture(clock->gameObject(), p);
  // The ring's green covers about the filled share of it; its empty share shows the dial.
  const testsupport::Rgba ring = testsupport::Hex(0x66BB6A);
  int green = p.CountLike(ring, r);
  // The ring sprite: 88 pixels wide, 12 thick.
  const float outer = r.width / 2, inner = outer * 32.0f / 44.0f;
  const float ringArea = 3.14159f * (outer * outer - inner * inner);
  EXPECT_GT(green, int(0.5f * ringArea * clock->TimeIcon->fillAmount));
  EXPECT_LT(green, int(1.3f * ringArea * clock->TimeIcon->fillAmount));
  // It stands over the clerk's head.
  const engine::Vec3 feet =
      engine::Camera::main()->WorldToScreenPoint(clock->targetTran->transform().position());
  EXPECT_NEAR(r.x + r.width / 2, feet.x, r.width / 2);
  EXPECT_GT(r.y, feet.y + 20);
  // And it is gone when its time is up.
  while (clock->gameObject().activeInHierarchy()) app->StepFrame();
  const Picture after = Grab();
  EXPECT_LT(after.CountLike(ring, r), green / 4);
}

class OrderPointShot : public OverlayShot {
 protected:
  void BeforeStart() override {
    OverlayShot::BeforeStart();
    hooks.onSaveLoaded = [] { PlayerActions::MoveToLevel(3); };
  }
};

TEST_F(OrderPointShot, AUnitPutDownOnAnOrderPointShowsThere) {
  ASSERT_EQ(GameData::level(), 3);
  Busy();
  TakeOrderPointManager* points = TakeOrderPointManager::I();
  ASSERT_NE(points, nullptr);
  // A point showing a unit whose product model has arrived.
  CustomerPointMono* shown = StepUntilFound(90.0f, [&]() -> CustomerPointMono* {
    for (const auto& ref : points->takeOrderPointMonos) {
      GameObject* d = ref ? ref->Display() : nullptr;
      auto* item = d && d->activeInHierarchy() ? d->GetComponent<ProDuctItem>() : nullptr;
      if (item && item->productHandle && item->productHandle->Result()) return ref.Get();
    }
    return nullptr;
  });
  ASSERT_NE(shown, nullptr) << "no unit was put down in a minute and a half";
  ProDuctItem* item = shown->Display()->GetComponent<ProDuctItem>();
  GameObject& product = *item->productHandle->Result();
  const Picture p = Grab();
  // The product's plate and its rim in the commodity's colour, where the point's MoneyPos is.
  const testsupport::Rgba rim = testsupport::PartColour(product, item->isUnperfect ? "Glow" : "Rim");
  const Rect box = testsupport::ScreenBox(product);
  EXPECT_GT(p.CountLike(rim, box), 15) << product.name();
  const engine::Vec3 money = engine::Camera::main()->WorldToScreenPoint(shown->MoneyPos()->position());
  EXPECT_NEAR(box.x + box.width / 2, money.x, box.width);
  // A point with nothing on it shows no product there.
  for (const auto& ref : points->takeOrderPointMonos) {
    if (ref.Get() == shown || ref->Display()) continue;
    const engine::Vec3 m = engine::Camera::main()->WorldToScreenPoint(ref->MoneyPos()->position());
    EXPECT_LT(p.CountLike(rim, {m.x - box.width / 2, m.y - box.height / 2, box.width, box.height}), 5);
  }
}

}  // namespace
