// The save file's chunk reader over whole files: every chunk the trailer names is read with a fixed
// key, sizes stay inside the file and the image, a chunk read back is the plain size it announced,
// and a chunk that reads writes again to one that reads back the same.
//
// Input: a save file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Online/SaveGame/SaveChunk.h"
#include "fuzz_check.h"

namespace {
const std::uint8_t kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                               0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t count = 0;
  if (!savegame::ReadTrailer(data, size, count)) return 0;
  savegame::MemoryChunkSource source(data, size);
  // A chunk takes at least its 12 header bytes: a count beyond that cannot be read anyway.
  const std::int64_t readable = static_cast<std::int64_t>(size) / savegame::kChunkHeaderSize;
  const std::int64_t chunks = count < readable ? count : readable;
  for (std::int64_t i = 0; i < chunks; ++i) {
    const std::int64_t before = source.Remaining();
    std::vector<std::uint8_t> plain;
    const std::int32_t result = savegame::DecodeChunk(source, kKey, plain);
    fuzz::Check(result == 0 || result == -6 || result == -7 || result == -10);
    if (result != 0) {
      fuzz::Check(plain.empty());
      return 0;
    }
    fuzz::Check(before - source.Remaining() >= savegame::kChunkHeaderSize + 4);
    fuzz::Check(static_cast<std::int64_t>(plain.size()) <= savegame::kMaxImageSize);
    std::string again;
    fuzz::Check(savegame::EncodeChunk(kKey, plain.data(), static_cast<std::uint32_t>(plain.size()), again) == 0);
    savegame::AppendWord(again, 1);
    savegame::MemoryChunkSource reread(reinterpret_cast<const std::uint8_t*>(again.data()), again.size());
    std::vector<std::uint8_t> same;
    fuzz::Check(savegame::DecodeChunk(reread, kKey, same) == 0 && same == plain);
  }
  return 0;
}
