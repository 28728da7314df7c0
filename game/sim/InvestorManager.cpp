/*
 * Runs the cycle of a visiting investor: wait, load the figure, accept a tap or time out, leave,
 * wait again. Init starts CheckStations, which holds the cycle back until a station is unlocked;
 * after that ScheduleArrival leads through ArriveAfter and Arrive to OnArrived, and Leaving
 * schedules the next visit. isInvestor is true only while a loaded figure can be tapped, and it
 * guards both Update and OnInvestorClick. loadHandle owns the current figure and identifies the
 * load that is still wanted.
 */
#include "game/sim/InvestorManager.h"

#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"
#include "game/framework/GameEventCode.h"
#include "game/services/GuideManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/LevelManager.h"
#include "game/util/CoordinateTools.h"

namespace {

const engine::RunStateReset kForget{"InvestorManager hooks", [] { InvestorManager::hooks() = {}; }};

// A box collider around every renderer of the figure, so a tap anywhere on it hits; a
// figure without renderers gets one of a person's size.
void FitCollider(engine::GameObject& go) {
  BoxColliderTools::Fit(go, "", {{0, 0.9f, 0}, {0.4f, 0.9f, 0.4f}});
}

}  // namespace

// A local static is built on first use, so the hooks can be set or cleared regardless of the order
// in which source files initialise.
InvestorManager::Hooks& InvestorManager::hooks() {
  static Hooks h;
  return h;
}

void InvestorManager::Awake() {
  if (engine::Transform* p = transform().Find("CreatPoint")) CreatPoint = p->gameObject().Self();
  removeClick_ = Ostrel::EventSystem::RegistEvent(Ostrel::GameEventCode::InvestorClick, this,
                                                  &InvestorManager::OnInvestorClick);
}

void InvestorManager::OnDestroy() {
  // The registration holds this object's address, so it must end before the object does.
  if (removeClick_) removeClick_();
  removeClick_ = nullptr;
  if (loadHandle) loadHandle->Release();
  loadHandle = nullptr;
}

void InvestorManager::Init() {
  levelConfig = ConfigManager::TryGetLevelConfig(GameData::level());
  InvestorCd = levelConfig ? levelConfig->InvestorCd : 0;
  if (!CreatPoint) engine::Log::Error("InvestorManager: 场景中没有CreatPoint");
  // Stops timers left by an earlier Init; otherwise two arrival cycles would run side by side.
  StopAllSequences();
  scheduled_ = false;
  checking_ = true;
  StartSequence(CheckStations());
}

// Polls once a second and ends for good on either outcome. A missing level row counts as a level
// without investors, while a missing BuildManager only means another second of waiting.
engine::Sequence InvestorManager::CheckStations() {
  for (;;) {
    co_await engine::WaitSeconds{1.0};
    if (!levelConfig || levelConfig->IsInvestor != 1) {
      // The level has no investors.
      checking_ = false;
      StopAllSequences();
      co_return;
    }
    const BuildManager* bm = BuildManager::I();
    bool unlocked = false;
    if (bm)
      for (const auto& s : bm->buildMonos) unlocked = unlocked || (s && s->isUnlock);
    if (unlocked) {
      checking_ = false;
      ScheduleArrival();
      co_return;
    }
  }
}

void InvestorManager::ScheduleArrival() {
  scheduled_ = true;
  StartSequence(ArriveAfter(double(InvestorCd)));
}

engine::Sequence InvestorManager::ArriveAfter(double seconds) {
  co_await engine::WaitSeconds{seconds};
  scheduled_ = false;
  Arrive();
}

