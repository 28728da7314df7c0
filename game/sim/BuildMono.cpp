/*
 * Turns a station object's children into a body and a row of slots, then keeps level, stars and
 * open slots in step with the save record. A level gained may reach a star, the star may raise
 * curProductionCount, and that count decides which closed slots get a card box. Opening a slot
 * calls back into the station, which writes its whole record again. Slots pass questions about
 * price and time on to their station. Loads and timers finish later, so callbacks that need a slot
 * or station hold references and check them before use.
 */
#include "game/sim/BuildMono.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "game/config/ConfigManager.h"
#include "game/config/StringExtend.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/services/GuideManager.h"
#include "game/services/Vibrator.h"
#include "game/sim/GameCommon.h"
#include "game/sim/LevelManager.h"
#include "game/util/Timer.h"

namespace {

const LevelConfig* CurLevel() { return ConfigManager::TryGetLevelConfig(GameData::level()); }
int CurLevelId() {
  const LevelConfig* l = CurLevel();
  return l ? l->Id : 0;
}

}  // namespace

// ---- BoxColliderTools

void BoxColliderTools::FitTable(engine::GameObject& go) {
  if (!Fit(go, "table", engine::Bounds{}))
    engine::Log::Error("关卡{0}:该制作台下没有任何table标签的物体:{1}", CurLevelId(), go.name());
}

bool BoxColliderTools::Fit(engine::GameObject& go, std::string_view tag, const engine::Bounds& fallback) {
  engine::Transform& t = go.transform();
  // The local pose is kept because the object is moved for the measuring; without restoring it the
  // part would stay at the origin.
  const engine::Vec3 pos = t.localPosition();
  const engine::Quat rot = t.localRotation();
  const engine::Vec3 scale = t.localScale();
  t.SetPosition({0, 0, 0});
  t.SetRotation(engine::Quat{});
  t.SetLocalScale({1, 1, 1});
  engine::Bounds bounds{};
  bool any = false;
  for (engine::Renderer* r : go.GetComponentsInChildren<engine::Renderer>(true)) {
    if (!tag.empty() && !r->gameObject().CompareTag(tag)) continue;
    // The first match replaces the default box instead of growing it, so that the default box's
    // own position takes no part in the result.
    if (!any)
      bounds = r->bounds();
    else
      bounds.Encapsulate(r->bounds());
    any = true;
  }
  t.SetLocalPosition(pos);
  t.SetLocalRotation(rot);
  t.SetLocalScale(scale);
  if (!any) bounds = fallback;
  engine::BoxCollider* box = go.GetComponent<engine::BoxCollider>();
  if (!box) box = go.AddComponent<engine::BoxCollider>();
  box->data.size = {bounds.size().x, bounds.size().y, bounds.size().z};
  box->data.center = {bounds.center.x, bounds.center.y, bounds.center.z};
  return any;
}

// ---- PreOpenObjMono

void PreOpenObjMono::OnClick() {
  Vibrator::BeCurrentVibrate();
  if (ProductionMono* slot = productionMono.Get()) slot->Open();
}

// ---- ProductionMono

void ProductionMono::Init(BuildMono& owner, std::function<void()> open, bool opened) {
  station = engine::Ref<BuildMono>(&owner);
  onOpen = std::move(open);
  isOpen = opened;
  if (isOpen) gameObject().SetActive(true);
  engine::Transform* point = transform().Find("ProductionPoint");
  ProductionPoint = point ? engine::ObjectRef(&point->gameObject()) : engine::ObjectRef();
  if (!point)
    engine::Log::Error("关卡{0}:该制作台下没有ProductionPoint:{1}", CurLevelId(), gameObject().name());
  CurOneOrder = nullptr;
}

