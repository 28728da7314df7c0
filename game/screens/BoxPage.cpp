/*
 * Runs the reveal of rolled items, one tap at a time. A tap starts a coroutine that takes one off
 * the count, plays the burst, draws the card and sends it flying; after the last item the box
 * gives way to a list. OnOpen has to come first, because it finds the nodes and resets the count
 * and the busy flag that the later steps share. The two animation components keep no clock: in
 * each update they read the Animator on their own node and work out the pose from its state and
 * time.
 */
#include "game/screens/BoxPage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scenefile/Fields.h"
#include "engine/ui/Widgets.h"
#include "game/config/ConfigManager.h"
#include "game/config/EquipmentConfig.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/PageSprites.h"
#include "game/ui/ItemList.h"
#include "game/ui/UIManager.h"
#include "game/util/SkeletonAnimTools.h"

using engine::GameObject;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

constexpr float kPi = 3.14159265f;

// Null both for an empty reference and for an object without a RectTransform, so callers test the
// result before moving anything.
engine::ui::RectTransform* RectOf(const engine::ObjectRef& ref) {
  GameObject* go = ref.Get();
  return go ? go->GetComponent<engine::ui::RectTransform>() : nullptr;
}

// A group fades as a whole, a single picture through its colour.
void SetAlpha(const engine::ObjectRef& ref, float a) {
  GameObject* go = ref.Get();
  if (!go) return;
  a = std::clamp(a, 0.0f, 1.0f);
  if (auto* group = go->GetComponent<engine::ui::CanvasGroup>())
    group->alpha = a;
  else if (auto* g = go->GetComponent<engine::ui::Graphic>())
    g->color.a = a;
}

void SetScale(const engine::ObjectRef& ref, float k) {
  if (GameObject* go = ref.Get()) go->transform().SetLocalScale({k, k, 1.0f});
}

void SetAtlasSprite(GameObject* go, const std::string& sprite) { PageSprites::Set(go, sprite); }

}  // namespace

// ---- BoxSpine

void BoxSpine::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "BoxSpine");
  std::vector<std::string> names, sprites;
  f.Read("skinNames", names);
  f.Read("skinSprites", sprites);
  // The loop below stops at the shorter list, so three names with two sprites give two skins and
  // no index runs past either list.
  if (names.size() != sprites.size()) f.Error("skinNames and skinSprites differ in length");
  skins.clear();
  for (size_t i = 0; i < std::min(names.size(), sprites.size()); ++i) skins.push_back({names[i], sprites[i]});
  f.Read("skin", skin);
  body = f.Node("body");
  glow = f.Node("glow");
  sparks = f.Node("sparks");
}

// The name is stored only once a match is found, so an unknown one leaves both the skin and its
// picture as they were.
void BoxSpine::SetSkin(const std::string& name) {
  for (const Skin& s : skins) {
    if (s.name != name) continue;
    skin = name;
    SetAtlasSprite(body.Get(), s.sprite);
    return;
  }
  engine::Log::Warning("box animation: no skin \"{0}\"", name);
}

void BoxSpine::Initialize() { Pose("idle", 0.0f); }

void BoxSpine::Update() {
  auto* anim = GetComponent<engine::Animator>();
  if (anim) Pose(anim->currentState(), anim->normalizedTime());
}

