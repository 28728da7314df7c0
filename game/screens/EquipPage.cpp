/*
 * Shows the equipment screen: opening or focusing it loads the model, sizes the tabs and fills the
 * list for currentTab, and OnClose hands the model back. Items are put on and taken off elsewhere;
 * the code here reads GameData and redraws when OnEquipmentWearOrRemove fires, with the page
 * updating its list and slot and RoleEquipment updating the pieces on the model. Loads end in Wait
 * callbacks, each of which checks that its handle is still the current one before it changes
 * anything. RoleEquipment is enabled once the model is in place and disabled before the model is
 * released, so no worn pieces go back with it.
 */
#include "game/screens/EquipPage.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/render/Renderer.h"
#include "engine/scenefile/Fields.h"
#include "engine/ui/UISystem.h"
#include "game/config/ConfigManager.h"
#include "game/config/EquipmentConfig.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/RedManager.h"
#include "game/screens/EquipInfoPage.h"
#include "game/screens/PageSprites.h"
#include "game/services/GuideManager.h"
#include "game/shell/GameAsset.h"
#include "game/ui/ItemList.h"
#include "game/ui/SceneExtend.h"
#include "game/ui/UIManager.h"

using engine::GameObject;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

// Indexed by tab and by slot, so the order has to match the enum's values: ChooseTab turns a type
// into a toggle index by a plain cast, and OnTabChange turns the index back through this table.
constexpr EquipmentType kTypes[] = {EquipmentType::HEAD, EquipmentType::BODY, EquipmentType::HAND};

void SetAtlasSprite(GameObject* go, const std::string& sprite) { PageSprites::Set(go, sprite); }

void SetText(GameObject* go, const std::string& text) {
  if (auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr) t->text = text;
}

// A null root or an unknown path gives null, which SetText accepts in turn, so a text part absent
// from the layout is simply skipped.
GameObject* Child(GameObject* root, const char* path) {
  engine::Transform* t = root ? root->transform().Find(path) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

std::string EmptyIcon(EquipmentType type) {
  switch (type) {
    case EquipmentType::HEAD:
      return "image_head";
    case EquipmentType::BODY:
      return "image_colthing";
    case EquipmentType::HAND:
      return "image_weapon";
  }
  return "";
}

}  // namespace

// ---- EquipItem

void EquipItem::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "EquipItem");
  f.Read("frame", frame);
  f.Read("icon", icon);
  f.Read("level", level);
  f.Read("quality", quality);
  f.Read("equipped", equipped);
  f.Read("redDot", redDot);
}

void EquipItem::SetItem(BasePage& page, int index, const EquipmentData& data, bool slotWorn,
                        std::function<void(const EquipmentData&)> onClick) {
  const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(data.ID);
  if (!cfg) return;
  GameObject* row = &gameObject();
  auto part = [row](const std::string& path) { return path.empty() ? row : Child(row, path.c_str()); };
  SetAtlasSprite(part(frame), EquipInfoPage::RowFrame(cfg->Quality));
  SetAtlasSprite(part(icon), cfg->Icon);
  SetText(part(level), fmt::format("Lv {0}", data.LV));
  if (GameObject* q = part(quality))
    if (auto* t = q->GetComponent<engine::ui::Text>()) {
      t->text = GameData::GetQualityName(cfg->Quality);
      t->color = GameData::GetQualityColor(cfg->Quality);
    }
  // Owned items come with the worn one first, so row 0 is the worn item only if the slot is
  // filled; with an empty slot it is just the first of the list and gets no mark.
  SetShown(part(equipped), index == 0 && slotWorn);
  SetShown(part(redDot), !data.Previewed);
  // Held as a reference and resolved at the tap, because the row may be gone or reused by then.
  const engine::ObjectRef dot = part(redDot);
  // The item is copied into the action, so a tap works with the values drawn in the row. onClick
  // runs before the info page is requested; for rows made by ChooseTab this closes the current
  // guide first.
  page.SetButtonAction(&gameObject(), [dot, data, onClick = std::move(onClick)] {
    if (onClick) onClick(data);
    if (!data.Previewed) SetShown(dot.Get(), false);
    GameData::PreviewEquipment(data);
    UIManager::OpenTipPageAsync<EquipInfoPage>(data);
  });
}

