#include "game/util/InputExtend.h"

#include "engine/input/Input.h"

using engine::Input;

bool InputExtend::IsPointerOverUIObject() { return Input::IsPointerOverUI(); }

bool InputExtend::GetMouseButton(int button) { return !IsPointerOverUIObject() && Input::GetMouseButton(button); }
bool InputExtend::GetMouseButtonDown(int button) {
  return !IsPointerOverUIObject() && Input::GetMouseButtonDown(button);
}
bool InputExtend::GetMouseButtonUp(int button) { return !IsPointerOverUIObject() && Input::GetMouseButtonUp(button); }

bool InputExtend::GetMouseClickEventIgnoreUI(int button) {
  const bool overUI = IsPointerOverUIObject();
  if (Input::GetMouseButtonDown(button)) {
    // A press on the user interface is nobody's click, even released on the world.
    pressOffUI_ = !overUI;
    if (!overUI) downMousePosition = Input::mousePosition();
  }
  if (overUI || !Input::GetMouseButtonUp(button) || !pressOffUI_) return false;
  return (downMousePosition - Input::mousePosition()).SqrLength() <= 100.0f;
}
