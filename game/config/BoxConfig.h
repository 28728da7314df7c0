#pragma once
#include <string>
#include <utility>
#include <vector>

#include "game/config/BaseConfig.h"

// Table "box": equipment boxes.
class BoxConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(BoxConfig)

  std::string Name;
  std::string Spine;  // opening animation
  std::string Icon;
  std::string Elements;     // equipId,weight|equipId,weight...
  int Quantity = 0;         // items one opening gives
  std::string Probability;  // a,percent|a,percent..., one entry per quality in order

  std::vector<std::pair<int, int>> _Probability;
  std::vector<std::pair<int, int>> _ElementsList;

  // Throws ConfigFormatError for an entry with fewer than two numbers.
  void OnLoad() override;

  const std::vector<std::pair<int, int>>& GetProbability() const { return _Probability; }
  // `Quantity` equipment ids, each drawn by weight on its own (repeats possible).
  std::vector<int> GetRandomResult() const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Name", &BoxConfig::Name);
    v("Spine", &BoxConfig::Spine);
    v("Icon", &BoxConfig::Icon);
    v("Elements", &BoxConfig::Elements);
    v("Quantity", &BoxConfig::Quantity);
    v("Probability", &BoxConfig::Probability);
    v("Id", &BaseConfig::Id);
  }
};
