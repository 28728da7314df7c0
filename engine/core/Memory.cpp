#include "engine/core/Memory.h"

#include <malloc.h>

namespace engine {

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
  // Unlike the trim glibc does by itself at the top of the heap, this gives back whole free
  // pages wherever they lie.
  malloc_trim(0);
#elif defined(__BIONIC__) && defined(M_PURGE)
  mallopt(M_PURGE, 0);
#endif
}

}  // namespace engine
