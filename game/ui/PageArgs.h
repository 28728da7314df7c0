#pragma once
// Open arguments of pages that other screens open by name (UIManager::OpenPageAsync).
#include <string>
#include <vector>

// The box reveal: its animation and the equipment ids the opening rolled.
struct BoxPageArg {
  std::string spineName;
  std::vector<int> equips;
};
