#pragma once
// One primary pointer (mouse or first finger) with per-frame edges. Buttons: 0 the main
// one (left mouse button or a touch), 1 right, 2 middle. Positions are screen pixels from
// the bottom-left (render/Screen.h), z always 0.
//
// Frame contract: BeginFrame runs once at the start of every frame, before the window's
// events; it clears last frame's down/up edges and applies what tests queued. Down and up
// seen in one frame both read true for that frame.
#include <SDL.h>

#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Input {
 public:
  static constexpr int kButtons = 3;

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec3 mousePosition();
  // 1 while a finger is on the screen, else 0.
  static int touchCount();

  // The user interface installs its hit test here: true when an element lies under the
  // screen point. Without one nothing is over the user interface.
  static void SetUIHitTest(std::function<bool(Vec2)> hitTest);
  static bool IsPointerOverUI();
  static bool IsPointOverUI(Vec2 screen);

  static void BeginFrame();
  // A window event; `windowHeight` turns SDL's top-down y into ours.
  static void HandleEvent(const SDL_Event& e, int windowWidth, int windowHeight);

  // Test driver: applied in order at the next BeginFrame.
  static void QueueMove(Vec2 screen);
  static void QueueDown(int button, Vec2 screen);
  static void QueueUp(int button, Vec2 screen);

  // Everything released and forgotten (the UI hit test too).
  static void Reset();
};

}  // namespace engine
