/*
 * Moves a renderer's local box into world space through its transform, and finds renderers from a
 * game object to change their text or layer.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"

namespace engine {

Bounds Renderer::bounds() const {
  const BoundsData b = data.LocalBounds();
  return WorldBox(transform(), ToVec3(b.center), ToVec3(b.size));
}

bool SetWorldText(GameObject* go, std::string_view text) {
  Renderer* r = go ? go->GetComponent<Renderer>() : nullptr;
  if (!r || r->data.kind != RendererKind::Text) {
    Log::Warning("SetWorldText: \"{}\" has no text renderer", go ? go->name() : std::string("(none)"));
    return false;
  }
  // The string is copied, so the caller's view may end after the call.
  r->data.text = std::string(text);
  return true;
}

void SetRendererLayer(GameObject& go, int layer) {
  for (Renderer* r : go.GetComponentsInChildren<Renderer>(true)) r->layer = layer;
}

}  // namespace engine
