#pragma once
// The protagonist's equipment: the model wearing the worn items, turned by dragging and
// drawn inside the page; the three slots; the three tabs, one per slot type, each with a
// red dot while an item of its type is unseen ("EquipPage/Toggle"); and the owned items of
// the chosen type, worn one first, then by quality. An item opens EquipInfoPage, where it
// is worn or taken off; "Boosts" sums up what the worn items give (TotalBoostsPage).
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/Widgets.h"
#include "game/config/ConfigEnums.h"
#include "game/data/PlayerData.h"
#include "game/framework/LoadHandle.h"
#include "game/ui/BasePage.h"

class EquipmentConfig;

// One row of the item list. Its parts are set in the layout, as paths under the row (rows
// are copies of a template, so they are found in each copy): the frame image ("" the row
// itself), the icon, the level and quality texts, the equipped mark and the red dot.
class EquipItem : public engine::Component {
 public:
  std::string frame, icon = "icon", level = "txtLv", quality = "txtQuality", equipped = "equipped",
                     redDot = "redDot";
  void ReadFields(const nlohmann::json& fields) override;

  // Draws the item (row `index` of the list; row 0 carries the equipped mark when the tab's
  // slot is worn) and makes a tap run `onClick` after marking the item seen. An item
  // without a config leaves the row as it was.
  void SetItem(BasePage& page, int index, const EquipmentData& data, bool slotWorn,
               std::function<void(const EquipmentData&)> onClick);
};

// One of the three slots: the worn item of its type, or the empty look.
class EquipPart : public engine::Component {
 public:
  EquipmentType type = EquipmentType::HEAD;  // "type" in files: 0 head, 1 body, 2 hand
  void ReadFields(const nlohmann::json& fields) override;
  void Start() override;
  // The worn item of the slot's type, or the empty look.
  void Refresh();
  void Show(const EquipmentData* worn);
};

// Turns its target about the world's up axis while the pointer drags on it (one degree per
// pixel, against the drag), and turns it back to where it started `duration` seconds after
// the release, in `backTime` seconds; a touch before then keeps it where it was turned.
class RoleDrag : public engine::ui::Selectable {
 public:
  float duration = 2.0f;
  float backTime = 0.5f;
  void ReadFields(const nlohmann::json& fields) override;
  void Update() override;
  void OnPointerDown() override;
  void OnPointerUp() override;

  // The model to turn; its rotation now is where it turns back to.
  void SetTarget(engine::GameObject* target);
  engine::GameObject* target() const { return target_.Get(); }
  bool returning() const { return backing_; }

 private:
  void TurnBy(float pixels);
  engine::ObjectRef target_;
  engine::Quat home_{};
  bool held_ = false;
  float lastX_ = 0.0f;
  bool waiting_ = false;  // released, counting down to the turn back
  float waited_ = 0.0f;
  bool backing_ = false;
  float backed_ = 0.0f;
  engine::Quat backFrom_{};
};

// On the protagonist model: attaches the pieces of the worn items and hides the model's own
// head or body mesh under them; follows OnEquipmentWearOrRemove.
class RoleEquipment : public engine::Component {
 public:
  engine::ObjectRef headEquipParent, bodyEquipParent, handEquipParent, originHead, originBody;
  std::array<std::shared_ptr<Ostrel::LoadHandle<engine::GameObject*>>, 3> handles;

  // Finds the attach points and meshes by their names ("HeadEquip", "BodyEquip",
  // "HandEquip", "Head", "Body").
  void FindParts();
  void Awake() override;
  // Enabled, it wears the worn head, body and hand items and follows the event; disabled
  // (the page hands the model back), it takes every piece off and stops following.
  void OnEnable() override;
  void OnDisable() override;

  void WearEauipment(EquipmentType type, const EquipmentData& data);
  void RemoveEquipment(EquipmentType type);
  // Every piece handed back and the own meshes shown: the model as it came.
  void RemoveAll();

 private:
  void OnEquipmentWearOrRemove(bool worn, EquipmentData data);
  engine::ObjectRef& ParentOf(EquipmentType type);
  Ostrel::RemoveAction subscription_;
};

class EquipPage : public NormalPage {
 public:
  static constexpr const char* PageName = "EquipPage";
  static constexpr engine::Vec2 OnSize{396, 134};
  static constexpr engine::Vec2 OffSize{263, 90};

  engine::Vec3 InitRotation{0, 0, 0};  // the model's start rotation, degrees ("InitRotation")
  std::array<engine::Ref<engine::ui::Toggle>, 3> toggles;
  engine::ObjectRef btnClose, contentList, avatarParent, toggleGroup;
  engine::Ref<RoleDrag> avatarRender;
  engine::Ref<RoleEquipment> roleEquipment;
  engine::Ref<EquipPart> headEquipment, bodyEquipment, handEquipment;
  // Lasts while the page object does: each opening starts at the last tab shown.
  EquipmentType currentTab = EquipmentType::HEAD;
  std::shared_ptr<Ostrel::LoadHandle<engine::GameObject*>> model;

  void ReadFields(const nlohmann::json& fields) override;
  void OnOpen() override;
  void OnFocus() override;
  void OnClose() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;
  std::vector<std::function<void()>> GetRedEvents() override;

  // Each tab's red dot while an item of its type is unseen.
  void RedAction_Toggle();
  // Loads the protagonist model into "UIAvatar/Model" (the one shown before is handed back).
  void BuildModel();
  void SizeToggles();
  void ChooseTab(EquipmentType tab);
  void OnTabChange(int index, bool on);
  void OnSlotTap(EquipmentType type);
  void OnEquipmentWearOrRemove(bool worn, EquipmentData data);
  void OnEquipPageHideCloseButton(bool visible);
  // The model handed back to the pool as it came (no pieces, default layer).
  void ReleaseModel();

 private:
  void Look();
  EquipPart* PartOf(EquipmentType type);
};
