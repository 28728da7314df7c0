/*
 * Supplies the steps that staff state trees are built from: a walk along a navigation path, and
 * timed pauses that call back into the staff member when they end. Each action sets up its run on
 * entry and advances by the frame time, while the role's own methods decide the goal and the
 * effect.
 */
#include "game/sim/staff/WaiterActions.h"

#include "engine/loop/Time.h"
#include "engine/nav/NavAgent.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/services/AudioManager.h"
#include "game/services/GuideManager.h"
#include "game/sim/staff/WaiterMono.h"
#include "game/util/Timer.h"

// ---- walk

void WaiterMonoAction::OnEnter() {
  target = self->GetTargetPosition(moveType);
  std::vector<engine::Vec3> corners;
  // The agent only answers the path; it is never left on to move the staff member.
  if (engine::nav::NavAgent* nav = self->nav.Get()) {
    nav->SetEnabled(true);
    // The corners are copied before ResetPath discards the path; with no agent or no path the list
    // stays empty, and the walker is started with no corners.
    if (nav->SetDestination(target)) corners = nav->corners();
    nav->ResetPath();
    nav->SetEnabled(false);
  }
  walker.Walk(std::move(corners));
  // The callback holds a Ref instead of self because the staff member may be destroyed within the
  // 0.1 seconds.
  const engine::Ref<WaiterMono> ref(self);
  Timer::Wait(0.1f, [ref] {
    if (WaiterMono* w = ref.Get()) w->SetAniSpeed();
  });
}

bool WaiterMonoAction::OnUpdate() {
  return walker.Update(self->transform(), self->movespeed, engine::Time::deltaTime());
}

void WaiterMonoAction::OnExit() {
  walker.Stop();
  self->transform().SetRotation(self->SetRotation(moveType));
  self->InitAniSpeed();
}

// ---- pauses

void WaiterOrderDelivery::OnEnter() {
  elapsed = 0.0f;
  Ostrel::EventSystem::CallEvent<engine::ObjectRef, float>(Ostrel::GameEventCode::OnRefreshTimeUI,
                                                           engine::ObjectRef(&self->gameObject()), Ordertime);
}
bool WaiterOrderDelivery::OnUpdate() {
  // The pause ends on the first frame that reaches the limit, so it can overrun slightly: with
  // Ordertime 1.0 and frames of 0.4 it ends at 1.2, on the third update.
  elapsed += engine::Time::deltaTime();
  return elapsed >= Ordertime;
}
void WaiterOrderDelivery::OnExit() {
  self->TakeOrder();
  GuideManager::OpenGuide<Guide01>();
  AudioManager::PlayOneShot(AudioName::Receiving);
}

void WaiterMakingMaterialAction::OnEnter() {
  elapsed = 0.0f;
  // Copied once at the start, so a change of maketime during the making does not alter the unit
  // under way.
  duration = self->maketime;
  self->StartMake();
}
bool WaiterMakingMaterialAction::OnUpdate() {
  elapsed += engine::Time::deltaTime();
  return elapsed >= duration;
}
void WaiterMakingMaterialAction::OnExit() {
  elapsed = 0.0f;
  self->EndMake();
}

void WaiterDeliveryOrderAction::OnEnter() { self->StartDeliveryOrder(); }
