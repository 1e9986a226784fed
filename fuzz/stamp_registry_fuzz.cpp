// The stamp registry reader (".rrg" files) on arbitrary bytes: a refused file leaves the registry
// empty; an accepted one holds no more entries than the file has room for, and writes back to
// exactly the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GameModelLoader/ContentStampRegistry.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  kiv::MemoryViewStream stream(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  ContentStampRegistry registry;
  if (!registry.Read(stream)) {
    fuzz::Check(registry.entries.empty());
    return 0;
  }
  fuzz::Check(4 + 6ull * registry.entries.size() <= size);
  // Names without a zero byte come back byte for byte.
  bool plain = true;
  for (std::uint32_t at = 4; plain && at < stream.Tell();) {
    const std::uint32_t length = data[at + 4] | (data[at + 5] << 8);
    plain = std::memchr(data + at + 6, 0, length) == nullptr;
    at += 6 + length;
  }
  if (plain) {
    kiv::MemoryStream out;
    registry.Write(out);
    fuzz::Check(out.GetSize() == stream.Tell() && std::memcmp(out.Data(), data, out.GetSize()) == 0);
  }
  return 0;
}
