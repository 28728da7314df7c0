#pragma once
// One hint of the tutorial. A guide shows an arrow over a button of the screens or over
// an object in the restaurant (some also lay a mask over the screen) when it opens, keeps
// the arrow on its target while it shows (the camera slides, panels move), and takes it
// away when it closes. GuideManagerMono makes, opens and closes guides; at most one shows.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/UISystem.h"

class GuideManagerMono;

class BaseGuide {
 public:
  virtual ~BaseGuide() = default;
  virtual void OnOpen() = 0;
  // Takes away what OnOpen showed. Base: nothing.
  virtual void Close() {}
  // Each frame while it shows: its arrows follow their targets.
  virtual void Update();

  std::string name;
  GuideManagerMono* manager = nullptr;  // set before OnOpen; the manager outlives its guides

  // What an arrow of this guide points at, for whoever needs to find the target from the
  // hint (the arrow's tip, in window pixels, y down); none while no arrow shows.
  std::optional<engine::Vec2> ArrowTip() const;

 protected:
  // The manager's shared arrow.
  engine::GameObject* uiArrow() const;
  // A copy of the shared arrow from the pool (key "_Custom_Guide_Arrow"), under the
  // manager, shown.
  engine::GameObject* InstanceArrow() const;

  // The arrow follows a node of the screens: its tip `up` canvas units above the node's
  // centre. `find` is asked every frame (a list may rebuild its rows); while it answers
  // none, or an inactive node, the arrow hides.
  void PointAt(engine::GameObject* arrow, std::function<engine::GameObject*()> find, float up = 0.0f);
  // The arrow follows a point in the restaurant, seen through the level camera; hidden
  // while `where` answers none.
  void PointAtWorld(engine::GameObject* arrow, std::function<std::optional<engine::Vec3>()> where);
  // Places every arrow now.
  void Follow();

 private:
  struct Pointing {
    engine::ObjectRef arrow;
    std::function<engine::GameObject*()> find;
    float up = 0.0f;
    std::function<std::optional<engine::Vec3>()> where;
    engine::ObjectRef lastNode;  // the node laid out for, so a new one is laid out once
    engine::ui::KeptCanvas nodeCanvas, arrowCanvas;
  };
  std::vector<Pointing> pointing_;
};
