/*
 * Reduces mouse, touch and back-key events to one pointer state that game code polls. Window
 * events change that state at once through HandleEvent, while queued test input waits for
 * BeginFrame; both go through Press and Release, which set the held flags and the one-frame edges.
 * BeginFrame clears the edges before it replays the queue, so it has to run before the frame's
 * events or their edges would be lost.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <vector>

#include "engine/core/RunState.h"

namespace engine {
namespace {

// One queued test action. Only Down and Up use button, and Back ignores pos.
struct Pending {
  enum Kind { Move, Down, Up, Back } kind;
  int button;
  Vec2 pos;
};

struct State {
  // Lasts across frames, unlike down, up and back, which BeginFrame clears.
  bool held[Input::kButtons] = {};
  bool down[Input::kButtons] = {};
  bool up[Input::kButtons] = {};
  Vec2 pos{};
  bool touching = false;
  // Meaningful only while touching is true; it keeps the old id after the lift.
  SDL_FingerID finger = 0;
  std::vector<SDL_FingerID> fingers;  // every finger on the screen
  bool back = false;
  std::vector<Pending> queue;
  std::function<bool(Vec2)> hitTest;
};

State& S() {
  static State s;
  return s;
}
const RunStateReset kForget{"Input", &Input::Reset};

bool Valid(int b) { return b >= 0 && b < Input::kButtons; }

// The position moves even for a button outside the range. A press of a button already held sets no
// second down edge.
void Press(int b, Vec2 p) {
  auto& s = S();
  s.pos = p;
  if (!Valid(b)) return;
  if (!s.held[b]) s.down[b] = true;
  s.held[b] = true;
}

void Release(int b, Vec2 p) {
  auto& s = S();
  s.pos = p;
  if (!Valid(b)) return;
  // Without a press before it, a release gives no up edge. The down edge stays set, so a quick
  // click within one frame shows both.
  if (s.held[b]) s.up[b] = true;
  s.held[b] = false;
}

// SDL numbers middle before right, so the order is swapped here. Other buttons give -1, which
// Press and Release take as a move only.
int SdlButton(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

bool Input::GetMouseButton(int b) { return Valid(b) && S().held[b]; }
bool Input::GetMouseButtonDown(int b) { return Valid(b) && S().down[b]; }
bool Input::GetMouseButtonUp(int b) { return Valid(b) && S().up[b]; }
Vec3 Input::mousePosition() { return {S().pos.x, S().pos.y, 0.0f}; }
int Input::touchCount() { return int(S().fingers.size()); }
bool Input::GetBackKeyDown() { return S().back; }

void Input::SetUIHitTest(std::function<bool(Vec2)> hitTest) { S().hitTest = std::move(hitTest); }
// An empty function counts as no hit, so this can be asked before a test is installed.
bool Input::IsPointOverUI(Vec2 p) { return S().hitTest && S().hitTest(p); }
bool Input::IsPointerOverUI() { return IsPointOverUI(S().pos); }

void Input::BeginFrame() {
  auto& s = S();
  for (int b = 0; b < kButtons; ++b) s.down[b] = s.up[b] = false;
  s.back = false;
  auto queue = std::move(s.queue);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  s.queue.clear();
  for (const auto& p : queue) {
    if (p.kind == Pending::Move) s.pos = p.pos;
    if (p.kind == Pending::Down) Press(p.button, p.pos);
    if (p.kind == Pending::Up) Release(p.button, p.pos);
    if (p.kind == Pending::Back) s.back = true;
  }
}

void Input::HandleEvent(const SDL_Event& e, int w, int h) {
  auto& s = S();
  const float fw = float(w), fh = float(h);
  // Reads the finger part of the event union, so call it only in the finger cases. In a view 720
  // high, y 0.25 becomes 720 - 180 = 540.
  auto finger = [&] { return Vec2{e.tfinger.x * fw, fh - e.tfinger.y * fh}; };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
      s.pos = {float(e.motion.x), fh - float(e.motion.y)};
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      Press(SdlButton(e.button.button), {float(e.button.x), fh - float(e.button.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      Release(SdlButton(e.button.button), {float(e.button.x), fh - float(e.button.y)});
      break;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse events carry it
      // An id already listed is not added again, which keeps touchCount right.
      if (std::find(s.fingers.begin(), s.fingers.end(), e.tfinger.fingerId) == s.fingers.end())
        s.fingers.push_back(e.tfinger.fingerId);
      if (s.touching) break;  // only the first finger counts
      s.touching = true;
      s.finger = e.tfinger.fingerId;
      Press(0, finger());
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      if (s.touching && e.tfinger.fingerId == s.finger) s.pos = finger();
      break;
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Done before the pointer check, so lifting a secondary finger lowers touchCount too.
      std::erase(s.fingers, e.tfinger.fingerId);
      if (!s.touching || e.tfinger.fingerId != s.finger) break;
      // Fingers still down do not take over as the pointer; the next finger to go down does.
      s.touching = false;
      Release(0, finger());
      break;
    case SDL_KEYDOWN:
      // A held key repeats; the back key acts once per press.
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
        s.back = true;
      break;
    default:
      break;
  }
}

void Input::QueueMove(Vec2 p) { S().queue.push_back({Pending::Move, 0, p}); }
// The button is not checked here but in Press, when the queue is replayed.
void Input::QueueDown(int b, Vec2 p) { S().queue.push_back({Pending::Down, b, p}); }
void Input::QueueUp(int b, Vec2 p) { S().queue.push_back({Pending::Up, b, p}); }
void Input::QueueBack() { S().queue.push_back({Pending::Back, 0, {}}); }

// Also drops queued actions. A finger still down is forgotten, so its later motion and lift change
// nothing.
void Input::Reset() { S() = State{}; }

}  // namespace engine
