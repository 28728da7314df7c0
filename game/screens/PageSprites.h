#pragma once
// Pictures of the collection pages, from the atlas "GameFlowAtlas".
#include <string>

#include "engine/scene/Object.h"

class PageSprites {
 public:
  // Shows `sprite` on the Image at `go` once it has loaded (kept as it is when it shows
  // that sprite already; the empty name clears it to a plain rectangle). With nativeSize
  // the image takes the sprite's pixel size; with hideUntilLoaded the image is not drawn
  // until its sprite is there.
  static void Set(engine::GameObject* go, const std::string& sprite, bool nativeSize = false,
                  bool hideUntilLoaded = false);
};
