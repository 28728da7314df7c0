#pragma once
// Process-wide debug overlay of agent texts (state machines and their trees). Providers
// are drawn each frame as labels down the screen, the first at the top, each next one
// 500 units lower.
#include <functional>
#include <string>
#include <vector>

namespace Vantor {

class AIGuiTools {
 public:
  using Provider = std::function<std::string()>;

  struct Label {
    float x, y, width, height;
    std::string text;  // rich text: "<size=30>...</size>"
  };

  // Adds a provider; the answer removes it again (calling it twice is harmless).
  static std::function<void()> Regist(Provider provider);
  // This frame's labels, in registration order.
  static std::vector<Label> Labels();
  static size_t Count();
};

}  // namespace Vantor
