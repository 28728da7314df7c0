#pragma once
// What the screens and the restaurant ask of the tutorial. The tutorial itself sits above
// the screens it points into, so callers below it reach it only through this facade; until
// the tutorial is built in, no hint ever opens.
#include <cstdint>
#include <string_view>

enum class GuideCode : int32_t {
  GuideUnlockBuild = 1,
  GuideBuyUpItem = 2,
  GuideOpenReception = 3,
  GuideOpenRenovatePage = 4,
  GuideNextLevel = 5,
  GuideClickPreOpenBuildMono = 6,
  GuideClickMainPageBoxButton = 7,
  GuideUpEquip = 8,
};

namespace GuideForcedConst {
inline constexpr int32_t Investor = 1;
}

// The guides, named as callers ask for them.
class Guide01;
class Guide02;
class Guide03;
class Guide1;
class Guide2;
class Guide3;
class Guide4;
class Guide5;
class Guide6;
class Guide7;
class Guide81;
class Guide82;
class Guide83;

template <class T>
struct GuideName;
#define DINER_GUIDE_NAME(T)                       \
  template <>                                     \
  struct GuideName<T> {                           \
    static constexpr std::string_view value = #T; \
  };
DINER_GUIDE_NAME(Guide01)
DINER_GUIDE_NAME(Guide02)
DINER_GUIDE_NAME(Guide03)
DINER_GUIDE_NAME(Guide1)
DINER_GUIDE_NAME(Guide2)
DINER_GUIDE_NAME(Guide3)
DINER_GUIDE_NAME(Guide4)
DINER_GUIDE_NAME(Guide5)
DINER_GUIDE_NAME(Guide6)
DINER_GUIDE_NAME(Guide7)
DINER_GUIDE_NAME(Guide81)
DINER_GUIDE_NAME(Guide82)
DINER_GUIDE_NAME(Guide83)
#undef DINER_GUIDE_NAME

class GuideManager {
 public:
  // Opens guide T when its condition holds and no other guide shows.
  template <class T>
  static void OpenGuide() {
    OpenGuide(GuideName<T>::value);
  }
  static void OpenGuide(std::string_view guideName);
  // Closes the guide that shows, if any.
  static void CloseCurGuide();
};
