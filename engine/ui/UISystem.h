#pragma once
// Lays out, draws and routes the pointer to every enabled Canvas of the world.
//
//   engine::ui::UISystem::Install(app);        // draws after the world, takes SDL input
//   engine::ui::UISystem::ClickPath("Canvas/Shop/Buy");   // tests drive screens by path
//
// Pointer: mouse and touch arrive as one primary pointer in window pixels (y down). The
// user interface hit-tests first: the top-most graphic with raycastTarget under the pointer,
// inside every Mask above it and under no CanvasGroup that stops rays, takes it. A press
// clicks the control it started on when it ends there without having become a drag (a
// move past the drag threshold); a drag moves the ScrollRect above the pressed graphic.
// The world asks IsPointerOverUI() before acting on the pointer.
#include <SDL.h>

#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Kept.h"
#include "engine/scene/Object.h"

namespace engine {
class RenderHost;
class WorldRenderer;
struct RenderContext;
}  // namespace engine

namespace engine::ui {

class Canvas;
class Graphic;

class UISystem {
 public:
  // Registers the components, draws every canvas in a render hook of `order` (after the
  // world's), installs the hit test of engine::Input (so Input::IsPointerOverUI answers
  // for the world) and, with takeEvents, sets the host's event hook to feed the pointer.
  // Call once per App (the host), after its Init or before Run. Drawing stops when the
  // App's world goes.
  static void Install(RenderHost& host, int order = 1000, bool takeEvents = true);

  // Window size in pixels the canvases scale to. Default: the running App's output (its
  // window size in headless runs); 1080 x 1920 without an App. SetScreenSize overrides it
  // until ClearScreenSize.
  static Vec2 ScreenSize();
  static void SetScreenSize(Vec2 pixels);
  static void ClearScreenSize();
  // Pixels at the top (x) and bottom (y) of the screen that a display cut-out covers; the
  // canvases with safeArea lay out between them. Default: the running App's; none without
  // one or while SetScreenSize overrides the size (then SetSafeInsets sets them).
  static Vec2 SafeInsets();
  static void SetSafeInsets(Vec2 topBottom);

  // Recomputes every rectangle (layout groups first, scroll clamps after).
  static void Layout();

  // Pixels per canvas unit of the canvas above `go`, and a node's rectangle in window
  // pixels (y down). Zero rectangle when the node is under no canvas.
  static float ScaleOf(const GameObject& go);
  static Rect ScreenRect(const GameObject& go);
  // The same with the root canvas above `go` (RootCanvas; null: none) and the screen size
  // already at hand, for callers that place several things in one go.
  static float ScaleOf(const Canvas* root, Vec2 screen);
  static Rect ScreenRect(const GameObject& go, const Canvas* root, Vec2 screen);
  // The top-most canvas above `go` (its own included); null when there is none.
  static Canvas* RootCanvas(const GameObject& go);
  static Vec2 CanvasToScreen(const Canvas& canvas, Vec2 p);
  static Vec2 ScreenToCanvas(const Canvas& canvas, Vec2 p);

  // The top-most graphic under a window point; null when the pointer would reach the world.
  // Lays out first.
  static Graphic* HitTest(Vec2 screen);

  // The primary pointer, in window pixels.
  static void PointerDown(Vec2 screen);
  static void PointerMove(Vec2 screen);
  static void PointerUp(Vec2 screen);
  // Mouse (left button), touch (first finger; the others move nothing until it lifts) and
  // wheel events of the window backend, in the view's coordinates (App maps them).
  static void HandleEvent(const SDL_Event& e);
  static Vec2 pointerPosition();
  static bool pointerHeld();
  // True when the pointer is over a graphic that takes it, or a press that began on the
  // user interface is still held.
  static bool IsPointerOverUI();

  // Press and release at the centre of the active node at `path` (GameObject::Find), through
  // the same path as a real pointer. False, logged, when the node is missing, inactive, or
  // something else takes the pointer there.
  static bool ClickPath(std::string_view path);
  // Press at `path`'s centre, move by `delta` pixels in steps, release.
  static bool DragPath(std::string_view path, Vec2 delta);

  // Draws every canvas (the render hook calls it), model views with `views` (none: left
  // out).
  static void Draw(const RenderContext& ctx);
  static void DrawCanvases(const RenderContext& ctx, WorldRenderer* views);

  // Whether a press is on `go` now (its pressed look).
  static bool IsPressed(const GameObject& go);

  // Forgets pointer state and the screen override (tests).
  static void Reset();

  // Move past this many window pixels turns a press into a drag.
  static constexpr float kDragThreshold = 10.0f;
};

// The root canvas of an object asked for every frame, kept from call to call: finding it
// walks every component up the parent chain.
class KeptCanvas {
 public:
  Canvas* Of(const GameObject& go) { return kept_.Holds(go) ? kept_.answer() : kept_.Keep(go, Find(go)); }

 private:
  static Canvas* Find(const GameObject& go);
  KeptWhileHierarchy<Canvas> kept_;  // none: no canvas above the object
};

// What the world's input asks before it acts on the pointer.
bool IsPointerOverUI();

}  // namespace engine::ui