void InvestorManager::Arrive() {
  engine::GameObject* at = CreatPoint.Get();
  // Without a CreatPoint child the figure appears at the manager itself.
  if (!at) at = &gameObject();
  loadHandle = GameAsset::LoadProductModel(FigureName, at, false);
  LevelManager::KeepPrefab(std::string("Assets/GameAssets/Prefab/product/") + FigureName + ".prefab");
  const engine::Ref<InvestorManager> self(this);
  // The callback keeps its own handle, so it can give the figure back even when the manager is
  // gone or loadHandle has moved on.
  const GameAsset::ObjectHandle handle = loadHandle;
  loadHandle->Wait([self, handle](engine::GameObject* figure) {
    InvestorManager* m = self.Get();
    // Gone meanwhile, or replaced by a later arrival: the figure goes back.
    if (!m || m->loadHandle != handle) {
      handle->Release();
      return;
    }
    m->OnArrived(figure);
  });
}

void InvestorManager::OnArrived(engine::GameObject* figure) {
  if (!figure) {
    engine::Log::Error("InvestorManager: 投资人模型加载失败");
    // A failed load costs one more full InvestorCd wait and does not end the cycle.
    ScheduleArrival();
    return;
  }
  Prefab = figure->Self();
  FitCollider(*figure);
  isInvestor = true;
  countTime = 0.0f;
  // Comes last because the guide reads Prefab, and a tap on its mask raises InvestorClick, which
  // is ignored unless isInvestor is set.
  OfferFirstInvestorGuide();
}

void InvestorManager::OfferFirstInvestorGuide() {
  if (GameData::IsCompleteGuideForced(GuideForcedConst::Investor)) return;
  GuideManager::EnsureMainScreens();
  const engine::GameObject* figure = Prefab.Get();
  const engine::Camera* cam = engine::Camera::main();
  if (!figure || !cam) return;
  const engine::Vec2 s = CoordinateTools::WorldToScreenPoint(cam, figure->transform().position());
  const float w = float(cam->pixelWidth()), h = float(cam->pixelHeight());
  const engine::Vec2 canvas = GuideManager::GuideCanvasSize();
  if (w <= 0 || h <= 0) return;
  // Maps pixels to canvas units measured from the centre. On a 1000 x 2000 screen with a 500 x
  // 1000 canvas, pixel (750, 1000) gives (125, 0), and the mask then sits 30 higher.
  const engine::Vec2 at{(s.x - w / 2) / w * canvas.x, (s.y - h / 2) / h * canvas.y};
  GuideManager::SetGuideMask(
      at + engine::Vec2{0.0f, 30.0f}, {witch, height},
      [] { Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::InvestorClick); }, true);
}

void InvestorManager::Update() {
  if (!isInvestor) return;
  countTime += engine::Time::deltaTime();
  // Time counts from the finished load, not from the request. With an appearance time of 20, the
  // figure leaves on the first frame whose total reaches 20.
  if (!levelConfig || countTime < float(levelConfig->InvestorAppearanceTime)) return;
  // Nobody came: the free first gift is not kept for a later investor.
  isInvestor = false;
  GameData::CompleteGuideForced(GuideForcedConst::Investor);
  Leaving();
  // The mask may still be up for a figure that has just been released.
  GuideManager::CloseGuideMask();
}

void InvestorManager::OnInvestorClick() {
  // A tap on a figure that is leaving, or a second tap in the same frame, opens nothing.
  if (!isInvestor) return;
  if (hooks().openInvestorPage) hooks().openInvestorPage();
  // The figure leaves on the tap itself, whether or not a page hook is set.
  Leaving();
}

void InvestorManager::Leaving() {
  engine::GameObject* at = CreatPoint.Get();
  // Placed at the arrival point and not on the figure, which is released further down in this
  // call.
  GameAsset::LoadFx(LeaveFx, 0.6f, at ? at : &gameObject())->Wait([](engine::GameObject* fx) {
    if (!fx) return;
    fx->transform().SetLocalPosition({0, 0, 0});
    fx->transform().SetLocalRotation(engine::Quat{});
  });
  isInvestor = false;
  // Has to come before ScheduleArrival, or it would stop the new timer as well; this order leaves
  // exactly one arrival pending.
  StopAllSequences();
  scheduled_ = false;
  checking_ = false;
  countTime = 0.0f;
  if (loadHandle) loadHandle->Release();
  loadHandle = nullptr;
  Prefab = {};
  ScheduleArrival();
}
