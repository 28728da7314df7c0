#pragma once
// Investors, in restaurants whose level row enables them: once any station is unlocked, an
// investor figure appears at the scene's "CreatPoint" every InvestorCd seconds after the
// last one left. A tap on it (InvestorClick, raised by the station manager for objects
// tagged "InvestorObjMono") opens the investor page and the investor leaves; one nobody
// taps leaves after InvestorAppearanceTime seconds. The very first investor a player meets
// is shown under the tutorial's spotlight (GuideManager::SetGuideMask).
//
// On the level scene's "InvestorManager" object; the level controller starts it.
#include <functional>

#include "engine/scene/Object.h"
#include "game/framework/EventSystem.h"
#include "game/framework/MonoSingleton.h"
#include "game/shell/GameAsset.h"

class LevelConfig;

class InvestorManager : public Ostrel::MonoSingleton<InvestorManager> {
 public:
  static constexpr const char* FigureName = "InvestorPre";
  static constexpr const char* LeaveFx = "fx_advertiser_end";

  // What the screens plug in: the simulation opens no page itself. The end of a run
  // forgets it.
  struct Hooks {
    std::function<void()> openInvestorPage;  // as a tip page
  };
  static Hooks& hooks();

  engine::ObjectRef CreatPoint;
  GameAsset::ObjectHandle loadHandle;
  const LevelConfig* levelConfig = nullptr;  // owned by ConfigManager
  float countTime = 0.0f;                    // seconds since the investor arrived
  bool isInvestor = false;                   // an investor is present
  engine::ObjectRef Prefab;                  // the figure
  float height = 120.0f, witch = 150.0f;     // the first investor's spotlight
  int InvestorCd = 0;

  // Subscribes to InvestorClick; finds "CreatPoint".
  void Awake() override;
  void OnDestroy() override;
  // Starts the once-a-second check for the first arrival.
  void Init();
  // The present investor's stay.
  void Update() override;

  void OnInvestorClick();
  // The investor goes: the leaving effect, the figure handed back, the next one scheduled.
  void Leaving();

  // What the manager is doing, for whoever watches it.
  bool IsWaitingForStation() const { return checking_; }
  bool IsScheduled() const { return scheduled_; }

 private:
  engine::Sequence CheckStations();
  engine::Sequence ArriveAfter(double seconds);
  void Arrive();
  void OnArrived(engine::GameObject* figure);
  void OfferFirstInvestorGuide();
  void ScheduleArrival();

  Ostrel::RemoveAction removeClick_;
  bool checking_ = false;
  bool scheduled_ = false;
};
