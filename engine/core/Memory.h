#pragma once

namespace engine {

// Hands the memory the allocator holds free back to the system: after start-up or a level
// change the parsed tables, scene files and prefabs are gone, but the pages they took stay
// with the process until asked for. On a phone they are what the system reclaims first
// from an app, by closing it. Takes about a millisecond; call it between frames of work,
// not every frame.
void ReleaseFreeMemory();

}  // namespace engine