// ---- EquipPart

void EquipPart::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "EquipPart");
  int t = static_cast<int>(type);
  f.Read("type", t);
  // Keeps a number from the file within the three slots: 7 becomes 2 (hand) and -1 becomes 0
  // (head).
  type = static_cast<EquipmentType>(std::clamp(t, 0, 2));
}

void EquipPart::Start() { Refresh(); }

void EquipPart::Refresh() {
  // Lives only for this call, so Show must use the pointer at once and not keep it.
  EquipmentData worn("");
  Show(GameData::GetEquipment(type, worn) ? &worn : nullptr);
}

// The config decides the look, not the pointer alone: null and an item whose ID has no config both
// end in the empty slot.
void EquipPart::Show(const EquipmentData* worn) {
  GameObject* self = &gameObject();
  const EquipmentConfig* cfg = worn ? ConfigManager::GetEquipmentConfig(worn->ID) : nullptr;
  // The empty slot's picture is a faint outline of what goes there.
  if (GameObject* icon = Child(self, "Icon"))
    if (auto* image = icon->GetComponent<engine::ui::Image>()) image->color.a = cfg ? 1.0f : 0.45f;
  if (cfg) {
    SetAtlasSprite(self, EquipInfoPage::SlotFrame(cfg->Quality));
    SetAtlasSprite(Child(self, "Icon"), cfg->Icon);
    SetShown(Child(self, "Lv"), true);
    SetText(Child(self, "Lv"), fmt::format("Lv {0}", worn->LV));
    return;
  }
  // The slot may still show an earlier item, so frame, icon and level are all reset here.
  SetAtlasSprite(self, "equipment_idle");
  SetAtlasSprite(Child(self, "Icon"), EmptyIcon(type));
  SetShown(Child(self, "Lv"), false);
}

// ---- RoleDrag

void RoleDrag::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "RoleDrag");
  f.Read("duration", duration);
  f.Read("backTime", backTime);
}

// Call it after the model has been given its start rotation, as BuildModel does. Clearing the
// three flags ends a drag or a turn back begun on the previous model, and a null target leaves
// nothing to turn.
void RoleDrag::SetTarget(GameObject* target) {
  target_ = target;
  home_ = target ? target->transform().rotation() : engine::Quat{};
  held_ = waiting_ = backing_ = false;
}

void RoleDrag::TurnBy(float pixels) {
  GameObject* go = target_.Get();
  if (!go || pixels == 0.0f) return;
  engine::Transform& t = go->transform();
  // The new turn is the left factor, so it applies on top of the present rotation and a model
  // tilted by InitRotation still spins about the upright axis. Moving 30 pixels to the right gives
  // -30 degrees.
  t.SetRotation(engine::Quat::AngleAxis(-pixels, engine::Vec3::Up()) * t.rotation());
}

// Taking lastX_ here makes the first Update measure from the touch point; with the value of an
// earlier drag the model would jump. A pending or running turn back stops where it is.
void RoleDrag::OnPointerDown() {
  held_ = true;
  waiting_ = backing_ = false;
  lastX_ = engine::ui::UISystem::pointerPosition().x;
}

// Adds the movement made since the last Update, which would otherwise be lost, and starts the
// countdown. A release without a hold, for instance after SetTarget cleared it, starts nothing.
void RoleDrag::OnPointerUp() {
  if (!held_) return;
  TurnBy(engine::ui::UISystem::pointerPosition().x - lastX_);
  held_ = false;
  waiting_ = true;
  waited_ = 0.0f;
}