void ProductionMono::ShowPreOpenObj() {
  // The handle is set as soon as loading starts, so repeated calls from CheckPreOpenProduction add
  // no second box, even before the first has arrived.
  if (preOpenObj) return;
  engine::Transform* parent = transform().parent();
  preOpenObj = GameAsset::LoadPreOpenObj(parent ? &parent->gameObject() : nullptr);
  LevelManager::KeepPrefab("Assets/GameAssets/Prefab/fx_cardbox.prefab");
  // The load may finish after the slot has gone, so the callback holds a reference and looks it up
  // again instead of capturing this.
  const engine::Ref<ProductionMono> self(this);
  preOpenObj->Wait([self](engine::GameObject* box) {
    ProductionMono* slot = self.Get();
    if (!box || !slot) return;
    PreOpenObjMono* mono = box->GetComponent<PreOpenObjMono>();
    if (!mono) mono = box->AddComponent<PreOpenObjMono>();
    mono->productionMono = self;
    box->SetTag("PreOpenObj");
    box->transform().SetPosition(slot->transform().position());
    GuideManager::OpenGuide<Guide03>();
  });
}

void ProductionMono::Open() {
  if (isOpen) {
    engine::Log::Info("该设备已经开启过了");
    return;
  }
  Vibrator::BeCurrentVibrate();
  // Set before onOpen runs: Save lists only the slots whose IsOpen is true, so a later assignment
  // would leave this one out of the record.
  isOpen = true;
  if (preOpenObj) {
    preOpenObj->Release();
    preOpenObj = nullptr;
  }
  if (onOpen) onOpen();
  engine::Transform* parent = transform().parent();
  const engine::Vec3 at = transform().position();
  LevelManager::KeepPrefab("Assets/GameAssets/Fx/fx_cardbox_open.prefab");
  GameAsset::LoadFx("fx_cardbox_open", 0.5f, parent ? &parent->gameObject() : nullptr)
      ->Wait([at](engine::GameObject* fx) {
        if (fx) fx->transform().SetPosition(at);
      });
  const engine::ObjectRef slot(&gameObject());
  // The object is switched on half a second later, while IsOpen already answers true; code that
  // finds the slot in between gets one whose object is still off.
  auto activate = [slot] {
    if (engine::GameObject* go = slot.Get()) go->SetActive(true);
  };
  if (BuildMono* owner = station.Get())
    Timer::Wait(*owner, 0.5f, activate);
  else
    Timer::Wait(0.5f, activate);
  GuideManager::CloseCurGuide();
  GameData::CompleteGuide(6);
}

std::shared_ptr<OrderData> ProductionMono::BulidOver() {
  // Null when the slot was idle. Ownership goes to the caller, and the emptied CurOneOrder is what
  // IsIdle tests.
  std::shared_ptr<OrderData> line = std::move(CurOneOrder);
  CurOneOrder = nullptr;
  return line;
}

void ProductionMono::ReshAni(bool isMaking) {
  if (auto* animator = gameObject().GetComponentInChildren<engine::Animator>(true))
    animator->Play(isMaking ? "idle2" : "idle1");
}

float ProductionMono::GetMakeTime(bool isUI, ModelType modelType, bool isimcomplete) const {
  const BuildMono* owner = station.Get();
  return owner ? owner->GetMakeTime(isUI, modelType, isimcomplete) : 0.0f;
}

BigDecimal ProductionMono::GetCurGoodsPrice(bool isShowUI, bool isPrefect, ModelType modelType) const {
  const BuildMono* owner = station.Get();
  return owner ? owner->GetCurGoodsPrice(isShowUI, isPrefect, modelType) : BigDecimal::ZERO;
}

// ---- BuildMono

void BuildMono::ReadStars() {
  const LevelConfig* level = CurLevel();
  // Cleared first because GetNextStarConfig fills the current row and star number through its
  // arguments; without a level row the station then has no star and an income factor of 1.
  curStarConfig = nullptr;
  nextStarConfig = nullptr;
  curStar = 0;
  if (level) nextStarConfig = level->GetNextStarConfig(lv, curStarConfig, curStar);
  starCommodityIncome = curStarConfig ? static_cast<float>(curStarConfig->CommodityIncome) : 1.0f;
}

