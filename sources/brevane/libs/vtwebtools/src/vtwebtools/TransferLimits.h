#pragma once
// What a server can make one transfer hold in memory. A transfer that would hold more ends with
// -100005; download files are not capped.
#include <cstdint>

namespace vtwebtools {

struct TransferLimits {
  // Body bytes kept in memory, counted after content decoding (a small gzip body can inflate far).
  std::uint64_t maxBodyBytes = std::uint64_t{128} << 20;
  // Bytes of delivered chunks that the caller has not taken yet (chunked delivery).
  std::uint64_t maxChunkQueueBytes = std::uint64_t{16} << 20;
  // Bytes of the event an event stream is reading: its kept lines and the line being read, line
  // breaks not counted.
  std::uint64_t maxEventLineBytes = std::uint64_t{1} << 20;
  // Events parsed and not yet taken.
  std::uint32_t maxQueuedEvents = 10000;
};

}  // namespace vtwebtools
