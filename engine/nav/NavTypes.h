#pragma once
// Point type of the navigation API.
namespace engine::nav {

struct Point3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

}  // namespace engine::nav
