// The built game's own picture: diner plays a restaurant for a minute offscreen and writes a
// screenshot; the picture must show the stations it unlocked, its staff and its customers
// (cars on the route of the drive-through).
// Where things stand comes from the same scene file and camera rig, loaded here, and from
// the save file the run left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/config/ModelConfig.h"
#include "render/Picture.h"
#include "render/WorldView.h"
#include "support/RunDiner.h"

using namespace engine;
using testsupport::Picture;
using testsupport::Rgba;
namespace fs = std::filesystem;

namespace {

// What tells a character apart in a picture: its main colour, the colour of the part on
// top of it, and the main part's size on screen.
struct Look {
  std::string model;
  Rgba main, top;
  float w = 0, h = 0;  // the main part's box, pixels
  float topArea = 0;   // the top part's box, square pixels
};

class RestaurantShot : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("diner-shot-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    view_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // The look of a character model ("ch11", "npc21"), read from its prefab.
  Look LookOf(const std::string& model) {
    Look look{model, {}, {}};
    GameObject* go = view_->Instance("Prefab/ch/" + model + ".prefab", {});
    if (!go) return look;
    const bool car = go->transform().Find("Chassis") != nullptr;
    const char* main = car ? "Chassis" : "Body";
    look.main = testsupport::PartColour(*go, main);
    look.top = testsupport::PartColour(*go, car ? "Cabin" : "Head");
    const Rect box = testsupport::ScreenBox(go->transform().Find(main)->gameObject());
    look.w = box.width;
    look.h = box.height;
    const Rect topBox = testsupport::ScreenBox(go->transform().Find(car ? "Cabin" : "Head")->gameObject());
    look.topArea = topBox.width * topBox.height;
    GameObject::Destroy(go);
    return look;
  }
  // A figure of the look at about its size (a car may stand turned).
  static bool Shows(const Picture& p, const Look& look) {
    const float side = std::max(look.w, look.h);
    return p.HasFigure(look.main, look.top, int(0.25f * look.w * look.h), 1.4f * side,
                       int(0.1f * look.topArea));
  }
  // The restaurant with every station, slot and furniture group shown and nobody in it.
  Picture EmptyRestaurant() {
    std::function<void(Transform&)> show = [&](Transform& t) {
      t.gameObject().SetActive(true);
      for (Transform* c : t.children()) show(*c);
    };
    for (const char* root : {"BuildManager", "CustomerPointManager"})
      show(GameObject::Find(root)->transform());
    view_->app().StepFrame();
    return view_->Grab();
  }

  fs::path dir_;
  std::unique_ptr<testsupport::WorldView> view_;
};

TEST_P(RestaurantShot, StationsStaffAndCustomersShowAfterAMinuteOfPlay) {
  if (!testsupport::DinerBuilt()) GTEST_SKIP() << "diner is not built";
  const fs::path shot = dir_ / "shot.png";
  const auto run = testsupport::RunDiner(
      "--offscreen --window 540x960 --seconds 60 --autoplay --seed 7 --level " + std::to_string(GetParam()) +
      " --data-dir " + (dir_ / "game").string() + " --screenshot " + shot.string());
  ASSERT_EQ(run.code, 0) << run.out;
  const Picture p = Picture::Load(shot);
  ASSERT_EQ(p.w, 540) << "no picture at " << shot;
  ASSERT_EQ(p.h, 960);
  EXPECT_GT(p.Colours(), 40u) << "more than a background";

  std::ifstream in(dir_ / "game" / "PlayerData.data");
  const nlohmann::json save = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(save.is_object()) << "no save file";
  ASSERT_EQ(save.value("level", 0), GetParam());

  // The world as the game's camera shows it at the picture's size.
  view_ = std::make_unique<testsupport::WorldView>(dir_ / "view", p.w, p.h);
  ASSERT_TRUE(view_->ok()) << view_->error();
  const LevelConfig* row = view_->LoadLevel(GetParam());
  ASSERT_NE(row, nullptr);

  // Stations: an unlocked one shows its body and its open slots' machines; a locked one
  // shows nothing of its body. The autoplayer unlocks at least the first.
  GameObject* builds = GameObject::Find("BuildManager");
  ASSERT_NE(builds, nullptr);
  int unlocked = 0;
  for (const auto& data : save["buildDatas"]) {
    const int index = data.value("index", -1);
    ASSERT_TRUE(index >= 0 && index < builds->transform().childCount()) << data.dump();
    GameObject& build = builds->transform().GetChild(index)->gameObject();
    GameObject& body = build.transform().Find("Root/Body")->gameObject();
    const int bodyPixels = p.CountLike(testsupport::PartColour(body, ""), testsupport::ScreenBox(body));
    if (!data.value("isUnlock", false)) {
      EXPECT_LT(bodyPixels, 5) << build.name() << " is locked";
      continue;
    }
    ++unlocked;
    EXPECT_GT(bodyPixels, 40) << build.name();
    const std::set<int> open = data.value("unlockProductionMonos", std::set<int>{});
    const int slots = build.transform().childCount() - 1;
    for (int slot = 0; slot < slots; ++slot) {
      GameObject& machine = build.transform().GetChild(slot + 1)->Find("Machine")->gameObject();
      const int machinePixels =
          p.CountLike(testsupport::PartColour(machine, ""), testsupport::ScreenBox(machine));
      if (open.count(slot)) {
        EXPECT_GT(machinePixels, 40) << build.name() << " slot " << slot;
      } else {
        EXPECT_LT(machinePixels, 5) << build.name() << " slot " << slot << " is shut";
      }
    }
  }
  EXPECT_GE(unlocked, 1);

  // Staff: every hired kind stands somewhere in the picture; a kind nobody was hired for
  // does not (a card box stands where a locked one will be).
  const Picture empty = EmptyRestaurant();
  std::set<int> hired;
  for (const auto& role : save["RoleDatas"])
    if (role.value("isUnlock", false)) hired.insert(role.value("modelType", 0));
  EXPECT_FALSE(hired.empty());
  for (const ModelConfig* model : ConfigManager::GetConfigs<ModelConfig>()) {
    if (model->Level != GetParam() || model->Type == ModelType::Customer) continue;
    const std::string first = model->ModelPrefab.substr(0, model->ModelPrefab.find(','));
    const Look look = LookOf("ch" + first);
    EXPECT_FALSE(Shows(empty, look)) << look.model << " looks like part of the empty restaurant";
    EXPECT_EQ(Shows(p, look), hired.count(int(model->Type)) > 0)
        << look.model << " of staff kind " << int(model->Type);
  }

  // Each look of the level's customer models, none of which the empty restaurant shows.
  std::string tried;
  const auto eachCustomerLook = [&](const std::function<void(const Look&)>& f) {
    for (const ModelConfig* model : ConfigManager::GetConfigs<ModelConfig>()) {
      if (model->Level != GetParam() || model->Type != ModelType::Customer) continue;
      std::string pieces = model->ModelPrefab + ",";
      for (size_t at = 0, comma; (comma = pieces.find(',', at)) != std::string::npos; at = comma + 1) {
        const Look look = LookOf("npc" + pieces.substr(at, comma - at));
        EXPECT_FALSE(Shows(empty, look)) << look.model << " looks like part of the empty restaurant";
        tried += " " + look.model;
        f(look);
      }
    }
  };

  // Customers of a walking restaurant: one of the level's customer models shows.
  if (row->CustomerType != CustomerType::Car) {
    bool any = false;
    eachCustomerLook([&](const Look& look) { any = any || Shows(p, look); });
    EXPECT_TRUE(any) << "no customer among" << tried;
  }

  // Cars of a drive-through: after a minute some stand on the route between the ordering
  // point and the pickup point, where the camera looks from the start.
  if (row->CustomerType == CustomerType::Car) {
    GameObject* route = GameObject::Find("CustomerManager");
    ASSERT_NE(route, nullptr);
    Transform* order = route->transform().Find("CustomerOrder");
    Transform* pickup = route->transform().Find("CustomerPickup");
    ASSERT_TRUE(order && pickup);
    Camera* cam = Camera::main();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vec3 end : {order->position(), pickup->position()})
      for (float dx : {-1.2f, 1.2f})
        for (float y : {0.0f, 1.4f}) {
          const Vec3 sp = cam->WorldToScreenPoint(end + Vec3{dx, y, 0});
          x0 = std::min(x0, sp.x), y0 = std::min(y0, sp.y), x1 = std::max(x1, sp.x), y1 = std::max(y1, sp.y);
        }
    const Rect road{x0, y0, x1 - x0, y1 - y0};
    int onRoad = 0, emptyRoad = 0;
    eachCustomerLook([&](const Look& look) {
      onRoad += p.CountLike(look.main, road);
      emptyRoad += empty.CountLike(look.main, road);
    });
    EXPECT_GT(onRoad, 100) << "no car on the route among" << tried;
    EXPECT_LT(emptyRoad, 5) << "the empty route has car colours";
  }
  if (HasFailure()) std::cout << "picture kept at " << shot << "\n";
}

// Restaurant 1 (all-around staff), 3 (order takers and cooks), 4 (the drive-through).
INSTANTIATE_TEST_SUITE_P(Levels, RestaurantShot, ::testing::Values(1, 3, 4),
                         [](const auto& p) { return "Level" + std::to_string(p.param); });

}  // namespace
