#pragma once
// The display cut-out's insets as a phone reports them. The phone's activity calls the JNI
// entry point below, on its own thread, whenever the window's insets change; the running
// App takes the newest report at the start of its next frame and uses it as --safe-area
// would. A desktop build has the same entry point (with stand-in JNI types), so tests run
// the phone's path.
#include <cstdint>
#include <optional>
#include <utility>

#ifdef __ANDROID__
#include <jni.h>
#else
struct DesktopJniEnv;
using JNIEnv = DesktopJniEnv;
using jclass = void*;
using jint = std::int32_t;
#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL
#endif

namespace engine {

// Records the top and bottom insets in window pixels (any thread); negative reads as 0.
void ReportPhoneInsets(int top, int bottom);
// The newest report not taken yet, once; none when nothing came since the last take.
std::optional<std::pair<int, int>> TakePhoneInsets();

}  // namespace engine

// DinerActivity.nativeSetSafeArea(int top, int bottom), a static native method.
extern "C" JNIEXPORT void JNICALL Java_org_diner_game_DinerActivity_nativeSetSafeArea(JNIEnv* env, jclass cls,
                                                                                      jint top, jint bottom);
