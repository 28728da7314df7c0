#include "game/sim/LevelManager.h"

#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/GameEventCode.h"
#include "game/services/SdkRecorder.h"
#include "game/services/Vibrator.h"
#include "game/shell/CameraManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/GameCommon.h"
#include "game/sim/InvestorManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/OrderManager.h"
#include "game/sim/TakeOrderPointManager.h"

namespace {

// The level's manager of type T on the root object named `name`, added when missing;
// null (logged) when the scene lacks the object.
template <class T>
T* Manager(const char* name) {
  engine::GameObject* go = engine::GameObject::Find(name);
  if (!go) {
    engine::Log::Error("场景中没有{0}", name);
    return nullptr;
  }
  T* m = go->GetComponent<T>();
  return m ? m : go->AddComponent<T>();
}

}  // namespace

// ---- DynCanvas

void DynCanvas::Awake() {
  const engine::Ref<DynCanvas> self(this);
  removeChangeLevel = Ostrel::EventSystem::RegistEvent(Ostrel::GameEventCode::OnChangeLevel,
                                                       Ostrel::EventHandler<>::Tagged(this, 0, [self] {
                                                         if (DynCanvas* c = self.Get())
                                                           if (engine::GameObject* o = c->overlay.Get())
                                                             engine::GameObject::Destroy(o);
                                                       }));
}

void DynCanvas::OnDestroy() {
  if (removeChangeLevel) removeChangeLevel();
  removeChangeLevel = nullptr;
}

void DynCanvas::Init() {
  // One overlay at a time: two would show every piece twice.
  if (engine::GameObject* old = overlay.Get()) engine::GameObject::Destroy(old);
  overlay = {};
  // The overlay is a canvas: its types are known even where no screen has been set up.
  engine::ui::RegisterUIComponents();
  const engine::Ref<DynCanvas> self(this);
  Ostrel::AssetManager::InstantiateAsync(
      kOverlayKey,
      [self](engine::GameObject* go) {
        DynCanvas* c = self.Get();
        if (!go) return;
        if (!c) {
          engine::GameObject::Destroy(go);
          return;
        }
        c->overlay = engine::ObjectRef(go);
        // What shows on the overlay belongs to the screens, which come after the
        // simulation: their component is attached by its registered name, and a build
        // without them (the simulation's own tests) runs without the pieces.
        if (engine::ComponentRegistry::Has(kPageType) && !c->HasPage(*go))
          engine::ComponentRegistry::Create(*go, kPageType);
      },
      &gameObject());
}

bool DynCanvas::HasPage(const engine::GameObject& go) {
  for (const auto& comp : go.components())
    if (engine::ComponentRegistry::NameOf(*comp) == kPageType) return true;
  return false;
}

// ---- LevelManager

void LevelManager::Awake() {
  CameraManager::SetLevelSource([]() -> const LevelConfig* {
    const LevelManager* m = LevelManager::I();
    return m ? m->levelConfig : nullptr;
  });
  GameData::openingCoin = [](int defaultCash) {
    return GameCommon::OpeningCoin(defaultCash, ModelType::None, 0);
  };
}

void LevelManager::OnDestroy() {
  for (const std::string& key : keptPrefabs_) engine::AssetSystem::StopKeeping(key);
  keptPrefabs_.clear();
  GameData::openingCoin = nullptr;
  CameraManager::SetLevelSource(nullptr);
}

engine::SequenceHandle LevelManager::Init() { return StartSequence(LoadSteps(true)); }

engine::SequenceHandle LevelManager::Load() { return StartSequence(LoadSteps(false)); }

