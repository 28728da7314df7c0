/*
 * Spells out the walk kind for state descriptions and exception texts; a value outside the
 * enumeration, say 9, comes back as "9".
 */
#include "game/sim/staff/MoveType.h"

std::string MoveTypeName(MoveType type) {
  switch (type) {
    case MoveType::Orderind:
      return "Orderind";
    case MoveType::MakIng:
      return "MakIng";
    case MoveType::MealIng:
      return "MealIng";
    case MoveType::TakeFoot:
      return "TakeFoot";
    case MoveType::PickingUp:
      return "PickingUp";
    case MoveType::NextTargetPos:
      return "NextTargetPos";
  }
  return std::to_string(static_cast<int>(type));
}
