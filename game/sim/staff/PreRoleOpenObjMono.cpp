/*
 * Turns a tap into a haptic pulse and, while the staff member still exists, its opening.
 */
#include "game/sim/staff/PreRoleOpenObjMono.h"

#include "game/services/Vibrator.h"
#include "game/sim/staff/WaiterMono.h"

void PreRoleOpenObjMono::Open() {
  Vibrator::BeCurrentVibrate();
  if (WaiterMono* w = waiter.Get()) w->Open();
}