void BuildMono::Init(const CommodityConfig& config, const BuildData* data, int index) {
  commodityConfig = &config;
  buildIndex = index;
  productionMonos.clear();
  root = engine::ObjectRef();
  engine::Transform& t = transform();
  // A copy: slots are activated while walking.
  const std::vector<engine::Transform*> children = t.children();
  // Child 0 is the body and child n is slot n - 1, so four children give slots 0 to 2. Open slots
  // are saved by these numbers, so reordering the children changes what a save means.
  for (size_t i = 0; i < children.size(); ++i) {
    engine::GameObject& child = children[i]->gameObject();
    if (i == 0) {
      root = engine::ObjectRef(&child);
    } else {
      ProductionMono* slot = child.GetComponent<ProductionMono>();
      if (!slot) slot = child.AddComponent<ProductionMono>();
      productionMonos.emplace_back(slot);
    }
    child.SetActive(false);
    BoxColliderTools::FitTable(child);
  }
  const LevelConfig* level = CurLevel();
  // Without a level row the limit is 0, which makes IsMaxLevel true and IsCanUp false.
  maxLv = level ? level->MaxCommodityLevel : 0;
  maxStar = level ? level->MaxCommodityStar : 0;
  MagmakeTime = GameData::GetMakeTime(config.Id);
  MagDefaultSellPrice = GameData::GetSinglePrice(config.Id);
  const engine::Ref<BuildMono> self(this);
  auto save = [self] {
    if (BuildMono* b = self.Get()) b->Save();
  };
  if (data) {
    lv = data->lv;
    isUnlock = data->isUnlock;
    curProductionCount = data->curProductionCount;
    ReadStars();
    if (engine::GameObject* body = root.Get()) body->SetActive(true);
    for (size_t i = 0; i < productionMonos.size(); ++i) {
      const auto& open = data->unlockProductionMonos;
      // Saved numbers 0 and 2 reopen the first and third slots, which are children 1 and 3.
      const bool isOpen = std::find(open.begin(), open.end(), static_cast<int32_t>(i)) != open.end();
      productionMonos[i]->Init(*this, save, isOpen);
    }
    // Has to follow the loop, since it asks each slot whether it is open.
    CheckPreOpenProduction();
  } else {
    // Nothing is saved and no card box is shown yet; Unlock does both for a fresh station.
    lv = 1;
    isUnlock = false;
    curProductionCount = 1;
    ReadStars();
    for (const auto& slot : productionMonos) slot->Init(*this, save, false);
  }
}

void BuildMono::CheckPreOpenProduction() {
  for (size_t i = 0; i < productionMonos.size(); ++i) {
    ProductionMono* slot = productionMonos[i].Get();
    // With a count of 2, slots 0 and 1 qualify and slot 2 stays closed without a box.
    if (slot && !slot->IsOpen() && static_cast<int>(i) < curProductionCount) slot->ShowPreOpenObj();
  }
}

bool BuildMono::TryOpenAllProduction() {
  bool opened = false;
  for (size_t i = 0; i < productionMonos.size(); ++i) {
    ProductionMono* slot = productionMonos[i].Get();
    if (slot && !slot->IsOpen() && static_cast<int>(i) < curProductionCount) {
      slot->Open();
      opened = true;
    }
  }
  return opened;
}

void BuildMono::Unlock() {
  isUnlock = true;
  if (engine::GameObject* body = root.Get()) body->SetActive(true);
  CheckPreOpenProduction();
  Save();
}

const StarConfig* BuildMono::Up() {
  // The price depends on lv, so it is taken before the level rises. Gold and the level limit are
  // not checked here; IsCanUp holds those checks.
  GameData::DelGold(GetCurUpPrice());
  lv += 1;
  GuideManager::OpenGuide<Guide4>();
  const StarConfig* reached = nullptr;
  if (nextStarConfig) {
    // If the next star stands at level 10, going from 9 to 10 reaches it. The row is kept in
    // reached because ReadStars replaces nextStarConfig, and the reward comes before
    // CheckPreOpenProduction so that a newly allowed slot gets its box at once.
    if (lv >= nextStarConfig->Level) {
      reached = nextStarConfig;
      UnlockStarReward(*reached);
      ReadStars();
    }
    CheckPreOpenProduction();
  }
  Save();
  return reached;
}