// The pose depends on the state and t alone. Both branches set the same six values (body offset
// and scale, glow scale and alpha, sparks scale and alpha), so nothing of one state is left over
// in the other.
void BoxSpine::Pose(const std::string& state, float t) {
  engine::ui::RectTransform* box = RectOf(body);
  if (state == "fire") {
    // A shake that dies down, a swell as the lid bursts, and light that flies outward.
    const float shake = t < 0.5f ? std::sin(t * 60.0f) * 14.0f * (1.0f - 2.0f * t) : 0.0f;
    // The swing narrows as t grows: at t = 0.25 it is at most 14 * 0.5 = 7 units, and from t = 0.5
    // on it is zero.
    if (box) box->anchoredPosition = {shake, 0.0f};
    // Half a sine: scale 1 at the start, 1.3 at t = 0.5 and 1 again at the end, so idle takes over
    // without a jump in size.
    SetScale(body, 1.0f + 0.3f * std::sin(kPi * t));
    SetScale(glow, 1.0f + 2.2f * t);
    SetAlpha(glow, 1.0f - t);
    SetScale(sparks, 0.4f + 1.8f * t);
    // The sparks reach full alpha at t = 0.15 and then fade evenly to nothing at t = 1; at t =
    // 0.575 they are at one half.
    SetAlpha(sparks, t < 0.15f ? t / 0.15f : 1.0f - (t - 0.15f) / 0.85f);
    return;
  }
  // Idle: a slow breath in a steady glow.
  if (box) box->anchoredPosition = {0.0f, 6.0f * std::sin(2.0f * kPi * t)};
  // One whole sine wave per cycle, like the offset above, so the end of a loop meets its start
  // without a seam.
  SetScale(body, 1.0f + 0.025f * std::sin(2.0f * kPi * t));
  SetScale(glow, 1.0f);
  SetAlpha(glow, 0.35f);
  SetScale(sparks, 0.4f);
  SetAlpha(sparks, 0.0f);
}

// ---- EquipFlyView

void EquipFlyView::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "EquipFlyView");
  card = f.Node("card");
  f.Read("from", from);
  f.Read("to", to);
}

void EquipFlyView::Update() {
  auto* anim = GetComponent<engine::Animator>();
  engine::ui::RectTransform* rect = RectOf(card);
  if (!anim || !rect) return;
  // Any other state counts as a finished flight: t = 1 gives u = 1 and k = 1, the card at `to` in
  // full size.
  float t = anim->currentState() == "EquipFly" ? anim->normalizedTime() : 1.0f;
  // Out fast, settling with a small overshoot.
  const float u = 1.0f - std::pow(1.0f - std::clamp(t / 0.7f, 0.0f, 1.0f), 3.0f);
  // Position follows u alone and size adds the sine. At t = 0.35, u is already 0.875; at t = 0.7
  // the card has arrived but is about 1.06 in size, and it is back to 1 from t = 0.85.
  const float k = u + 0.12f * std::sin(kPi * std::clamp(t / 0.85f, 0.0f, 1.0f));
  rect->anchoredPosition = {from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u};
  // At t = 0 k is zero; the floor of 0.05 keeps the scale from collapsing to nothing.
  card->transform().SetLocalScale({std::max(0.05f, k), std::max(0.05f, k), 1.0f});
}

// ---- BoxPage

void BoxPage::OnOpen(BoxPageArg openArg) {
  arg = std::move(openArg);
  GameObject* root = &gameObject();
  GameObject* close = GetChild(root, "btnClose");
  btnClose = close;
  SetButtonAction(close, [] { UIManager::CloseCurPage(); });
  // Stays hidden until ShowList, so this button cannot close the page halfway through the reveals.
  SetShown(close, false);

  equipRoot = GetChild(root, "box/equipRoot");
  SetShown(equipRoot.Get(), false);
  curCount = int(arg.equips.size());
  boxRoot = GetChild(root, "box");
  SetShown(boxRoot.Get(), true);
  animBox = engine::Ref<engine::Animator>(boxRoot ? boxRoot->GetComponent<engine::Animator>() : nullptr);

  GameObject* spineNode = GetChild(root, "box/spine");
  spine = engine::Ref<BoxSpine>(spineNode ? spineNode->GetComponent<BoxSpine>() : nullptr);
  spineAnim =
      engine::Ref<engine::Animator>(spineNode ? spineNode->GetComponent<engine::Animator>() : nullptr);
  if (BoxSpine* s = spine.Get()) {
    s->SetSkin(arg.spineName);
    s->Initialize();
  }
  if (engine::Animator* a = spineAnim.Get()) SkeletonAnimTools::Play(*a, "idle", true);

  GameObject* list = GetChild(root, "list");
  itemList = engine::Ref<ItemList>(list ? list->GetComponent<ItemList>() : nullptr);
  SetShown(list, false);
  txtCount = GetChild(root, "box/count/txtValue");
  SetTextContent(txtCount.Get(), std::to_string(curCount));

  // A flag left standing would make OnClickBox ignore each tap.
  isOpenBox = false;
  SetButtonAction(GetChild(root, "box/btnBox"), [this] { OnClickBox(); });
  EventSystem::CallEvent<bool>(GameEventCode::SetTopPageActive, false);
  // A box that gave nothing (a table without elements) must not keep the player here.
  if (curCount == 0) ShowList();
}

