#pragma once
// On a locked staff member's card box (tag "PreRoleOpenObj"): the staff member it stands for.
#include "engine/scene/Object.h"

class WaiterMono;

class PreRoleOpenObjMono : public engine::Component {
 public:
  // A tap on the card box: a haptic pulse, then the staff member opens.
  void Open();

  engine::Ref<WaiterMono> waiter;
};
