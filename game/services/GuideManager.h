#pragma once
// What the screens and the restaurant ask of the tutorial. The tutorial itself sits above
// the screens it points into, so callers below it reach it only through this facade. The
// tutorial installs itself at start-up (Install); until it has, no hint ever opens, no
// spotlight shows, and every call here does nothing.
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/Math.h"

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
  // The name of the guide that shows; empty when none does.
  static std::string_view CurGuideName();

  // The spotlight (the tutorial's MyGuideMask): the screen darkened but for one hole at
  // `pos`, with one click area over it; the click runs `action` once and hides it all.
  // `pos` is in guide-canvas units from the canvas centre (y up). `isRaid`: a circle of
  // the spotlight's radius; otherwise a rounded rectangle of `size`.
  static void SetGuideMask(engine::Vec2 pos, engine::Vec2 size, std::function<void()> action, bool isRaid);
  // Hides the spotlight and forgets its action.
  static void CloseGuideMask();
  static bool IsGuideMaskShown();
  // The guide canvas in its own units (W, H); zero before the tutorial is installed.
  static engine::Vec2 GuideCanvasSize();
  // Opens the main screen and the top bar when they are not open (a spotlight over the
  // restaurant needs them under it).
  static void EnsureMainScreens();

  // What the tutorial plugs in. A member left empty keeps that call doing nothing.
  struct Backend {
    std::function<void(std::string_view)> openGuide;
    std::function<void()> closeCurGuide;
    std::function<std::string_view()> curGuideName;
    std::function<void(engine::Vec2, engine::Vec2, std::function<void()>, bool)> setGuideMask;
    std::function<void()> closeGuideMask;
    std::function<bool()> isGuideMaskShown;
    std::function<engine::Vec2()> guideCanvasSize;
    std::function<void()> ensureMainScreens;
  };
  // Replaces what was installed; the end of a game run forgets it.
  static void Install(Backend backend);
  static bool IsInstalled();
};