// Moves through three states: held follows the pointer, waiting counts up to `duration`, backing
// blends to home_. With the defaults the model rests for 2 seconds and is back half a second
// later.
void RoleDrag::Update() {
  if (held_) {
    const float x = engine::ui::UISystem::pointerPosition().x;
    TurnBy(x - lastX_);
    lastX_ = x;
    return;
  }
  const float dt = engine::Time::deltaTime();
  if (waiting_) {
    waited_ += dt;
    if (waited_ < duration) return;
    waiting_ = false;
    backing_ = true;
    backed_ = 0.0f;
    // The blend needs a fixed start; reading the current rotation on every frame would change the
    // curve as the model turns.
    if (GameObject* go = target_.Get()) backFrom_ = go->transform().rotation();
  }
  if (backing_) {
    backed_ += dt;
    // With backTime 0.5 and 0.25 seconds passed, k is 0.5, half of the way. A backTime of zero or
    // less gives 1 at once, which avoids the division and snaps the model home.
    const float k = backTime > 0.0f ? std::min(backed_ / backTime, 1.0f) : 1.0f;
    if (GameObject* go = target_.Get()) go->transform().SetRotation(engine::Quat::Slerp(backFrom_, home_, k));
    if (k >= 1.0f) backing_ = false;
  }
}

// ---- RoleEquipment

void RoleEquipment::FindParts() {
  GameObject* self = &gameObject();
  headEquipParent = Child(self, "HeadEquip");
  bodyEquipParent = Child(self, "BodyEquip");
  handEquipParent = Child(self, "HandEquip");
  originHead = Child(self, "Head");
  originBody = Child(self, "Body");
}

void RoleEquipment::Awake() { FindParts(); }

// The event reports changes only, so items worn before this moment are read from GameData and
// attached here.
void RoleEquipment::OnEnable() {
  subscription_ = EventSystem::RegistEvent(GameEventCode::OnEquipmentWearOrRemove, this,
                                           &RoleEquipment::OnEquipmentWearOrRemove);
  for (EquipmentType t : kTypes) {
    EquipmentData worn("");
    if (GameData::GetEquipment(t, worn)) WearEauipment(t, worn);
  }
}

// The remove action is emptied after its call, so each subscription is ended once even if this
// runs again.
void RoleEquipment::OnDisable() {
  if (subscription_) subscription_();
  subscription_ = nullptr;
  RemoveAll();
}

engine::ObjectRef& RoleEquipment::ParentOf(EquipmentType type) {
  switch (type) {
    case EquipmentType::BODY:
      return bodyEquipParent;
    case EquipmentType::HAND:
      return handEquipParent;
    default:
      return headEquipParent;
  }
}

// An item without a config leaves the slot's present piece on.
void RoleEquipment::WearEauipment(EquipmentType type, const EquipmentData& data) {
  const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(data.ID);
  if (!cfg) return;
  const size_t slot = static_cast<size_t>(type);
  if (slot >= handles.size()) return;
  // Releases the old piece first, which also shows the model's own mesh again until the new piece
  // has loaded.
  if (handles[slot]) RemoveEquipment(type);
  auto handle = GameAsset::LoadEquipment(type, cfg->Prefab, ParentOf(type).Get());
  // Stored before Wait, so that the callback finds its own handle in the slot even if it runs at
  // once.
  handles[slot] = handle;
  const engine::Ref<RoleEquipment> self(this);
  handle->Wait([self, handle, type, slot](GameObject* piece) {
    RoleEquipment* role = self.Get();
    // If the slot was emptied or given another item during the load, its handle differs and this
    // late result is ignored.
    if (!piece || !role || role->handles[slot] != handle) return;
    engine::SetRendererLayer(*piece, engine::kUILayer);
    // The own mesh is hidden only when the piece is there, so a slow or failed load does not leave
    // the model without a head or body. The hand has no own mesh to hide.
    if (type == EquipmentType::BODY) SetShown(role->originBody.Get(), false);
    if (type == EquipmentType::HEAD) SetShown(role->originHead.Get(), false);
  });
}

