#include "game/sim/HapticPulse.h"

// Nothing to drive yet: the game has no haptics service.
void HapticPulse() {}
