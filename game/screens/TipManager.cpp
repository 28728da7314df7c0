/*
 * Keeps two item lists of markers in step with the stations BuildManager knows. Create makes and
 * sets up the single instance; from then on money changes and tip events lead to Refresh, which
 * sorts the stations anew and refills both lists, while a level change empties them. Update just
 * moves the icons of the level-up markers between refreshes. A tap on an unlock marker raises an
 * event and leaves the unlocking to its listeners.
 */
#include "game/screens/TipManager.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/Fields.h"
#include "game/config/CommodityConfig.h"
#include "game/framework/AssetManager.h"
#include "game/framework/GameEventCode.h"
#include "game/numbers/BigDecimal.h"
#include "game/screens/ColliderMono.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/ui/BasePage.h"
#include "game/ui/ItemList.h"
#include "game/ui/Widgets.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

void TipManager::Register() {
  RegisterGameUIComponents();
  engine::RegisterComponentType<TipManager>("TipManager");
  engine::RegisterComponentType<ColliderMono>("ColliderMono");
}

TipManager* TipManager::Create() {
  if (TipManager* tips = I()) return tips;
  Register();
  engine::GameObject* go = Ostrel::AssetManager::GetAssetLoader(PrefabKey).Instantiate(nullptr);
  TipManager* tips = go ? go->GetComponent<TipManager>() : nullptr;
  if (!tips) {
    engine::Log::Error("TipManager: {} has no TipManager on its root", PrefabKey);
    return nullptr;
  }
  engine::GameObject::DontDestroyOnLoad(go);
  // At once, not at Start: a refresh may be asked for in this same frame.
  tips->Init();
  return tips;
}

void TipManager::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "TipManager");
  upList = f.Node("upList");
  unlockList = f.Node("unlockList");
}

ItemList* TipManager::List(engine::ObjectRef node) const {
  engine::GameObject* go = node.Get();
  return go ? go->GetComponent<ItemList>() : nullptr;
}

void TipManager::Start() { Init(); }

void TipManager::Init() {
  // The stored remove actions double as the mark that set-up is done. Start runs after Create has
  // already called this, and a second pass would subscribe twice and clear markers drawn in
  // between.
  if (!removes_.empty()) return;
  Clear();
  removes_ = {
      EventSystem::RegistEvent(GameEventCode::OnGoldOrDiamondChange, this, &TipManager::Refresh),
      EventSystem::RegistEvent(GameEventCode::RefreshBuildTip, this, &TipManager::Refresh),
      EventSystem::RegistEvent(GameEventCode::OnChangeLevel, this, &TipManager::Clear),
  };
}

void TipManager::OnDestroy() {
  // Unhooks the events so that they do not call into a destroyed object.
  for (auto& remove : removes_)
    if (remove) remove();
  removes_.clear();
}

void TipManager::Update() {
  engine::GameObject* listObject = upList.Get();
  ItemList* l = listObject ? bobbing_.Of(*listObject) : nullptr;
  if (!l) return;
  const float bob = 0.12f * std::sin(engine::Time::time() * 4.0f);
  for (const auto& row : l->itemList) {
    engine::GameObject* go = row.Get();
    engine::Transform* icon = go && go->activeSelf() ? go->transform().Find("Icon") : nullptr;
    if (!icon) continue;
    // The rest height is read once, before the first shift, and the rows share it. Later frames
    // add the offset to it, since adding to the current height would let the icons drift. A base
    // of 1.0 swings between 0.88 and 1.12, one cycle in about 1.6 seconds.
    if (!bobBase_) bobBase_ = icon->localPosition().y;
    engine::Vec3 p = icon->localPosition();
    p.y = *bobBase_ + bob;
    icon->SetLocalPosition(p);
  }
}

void TipManager::Clear() {
  if (ItemList* l = List(upList)) l->SetContent(0, {});
  if (ItemList* l = List(unlockList)) l->SetContent(0, {});
}

namespace {

// The marker sits at the station's root node when it has one, otherwise at the station object
// itself.
void PlaceAt(engine::GameObject& marker, const BuildMono& station) {
  const engine::GameObject* at = station.root.Get();
  if (!at) at = &station.gameObject();
  marker.transform().SetPosition(at->transform().position());
}

}  // namespace

void TipManager::Refresh() {
  std::vector<engine::Ref<BuildMono>> stations;
  // Without a BuildManager the stations stay empty, and the refresh then empties both marker
  // lists.
  if (BuildManager* bm = BuildManager::I()) stations = bm->GetBuildMonos();

  bool anyUnlocked = false;
  for (const auto& s : stations)
    if (s && s->isUnlock) anyUnlocked = true;
  // Before the first unlock only what can be bought now is marked, so a new restaurant
  // opens on one clear offer.
  std::vector<engine::Ref<BuildMono>> locked, up;
  // With no station unlocked, three locked ones of which one passes IsCanUnlock give one marker.
  // Once any is unlocked, the remaining locked ones are marked whether or not they can be bought.
  for (const auto& s : stations) {
    if (!s) continue;
    if (!s->isUnlock && (anyUnlocked || s->IsCanUnlock())) locked.push_back(s);
    if (s->IsCanUp()) up.push_back(s);
  }

  if (ItemList* l = List(unlockList)) {
    // By value: a list set to fill in stages renders later.
    l->SetContent(int(locked.size()), [locked](int i, engine::GameObject* marker) {
      const engine::Ref<BuildMono>& ref = locked[size_t(i)];
      BuildMono* s = ref.Get();
      if (!s) return;
      PlaceAt(*marker, *s);
      if (engine::Transform* t = marker->transform().Find("up")) t->gameObject().SetActive(s->IsCanUnlock());
      if (engine::Transform* t = marker->transform().Find("txtPrice"); t && s->commodityConfig)
        engine::SetWorldText(&t->gameObject(),
                             BasePage::GetGameGoldText(BigDecimal(s->commodityConfig->UnlockPrice)));
      // The station is checked again at the tap, as it may have been destroyed since the marker
      // was drawn.
      if (auto* click = marker->GetComponent<ColliderMono>())
        click->SetClickEvent([ref] {
          if (ref) EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnClickUnlockTip, ref);
        });
    });
  }
  if (ItemList* l = List(upList)) {
    l->SetContent(int(up.size()), [up](int i, engine::GameObject* marker) {
      if (BuildMono* s = up[size_t(i)].Get()) PlaceAt(*marker, *s);
    });
  }
}
