#include "engine/app/PhoneInsets.h"

#include <algorithm>
#include <atomic>

#include "engine/core/RunState.h"

namespace engine {

namespace {

// One word, so a report is taken whole or not at all: a flag bit, the top, the bottom.
constexpr uint64_t kFresh = uint64_t{1} << 63;

std::atomic<uint64_t>& Pending() {
  static std::atomic<uint64_t> pending{0};
  return pending;
}
const RunStateReset kForget{"PhoneInsets", [] { Pending().store(0); }};

}  // namespace

void ReportPhoneInsets(int top, int bottom) {
  const auto word = [](int v) { return uint64_t(uint32_t(std::clamp(v, 0, 1 << 20))); };
  Pending().store(kFresh | word(top) << 32 | word(bottom));
}

std::optional<std::pair<int, int>> TakePhoneInsets() {
  // Asked every frame and almost never set: a plain read first, the exchange only for a
  // report (one that lands between the two is taken whole by the exchange).
  if (!(Pending().load(std::memory_order_relaxed) & kFresh)) return std::nullopt;
  const uint64_t v = Pending().exchange(0);
  if (!(v & kFresh)) return std::nullopt;
  return std::make_pair(int((v >> 32) & 0x7fffffff), int(v & 0xffffffff));
}

}  // namespace engine

extern "C" JNIEXPORT void JNICALL Java_org_diner_game_DinerActivity_nativeSetSafeArea(JNIEnv*, jclass,
                                                                                      jint top, jint bottom) {
  engine::ReportPhoneInsets(top, bottom);
}
