#pragma once
// The component types a scene or prefab file builds from a node's own members
// (`renderer`, `collider`, `animator`, `nav`), and NavAgent.
namespace engine {

// Registers Renderer, BoxCollider, Animator, NavMarker and NavAgent under their class
// names (done on first scene build).
void RegisterSceneFileComponents();

}  // namespace engine
