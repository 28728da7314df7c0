#include "game/services/Vibrator.h"

void Vibrator::Vibrate(int32_t) {}
void Vibrator::SetVibration(bool) {}
