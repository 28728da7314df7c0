#pragma once
// Pointer input that ignores presses on the user interface.
#include "engine/core/Math.h"
#include "engine/core/RunState.h"

class InputExtend {
 public:
  // The pointer position at the last press the click test saw (screen pixels).
  static inline engine::Vec3 downMousePosition{};

  // The pointer is over any user-interface element (false while the UI has no hit test).
  static bool IsPointerOverUIObject();
  // The engine's pointer state, but false whenever the pointer is over the user interface.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // A click: press and release at most 10 pixels apart, both off the user interface.
  // A press on the user interface makes no click, wherever it is released.
  // Call it every frame, so it sees the press.
  static bool GetMouseClickEventIgnoreUI(int button);

 private:
  static inline bool pressOffUI_ = false;
  static inline const engine::RunStateReset forget_{"InputExtend", [] {
                                                      downMousePosition = {};
                                                      pressOffUI_ = false;
                                                    }};
};
