#pragma once
// Internal: the world renderer's sprites, from the sprite atlases under
// "Assets/GameAssets/Atlas/" (installed by AssetSystem.cpp).
#include <memory>

#include "engine/render/WorldRenderer.h"

namespace engine {

// Loads each atlas once, on its first sprite, and keeps it until the source goes.
std::unique_ptr<SpriteSource> MakeAtlasSpriteSource();

}  // namespace engine
