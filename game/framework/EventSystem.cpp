/*
 * Keeps the engine log dependency out of the templated tables' header.
 */
#include "game/framework/EventSystem.h"

#include "engine/core/Log.h"

namespace Ostrel::detail {

void LogMissingEvent(int32_t opcode) { engine::Log::Error("找不到事件:{0}", opcode); }

}  // namespace Ostrel::detail
