#pragma once
// Size of the output in pixels. The world renderer sets it from each frame it draws;
// before the first frame (and in headless runs) it keeps the window size of the options.
//
// Screen points throughout the engine are pixels with the origin at the bottom-left
// corner and y pointing up; z, where a point has one, is the depth along the camera.
#include "engine/core/RunState.h"

namespace engine {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  // Sizes below 1 are taken as 1.
  static void SetSize(int w, int h) {
    width_ = w < 1 ? 1 : w;
    height_ = h < 1 ? 1 : h;
  }

 private:
  static constexpr int kWidth = 540, kHeight = 960;
  static inline int width_ = kWidth, height_ = kHeight;
  static inline const RunStateReset forget_{"Screen", [] { SetSize(kWidth, kHeight); }};
};

}  // namespace engine
