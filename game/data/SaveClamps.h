#pragma once
// What a save read from disk may hold, brought within what the loaded tables allow before
// anything uses it. A save is outside input: edited by hand, written by an older or newer
// build, or damaged in ways that still parse. Left as it is, a station level of 2^31 prices
// in an unbounded power, negative gold fails every sale, a repeated upgrade id counts many
// times and a moment millions of years away overflows the date arithmetic.
//
// Every value moved is logged with one warning line (what it was, what it now reads as).
// A bound is applied only where the tables give one: a table left empty (the small tables
// of some tests) leaves the values it would bound as they are.
#include <cstdint>

#include "game/data/PlayerData.h"

namespace SaveClamps {

// The latest moment a save may name, 9999-12-31 23:59:59 in local-epoch seconds; the
// earliest is 0, the epoch itself (0 also means "never" to the fields that stamp).
inline constexpr int64_t kLatestMoment = 253402300799;

// Clamps `d` in place, for the tables ConfigManager has loaded. Answers how many values it
// moved (each logged).
int ToTables(PlayerData& d);

}  // namespace SaveClamps
