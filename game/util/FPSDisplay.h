#pragma once
// A frame-rate overlay: smoothed frame time, drawn as white text at (x, y) from the
// top-left, with a font size of a fiftieth of the screen height.
#include <string>

#include "engine/scene/Object.h"

struct SDL_Texture;

class FPSDisplay : public engine::Component {
 public:
  FPSDisplay() = default;
  FPSDisplay(const FPSDisplay& o) : Component(o), deltaTime(o.deltaTime), x(o.x), y(o.y) {}
  ~FPSDisplay() override;

  float deltaTime = 0.0f;
  float x = 20.0f, y = 20.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // " FPS:60 16.7 ms"
  std::string Text() const;

 private:
  void DropText();

  int hook_ = 0;
  void* font_ = nullptr;  // TTF_Font at fontSize_
  int fontSize_ = 0;
  // The text as drawn last: a recorded frame draws it after the hook returns.
  SDL_Texture* text_ = nullptr;
  std::string shown_;
  int textW_ = 0, textH_ = 0;
};
