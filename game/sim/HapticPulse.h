#pragma once
// The short haptic tap that answers the important taps in the restaurant (a card box
// opening a slot or a staff member). Every such tap goes through here, so the device's
// vibration, switched by the player's setting, is joined in this one place.
void HapticPulse();
