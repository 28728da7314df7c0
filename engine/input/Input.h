#pragma once
// One primary pointer (mouse or first finger) with per-frame edges. Buttons: 0 the main
// one (left mouse button or a touch), 1 right, 2 middle. Positions are screen pixels from
// the bottom-left (render/Screen.h), z always 0.
//
// Touch: the first finger down is the pointer until it lifts; other fingers meanwhile move
// nothing. The mouse events SDL makes from touches, and the touches it makes from the
// mouse, are skipped, so one press never counts twice. The back key (Escape on a desktop,
// the phone's back button) is an edge of its own.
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
  // Fingers on the screen now.
  static int touchCount();
  // The back key went down this frame (Escape, or the phone's back button).
  static bool GetBackKeyDown();

  // The user interface installs its hit test here: true when an element lies under the
  // screen point. Without one nothing is over the user interface.
  static void SetUIHitTest(std::function<bool(Vec2)> hitTest);
  static bool IsPointerOverUI();
  static bool IsPointOverUI(Vec2 screen);

  static void BeginFrame();
  // A window event, its coordinates already in the game's view (App maps them): mouse
  // positions in view pixels, finger positions as fractions of the view. The view's size
  // turns them into our pixels, and SDL's top-down y into ours.
  static void HandleEvent(const SDL_Event& e, int viewWidth, int viewHeight);

  // Test driver: applied in order at the next BeginFrame.
  static void QueueMove(Vec2 screen);
  static void QueueDown(int button, Vec2 screen);
  static void QueueUp(int button, Vec2 screen);
  static void QueueBack();

  // Everything released and forgotten (the UI hit test too).
  static void Reset();
};

}  // namespace engine
