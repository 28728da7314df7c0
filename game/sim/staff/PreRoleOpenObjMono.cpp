#include "game/sim/staff/PreRoleOpenObjMono.h"

#include "game/sim/HapticPulse.h"
#include "game/sim/staff/WaiterMono.h"

void PreRoleOpenObjMono::Open() {
  HapticPulse();
  if (WaiterMono* w = waiter.Get()) w->Open();
}
