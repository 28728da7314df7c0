#include "engine/core/Handle.h"

namespace engine::detail {

uint32_t NextGeneration() {
  static uint32_t next = 0;
  if (++next == 0) next = 1;  // zero stays reserved
  return next;
}

}  // namespace engine::detail
