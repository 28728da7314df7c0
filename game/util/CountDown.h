#pragma once
// Counts a time down each frame, calling `refresh` every `interval` seconds (at most once a
// frame) and `complete` on every frame once the time has run out, until new content is set
// or the object is disabled. Sits on the text object it redraws; the actions do the drawing.
#include <functional>

#include "engine/scene/Object.h"

class CountDown : public engine::Component {
 public:
  float interval = 1.0f;  // seconds between refreshes; "interval" in scene files
  float curTime = 0.0f;   // seconds since the last refresh
  float time = 0.0f;      // seconds left
  std::function<void()> refresh;
  std::function<void()> complete;

  // Starts a countdown of `seconds` and calls `refresh` at once.
  void SetContent(float seconds, std::function<void()> onRefresh, std::function<void()> onComplete);

  void Update() override;
  void ReadFields(const nlohmann::json& fields) override;

  // Registers the type as "CountDown" for scene and prefab files.
  static void Register();
};
