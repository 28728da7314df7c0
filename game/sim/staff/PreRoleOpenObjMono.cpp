#include "game/sim/staff/PreRoleOpenObjMono.h"

#include "game/sim/staff/WaiterMono.h"

void PreRoleOpenObjMono::Open() {
  if (WaiterMono* w = waiter.Get()) w->Open();
}
