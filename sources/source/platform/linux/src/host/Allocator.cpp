/*
 * Sets glibc malloc's thresholds process-wide.
 */
#include "host/Allocator.h"

#include <malloc.h>

namespace host {

void ConfigureAllocator() {
  // Setting this also stops glibc adjusting the threshold dynamically.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

}  // namespace host