void BoxPage::OnClose() { EventSystem::CallEvent<bool>(GameEventCode::SetTopPageActive, true); }

// Taps during a reveal are dropped, not queued. The count check keeps Reveal from lowering the
// count below zero and using it as an index.
void BoxPage::OnClickBox() {
  if (isOpenBox || curCount <= 0) return;
  StartSequence(Reveal());
}

engine::Sequence BoxPage::Reveal() {
  isOpenBox = true;
  // Lowering the count first turns it into the index of the item to show: with three items the
  // taps reveal 2, 1 and 0.
  --curCount;
  SetTextContent(txtCount.Get(), std::to_string(curCount));
  if (engine::Animator* a = spineAnim.Get()) {
    // The callback runs later, so it holds a Ref and asks again for the Animator instead of
    // keeping the bare pointer.
    const engine::Ref<engine::Animator> anim(a);
    SkeletonAnimTools::Play(*a, "fire", false, [anim] {
      if (engine::Animator* again = anim.Get()) SkeletonAnimTools::Play(*again, "idle", true);
    });
  }
  co_await engine::WaitSeconds{FireWait};

  // The count is still this reveal's index after the wait, since isOpenBox has kept other taps
  // out.
  const int id = arg.equips[size_t(curCount)];
  SetShown(equipRoot.Get(), true);
  if (const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(id))
    DrawCard(*this, GetChild(equipRoot.Get(), "equip"), *cfg);
  if (engine::Animator* a = animBox.Get()) a->Play("EquipFly");
  co_await engine::WaitSeconds{FlyWait};

  // Taps count again only here, 0.1 + 0.8 = 0.9 seconds of waiting after the reveal began.
  isOpenBox = false;
  if (curCount > 0) co_return;
  ShowList();
}

void BoxPage::ShowList() {
  SetShown(btnClose.Get(), true);
  if (ItemList* list = itemList.Get()) {
    list->gameObject().SetActive(true);
    // The row callback owns this copy of the ids, so drawing a row does not depend on `arg`.
    const std::vector<int> ids = arg.equips;
    list->SetContent(int(ids.size()), [this, ids](int i, GameObject* row) {
      if (const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(ids[size_t(i)]))
        DrawCard(*this, GetChild(row, "equip"), *cfg);
    });
  }
  SetShown(boxRoot.Get(), false);
}

// Does nothing without a card. The level is fixed text, because the config passed in describes a
// kind of item and not an owned one.
void BoxPage::DrawCard(BasePage& page, GameObject* card, const EquipmentConfig& config) {
  if (!card) return;
  page.SetTextContent(page.GetChild(card, "bg/txtlv"), "Lv 1");
  page.SetTextContent(page.GetChild(card, "bg/txtQuality"),
                      ConfigManager::GetEquipQualityName(config.Quality));
  SetAtlasSprite(page.GetChild(card, "icon"), config.Icon);
  SetAtlasSprite(page.GetChild(card, "bg"), ConfigManager::GetEquipFrameByQuality(config.Quality));
}
