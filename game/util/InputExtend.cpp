#include "game/util/InputExtend.h"

#include "engine/input/Input.h"

using engine::Input;

bool InputExtend::IsPointerOverUIObject() { return Input::IsPointerOverUI(); }

// The button first: the hit test of the user interface is the dear part and most frames
// have no press.
bool InputExtend::GetMouseButton(int button) {
  return Input::GetMouseButton(button) && !IsPointerOverUIObject();
}
bool InputExtend::GetMouseButtonDown(int button) {
  return Input::GetMouseButtonDown(button) && !IsPointerOverUIObject();
}
bool InputExtend::GetMouseButtonUp(int button) {
  return Input::GetMouseButtonUp(button) && !IsPointerOverUIObject();
}

bool InputExtend::GetMouseClickEventIgnoreUI(int button) {
  const bool down = Input::GetMouseButtonDown(button), up = Input::GetMouseButtonUp(button);
  if (!down && !up) return false;
  const bool overUI = IsPointerOverUIObject();
  if (down) {
    // A press on the user interface is nobody's click, even released on the world.
    pressOffUI_ = !overUI;
    if (!overUI) downMousePosition = Input::mousePosition();
  }
  if (overUI || !up || !pressOffUI_) return false;
  return (downMousePosition - Input::mousePosition()).SqrLength() <= 100.0f;
}
