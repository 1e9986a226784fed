#pragma once
// The program's settings of the C library's allocator, made once at start.

namespace host {

// Blocks up to 32 MiB come from the heap instead of fresh mappings, and the heap gives memory back
// only when 128 MiB lie free at its top. The GL library allocates and frees large blocks every frame
// (llvmpipe's per-draw constants, for one); with the defaults each such block is mapped afresh or the
// heap top is trimmed after it, so every frame faults in new zeroed pages and frame times jump
// between runs of the same scene.
void ConfigureAllocator();

}  // namespace host