engine::Sequence LevelManager::LoadSteps(bool whole) {
  const int level = GameData::level();
  SdkRecorder::Fight_Start(level);
  levelConfig = ConfigManager::TryGetLevelConfig(level);
  if (!levelConfig) {
    engine::Log::Error("关卡{0}没有配置", level);
    co_return;
  }
  commodityConfigs = GameCommon::LevelCommodityConfigs(levelConfig->Id);
  if (GameData::IsfirstEnter()) {
    std::vector<int32_t> ids;
    for (const CommodityConfig* c : commodityConfigs) ids.push_back(c->Id);
    GameData::InitLevelPlayerData(ids);
    GameData::OpenFirstEnter();
  }
  if (CameraManager* cam = CameraManager::I()) cam->Reset();
  const std::shared_ptr<Ostrel::LoadHandle<void>> scene = GameAsset::LoadLevelScene(levelConfig->LevelMap);
  // The frame keeps `scene` alive; a named awaitable with a plain pointer keeps clear of
  // temporaries inside the co_await expression.
  const Ostrel::LoadHandle<void>* loading = scene.get();
  engine::WaitUntil loaded{[loading] { return loading->IsComplete(); }};
  co_await loaded;
  co_await PreloadResources();
  if (levelConfig)
    if (CameraManager* cam = CameraManager::I()) cam->SetSize(levelConfig->CameraSize);
  if (auto* m = Manager<BuildManager>("BuildManager")) m->Init();
  if (whole) StartManagers(true);
}

void LevelManager::Init2() {
  if (CameraManager* cam = CameraManager::I(); cam && levelConfig) cam->SetSize(levelConfig->CameraSize);
  StartManagers(false);
}

void LevelManager::StartManagers(bool atStartUp) {
  if (!levelConfig) return;
  if (auto* m = Manager<OrderManager>("OrderManager")) m->Init();
  if (auto* m = Manager<DynCanvas>("DynCanvas")) m->Init();
  if (atStartUp) {
    Vibrator::SetVibration(GameData::isVibrations());
    if (auto* m = Manager<CustomerPointManager>("CustomerPointManager")) m->Init();
    if (levelConfig->StaffType == 2)
      if (auto* m = Manager<TakeOrderPointManager>("TakeOrderPointManager")) m->Init();
  } else {
    if (levelConfig->StaffType == 2)
      if (auto* m = Manager<TakeOrderPointManager>("TakeOrderPointManager")) m->Init();
    if (auto* m = Manager<CustomerPointManager>("CustomerPointManager")) m->Init();
  }
  if (auto* m = Manager<CustomerManager>("CustomerManager")) m->Init();
  if (auto* m = Manager<NPCManager>("NPCManager")) m->Init();
  if (levelConfig->IsInvestor != 0)
    if (auto* m = Manager<InvestorManager>("InvestorManager")) m->Init();
}

engine::Sequence LevelManager::PreloadResources() { co_await CreatPreload(); }

engine::Sequence LevelManager::CreatPreload() {
  auto warm = [this](const std::string& name, bool keepTransform) {
    auto h = GameAsset::LoadProductModel(name, &gameObject(), keepTransform);
    // Weak: the load's completion keeps the handle alive until it calls back, and a load
    // that never does (the run ended first) must not keep it for ever.
    h->Wait([weak = std::weak_ptr(h)](engine::GameObject*) {
      if (auto held = weak.lock()) held->Release();
    });
  };
  if (levelConfig) {
    for (const CommodityConfig* c : GameCommon::LevelCommodityConfigs(levelConfig->Id)) {
      warm(c->Prefect_Prefab, false);
      warm(c->Commodity_Prefab, false);
    }
  }
  warm("pricetag", true);
  warm("pricetagAni", true);
  co_await engine::NextFrame{};
}

const std::vector<const CommodityConfig*>* LevelManager::RandomCommodityConfig() {
  UnlockCount.clear();
  if (BuildManager* m = BuildManager::I())
    for (const auto& ref : m->GetBuildMonos())
      if (BuildMono* b = ref.Get(); b && b->isUnlock) UnlockCount.push_back(b->commodityConfig);
  return UnlockCount.empty() ? nullptr : &UnlockCount;
}

void LevelManager::KeepPrefab(const std::string& key) {
  LevelManager* level = I();
  if (!level || engine::AssetSystem::IsKept(key)) return;
  // The loader's idle release stays as it is (and with it when a new load completes); only
  // the reading and parsing are saved.
  engine::AssetSystem::KeepParsed(key);
  level->keptPrefabs_.push_back(key);
}