// Empties the slot before releasing, so a load still under way no longer matches in
// WearEauipment's callback. In that case Result gives no piece, but the handle is released all the
// same.
void RoleEquipment::RemoveEquipment(EquipmentType type) {
  const size_t slot = static_cast<size_t>(type);
  if (slot >= handles.size() || !handles[slot]) return;
  auto handle = std::move(handles[slot]);
  handles[slot].reset();
  // Pieces go back to the pool as they came.
  if (GameObject* piece = handle->Result()) engine::SetRendererLayer(*piece, engine::kDefaultLayer);
  handle->Release();
  if (type == EquipmentType::BODY) SetShown(originBody.Get(), true);
  if (type == EquipmentType::HEAD) SetShown(originHead.Get(), true);
}

void RoleEquipment::RemoveAll() {
  for (EquipmentType t : kTypes) RemoveEquipment(t);
}

// The slot comes from the item's config. Removal goes by slot alone and takes off whatever piece
// is attached there, without comparing it with `data`.
void RoleEquipment::OnEquipmentWearOrRemove(bool worn, EquipmentData data) {
  const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(data.ID);
  if (!cfg) return;
  if (worn)
    WearEauipment(cfg->GetEquipType(), data);
  else
    RemoveEquipment(cfg->GetEquipType());
}

// ---- EquipPage

void EquipPage::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "EquipPage");
  f.Read("InitRotation", InitRotation);
}

void EquipPage::Look() {
  GameObject* root = &gameObject();
  btnClose = GetChild(root, "btnClose");
  contentList = GetChild(root, "Panel/EquipList");
  avatarParent = GetChild(root, "UIAvatar/Model");
  toggleGroup = GetChild(root, "ToggleGroup");
  if (GameObject* a = GetChild(root, "AvatarRender"))
    avatarRender = engine::Ref<RoleDrag>(a->GetComponent<RoleDrag>());
  // Tabs are taken in child order, so the order under ToggleGroup decides which type each one
  // shows. Children without a Toggle are passed over, and toggles beyond the third are ignored.
  size_t n = 0;
  if (GameObject* group = toggleGroup.Get())
    for (engine::Transform* c : group->transform().children())
      if (auto* t = c->gameObject().GetComponent<engine::ui::Toggle>(); t && n < toggles.size())
        toggles[n++] = engine::Ref<engine::ui::Toggle>(t);
  auto part = [&](const char* path) {
    GameObject* go = GetChild(root, path);
    return engine::Ref<EquipPart>(go ? go->GetComponent<EquipPart>() : nullptr);
  };
  headEquipment = part("Head");
  bodyEquipment = part("Body");
  handEquipment = part("Hand");
}

EquipPart* EquipPage::PartOf(EquipmentType type) {
  switch (type) {
    case EquipmentType::BODY:
      return bodyEquipment.Get();
    case EquipmentType::HAND:
      return handEquipment.Get();
    default:
      return headEquipment.Get();
  }
}

void EquipPage::OnOpen() {
  Look();
  GameObject* root = &gameObject();
  SetButtonAction(btnClose.Get(), [] { UIManager::CloseCurPage(); });
  // Paired with kTypes by index: "Hand" at 2 belongs to HAND.
  const char* slots[] = {"Head", "Body", "Hand"};
  for (size_t i = 0; i < 3; ++i) {
    const EquipmentType t = kTypes[i];
    SetButtonAction(GetChild(root, slots[i]), [this, t] { OnSlotTap(t); });
    if (EquipPart* p = PartOf(t)) p->Refresh();
  }
  SetButtonAction(GetChild(root, "Boosts"), [] { UIManager::OpenTipPageAsync<TotalBoostsPage>(); });
  for (size_t i = 0; i < toggles.size(); ++i)
    SetToggleAction(toggles[i].Get(), [this, i](bool on) { OnTabChange(int(i), on); });
  BuildModel();
  SizeToggles();
  ChooseTab(currentTab);
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideSetButton, false);
  GuideManager::OpenGuide<Guide82>();
  Ostrel::RedManager::Call("EquipPage");
}

