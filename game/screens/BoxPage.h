#pragma once
// The reveal of an opened box. The box was rolled before the page opens (GameCommon::OpenBox:
// the items are the player's and saved already); each tap on the box plays its "fire"
// animation and flies one item's card out, from the last rolled to the first; after the
// last one the page lists them all in roll order and can be closed. The top bar hides
// while the page shows.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/loop/Sequence.h"
#include "engine/scene/Object.h"
#include "game/ui/BasePage.h"
#include "game/ui/PageArgs.h"

class EquipmentConfig;
class ItemList;

// The box's skeletal animation, as this engine plays one: the Animator on the same node
// has the states "idle" (looping) and "fire" (the burst), and this component poses the
// box's picture by the state and its time, in the picture of the current skin. Idle: the
// box breathes in a soft glow. Fire: it shakes, swells and bursts open in a flash of
// light and sparks.
class BoxSpine : public engine::Component {
 public:
  struct Skin {
    std::string name;
    std::string sprite;  // in "GameFlowAtlas"
  };
  std::vector<Skin> skins;  // "skinNames" and "skinSprites" in files, one entry each
  std::string skin;
  engine::ObjectRef body, glow, sparks;  // "body", "glow", "sparks" in files

  void ReadFields(const nlohmann::json& fields) override;
  void Update() override;
  // Shows the skin's picture; an unknown skin is logged and the picture kept.
  void SetSkin(const std::string& name);
  // Back to the rest pose.
  void Initialize();

 private:
  void Pose(const std::string& state, float t);
};

// Flies the revealed card out of the box while the Animator on the same node plays
// "EquipFly": from `from` to `to` (canvas units from the card's own rest position),
// growing from a speck to its full size; it rests at `to` otherwise.
class EquipFlyView : public engine::Component {
 public:
  engine::ObjectRef card;                      // "card" in files
  engine::Vec3 from{0, -200, 0}, to{0, 0, 0};  // x and y
  void ReadFields(const nlohmann::json& fields) override;
  void Update() override;
};

class BoxPage : public OpenArgPage<BoxPageArg> {
 public:
  static constexpr const char* PageName = "BoxPage";
  static constexpr float FireWait = 0.1f;  // from the burst to the card
  static constexpr float FlyWait = 0.8f;   // the card's flight, until the next tap counts

  bool isOpenBox = false;  // a reveal is running
  engine::Ref<BoxSpine> spine;
  engine::Ref<engine::Animator> spineAnim;  // "box/spine"
  engine::Ref<engine::Animator> animBox;    // "box"
  engine::Ref<ItemList> itemList;           // "list"
  engine::ObjectRef txtCount, boxRoot, btnClose, equipRoot;
  int curCount = 0;  // items not yet revealed
  BoxPageArg arg;

  void OnOpen(BoxPageArg openArg) override;
  void OnClose() override;

  // A tap on the box: reveals the next item, unless one is being revealed.
  void OnClickBox();

  // An item's card: its frame and quality name by quality, its icon and its level.
  static void DrawCard(BasePage& page, engine::GameObject* card, const EquipmentConfig& config);

 private:
  engine::Sequence Reveal();
  void ShowList();
};
