// The redundant save reader on arbitrary bytes: it settles on a copy inside the file or on the
// whole file, and reading it stays inside.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream/MemoryStream.h"
#include "stream/RedundantStream.h"
#include "stream_fuzz_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kiv::MemoryViewStream file(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  kiv::RedundantStream reader(&file);
  if (!reader.Open()) return 0;
  const std::uint32_t copy = reader.GetSize();
  fuzz::Check(copy <= size);
  std::vector<std::uint8_t> buffer(copy + 4);
  fuzz::Check(reader.Read(buffer.data(), copy + 4) == copy);
  reader.Close();
  return 0;
}