// Loads the model again because OnClose gave it up, and refills the list. The parts and button
// actions set by OnOpen are kept.
void EquipPage::OnFocus() {
  if (GameObject* go = model ? model->Result() : nullptr)
    if (auto* anim = go->GetComponentInChildren<engine::Animator>()) anim->Play("idle1");
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideSetButton, false);
  BuildModel();
  SizeToggles();
  ChooseTab(currentTab);
  Ostrel::RedManager::Call("EquipPage");
  GuideManager::OpenGuide<Guide82>();
}

void EquipPage::OnClose() {
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideSetButton, true);
  GuideManager::CloseCurGuide();
  // Hidden or closed, the page shows no model; the next focus or opening loads one again.
  ReleaseModel();
}

// Returns the remove actions to the caller, whereas RoleEquipment keeps its own.
std::vector<Ostrel::RemoveAction> EquipPage::GetEvents() {
  return {
      EventSystem::RegistEvent(GameEventCode::OnEquipmentWearOrRemove, this,
                               &EquipPage::OnEquipmentWearOrRemove),
      EventSystem::RegistEvent(GameEventCode::OnEquipPageHideCloseButton, this,
                               &EquipPage::OnEquipPageHideCloseButton),
  };
}

std::vector<std::function<void()>> EquipPage::GetRedEvents() {
  return {Ostrel::RedManager::Regist("EquipPage/Toggle", [this] { RedAction_Toggle(); })};
}

void EquipPage::RedAction_Toggle() {
  for (size_t i = 0; i < toggles.size(); ++i)
    if (engine::ui::Toggle* t = toggles[i].Get())
      SetShown(Child(&t->gameObject(), "Rp"), GameData::GetEquipTabTips(kTypes[i]));
}

// RoleEquipment is disabled first, so its pieces come off and go back separately before the
// model's layer is reset and its handle released. Without a model it does nothing, so BuildModel
// and OnClose can both call it freely.
void EquipPage::ReleaseModel() {
  if (!model) return;
  if (GameObject* go = model->Result()) {
    if (RoleEquipment* role = go->GetComponent<RoleEquipment>()) role->SetEnabled(false);
    engine::SetRendererLayer(*go, engine::kDefaultLayer);
  }
  roleEquipment = {};
  if (RoleDrag* drag = avatarRender.Get()) drag->SetTarget(nullptr);
  model->Release();
  model.reset();
}

void EquipPage::BuildModel() {
  ReleaseModel();
  auto handle = GameAsset::LoadCHModel(GameConst::LeaderModel());
  // Stored before Wait, for the comparison in the callback.
  model = handle;
  const engine::Ref<EquipPage> self(this);
  handle->Wait([self, handle](GameObject* go) {
    EquipPage* page = self.Get();
    // Drops the result if the load failed, the page is gone, a newer BuildModel replaced the
    // handle or it was released meanwhile.
    if (!go || !page || page->model != handle || handle->isRelease) return;
    GameObject* parent = page->avatarParent.Get();
    engine::Transform& t = go->transform();
    t.SetParent(parent ? &parent->transform() : nullptr, false);
    t.SetLocalPosition(engine::Vec3::Zero());
    t.SetLocalEulerAngles(page->InitRotation);
    t.SetLocalScale(engine::Vec3::One());
    engine::SetRendererLayer(*go, engine::kUILayer);
    if (auto* anim = go->GetComponentInChildren<engine::Animator>()) anim->Play("idle1");
    // Has to follow the rotation set above, which RoleDrag records as the one to return to.
    if (RoleDrag* drag = page->avatarRender.Get()) drag->SetTarget(go);
    RoleEquipment* role = SceneExtend::TryAddComponent<RoleEquipment>(*go);
    // A model used before may still carry the component, switched off by ReleaseModel; enabling it
    // dresses the model through OnEnable.
    role->SetEnabled(true);
    page->roleEquipment = engine::Ref<RoleEquipment>(role);
  });
}

