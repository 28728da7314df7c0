#pragma once
// Where a walk (or a car's drive) goes. Each staff role maps the kinds it uses to a place
// and refuses the others; PickingUp and NextTargetPos are the cars' own.
#include <string>

enum class MoveType { Orderind = 0, MakIng = 1, MealIng = 2, TakeFoot = 3, PickingUp = 4, NextTargetPos = 5 };

// The kind's name ("MakIng"); the number for a value outside the enumeration.
std::string MoveTypeName(MoveType type);
