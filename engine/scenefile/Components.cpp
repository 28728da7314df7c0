/*
 * Adds the component types that scene and prefab building relies on to the registry, once per
 * process.
 */
#include "engine/scenefile/Components.h"

#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMarker.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterSceneFileComponents() {
  static bool done = false;
  if (done) return;
  // Set before the calls below, so later builds return at once and register nothing twice.
  done = true;
  RegisterComponentType<Renderer>("Renderer");
  RegisterComponentType<BoxCollider>("BoxCollider");
  RegisterComponentType<Animator>("Animator");
  RegisterComponentType<NavMarker>("NavMarker");
  nav::RegisterNavAgent();
}

}  // namespace engine