// For each tab just one of the two graphics takes taps: the check mark when it is on, the
// background when it is off.
void EquipPage::SizeToggles() {
  for (auto& ref : toggles) {
    engine::ui::Toggle* t = ref.Get();
    if (!t) continue;
    const bool on = t->isOn();
    if (auto* rect = t->gameObject().GetComponent<engine::ui::RectTransform>())
      rect->sizeDelta = on ? OnSize : OffSize;
    if (engine::ui::Graphic* check = t->graphic.Get()) check->raycastTarget = on;
    if (engine::ui::Graphic* bg = t->target()) bg->raycastTarget = !on;
  }
}

void EquipPage::OnTabChange(int index, bool on) {
  SizeToggles();
  // The tabs have just changed size, so they are laid out again at once.
  if (on) engine::ui::UISystem::Layout();
  // ChooseTab sets the toggles and may lead back here; by then currentTab equals the index, so the
  // list is not filled twice. From tab 0, a tap on tab 2 makes currentTab HAND and runs ChooseTab
  // once.
  if (index != static_cast<int>(currentTab) && on) {
    currentTab = kTypes[std::clamp(index, 0, 2)];
    ChooseTab(currentTab);
  }
}

// Does not change currentTab; callers set it beforehand. The chosen toggle goes on before the
// others go off, so the tabs are not all off in between.
void EquipPage::ChooseTab(EquipmentType tab) {
  const int index = static_cast<int>(tab);
  if (engine::ui::Toggle* t = toggles[size_t(std::clamp(index, 0, 2))].Get()) t->SetIsOn(true);
  for (size_t i = 0; i < toggles.size(); ++i)
    if (engine::ui::Toggle* t = toggles[i].Get(); t && int(i) != index) t->SetIsOn(false);
  SizeToggles();

  const std::vector<EquipmentData> items = GameData::GetOwnedEquipmentWithSequence(tab);
  SetShown(GetChild(&gameObject(), "Panel/empty"), items.empty());
  EquipmentData worn("");
  const bool slotWorn = GameData::GetEquipment(tab, worn);
  GameObject* listNode = contentList.Get();
  auto* list = listNode ? listNode->GetComponent<ItemList>() : nullptr;
  if (!list) return;
  // The callback owns copies of the items and of slotWorn, so it can fill rows after this method
  // has returned.
  list->SetContent(int(items.size()), [this, items, slotWorn](int i, GameObject* row) {
    auto* item = row->GetComponent<EquipItem>();
    if (!item) return;
    item->SetItem(*this, i, items[size_t(i)], slotWorn,
                  [](const EquipmentData&) { GuideManager::CloseCurGuide(); });
  });
}

// A filled slot opens its item's info page. An empty one leads to the list of fitting items, and
// does nothing if that tab is already shown.
void EquipPage::OnSlotTap(EquipmentType type) {
  EquipmentData worn("");
  if (GameData::GetEquipment(type, worn)) {
    UIManager::OpenTipPageAsync<EquipInfoPage>(worn);
    return;
  }
  if (type != currentTab) {
    currentTab = type;
    ChooseTab(type);
  }
}

// The value is the visibility itself: true shows the button, although the event's name speaks of
// hiding.
void EquipPage::OnEquipPageHideCloseButton(bool visible) { SetShown(btnClose.Get(), visible); }

// The list is refilled only if it shows the changed type, while the slot is always redrawn. The
// slot uses the event's item but ChooseTab reads GameData, so GameData must be up to date before
// the event is sent.
void EquipPage::OnEquipmentWearOrRemove(bool worn, EquipmentData data) {
  const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(data.ID);
  if (!cfg) return;
  const EquipmentType type = cfg->GetEquipType();
  if (type == currentTab) ChooseTab(currentTab);
  if (EquipPart* part = PartOf(type)) part->Show(worn ? &data : nullptr);
}