void BuildMono::UnlockStarReward(const StarConfig& row) {
  // Handled before the empty check, so a star without items can still allow one more slot.
  if (row.NewFacility == 1) curProductionCount += 1;
  if (row.Item.empty()) return;
  // Entries are parted by bars and their fields by commas: "1,500|2,10" adds 500 gold and then 10
  // diamonds. An entry without a count adds 0, and an unknown kind is logged while the rest still
  // pay.
  for (std::string_view entry : StringExtend::Split(row.Item, "|")) {
    std::vector<std::string_view> parts = StringExtend::Split(entry, ",");
    const int kind = StringExtend::ParseIntLenient(parts[0]);
    const int count = parts.size() > 1 ? StringExtend::ParseIntLenient(parts[1]) : 0;
    if (kind == 1) {
      Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::PlayCoinFly);
      GameData::AddGold(BigDecimal(count));
    } else if (kind == 2) {
      // Added with the fly-in, as gold is: the counter counts up while the icons fly.
      Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::PlayDiamondFly);
      GameData::AddDiamond(count);
    } else {
      engine::Log::Error("未处理的货币类型:{0}", kind);
    }
  }
}

void BuildMono::Save() {
  BuildData data;
  data.index = buildIndex;
  data.isUnlock = isUnlock;
  data.lv = lv;
  data.curProductionCount = curProductionCount;
  for (size_t i = 0; i < productionMonos.size(); ++i)
    if (ProductionMono* slot = productionMonos[i].Get(); slot && slot->IsOpen())
      data.unlockProductionMonos.push_back(static_cast<int32_t>(i));
  GameData::SetBuildData(data);
}

bool BuildMono::IsCanUnlock() const {
  return !isUnlock && commodityConfig && GameData::gold() >= BigDecimal(commodityConfig->UnlockPrice);
}

bool BuildMono::IsCanUp() const { return isUnlock && lv < maxLv && GameData::gold() >= GetCurUpPrice(); }

BigDecimal BuildMono::GetCurUpPrice() const {
  return commodityConfig ? commodityConfig->GetUpgradePrice(lv) : BigDecimal::ZERO;
}

BigDecimal BuildMono::GetCurGoodsPrice(bool isShowUI, bool isPrefect, ModelType modelType) const {
  if (!commodityConfig) return BigDecimal::ZERO;
  return GameCommon::GetBuildPrice(lv, *commodityConfig, isShowUI, modelType, isPrefect, starCommodityIncome);
}

float BuildMono::GetMakeTime(bool isUI, ModelType modelType, bool isimcomplete) const {
  if (!commodityConfig) return 0.0f;
  const auto makeTime = static_cast<float>(commodityConfig->MakeTime);
  // The interface figure takes no account of modelType or isimcomplete, which go only to the other
  // overload.
  return isUI ? GameCommon::GetBuildMakeTime(commodityConfig->Id, makeTime)
              : GameCommon::GetBuildMakeTime(modelType, commodityConfig->Id, makeTime, isimcomplete);
}

ProductionMono* BuildMono::GetProductionOrNoMaking() const {
  // Slots are tried in child order, so the lowest-numbered free one is used first.
  for (const auto& ref : productionMonos)
    if (ProductionMono* slot = ref.Get(); slot && slot->IsOpen() && slot->IsIdle()) return slot;
  return nullptr;
}

void BuildMono::CreateUpGoldEffect() {
  engine::GameObject* body = root.Get();
  if (!body) return;
  GameAsset::LoadFx("fx_coinget", 0.5f, body)->Wait([](engine::GameObject* fx) {
    if (fx) fx->transform().SetLocalPosition({-0.5f, 0.8f, 0.0f});
  });
}
