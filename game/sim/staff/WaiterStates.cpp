/*
 * Builds each staff state as a fixed sequence of actions, so control passes from a walk to a pause
 * to the next walk as each action reports done. The states hold no places or times of their own
 * beyond the order pause: walks ask the owner's Place for their MoveType, and the making pause
 * uses the owner's maketime.
 */
#include "game/sim/staff/WaiterStates.h"

#include "game/config/GameConst.h"
#include "game/services/AudioManager.h"
#include "game/sim/staff/WaiterActions.h"
#include "game/sim/staff/WaiterMono.h"

using std::make_shared;

WaiterWaitOrder::WaiterWaitOrder(WaiterMono* owner)
    : AgentTreeState(owner, ActionSequence<WaiterMono>(make_shared<WaitAction>(owner))) {}
void WaiterWaitOrder::Enter() {
  AgentTreeState::Enter();
  self->PlayWaitAni();
}
void WaiterWaitOrder::Exit() { self->CloseWaitPre(); }

WaiterTakeOrder::WaiterTakeOrder(WaiterMono* owner)
    : AgentTreeState(owner, ActionSequence<WaiterMono>(
                                make_shared<WaiterMonoAction>(owner, MoveType::Orderind),
                                make_shared<WaiterOrderDelivery>(owner, GameConst::OrderTime()))) {}

// Needs a slot claimed by TryMaking before it is entered, since the making pause works on that
// claim.
WaiterMakingMaterials::WaiterMakingMaterials(WaiterMono* owner)
    : AgentTreeState(owner,
                     ActionSequence<WaiterMono>(make_shared<WaiterMonoAction>(owner, MoveType::MakIng),
                                                make_shared<WaiterMakingMaterialAction>(owner),
                                                make_shared<WaiterMonoAction>(owner, MoveType::MealIng))) {}
// The hand-over hangs on leaving the state, not on a last action. MakeOverOne is virtual, so each
// role's own hand-over runs here.
void WaiterMakingMaterials::Exit() {
  self->MakeOverOne();
  AudioManager::PlayOneShot(AudioName::Give);
}

WaiterDeliveryOrder::WaiterDeliveryOrder(WaiterMono* owner)
    : AgentTreeState(owner,
                     ActionSequence<WaiterMono>(make_shared<WaiterMonoAction>(owner, MoveType::TakeFoot),
                                                make_shared<WaiterDeliveryOrderAction>(owner),
                                                make_shared<WaiterMonoAction>(owner, MoveType::MealIng))) {}
void WaiterDeliveryOrder::Exit() {
  self->MakeOverOne();
  AudioManager::PlayOneShot(AudioName::Give);
}
