#pragma once
// The save file's chunk format. All integers are 32-bit little-endian. A file is zero or more chunks
// and a trailer, the chunk count, always its last 4 bytes. A chunk is its plain size, its packed
// size (the zlib stream's length plus 4), its cipher size (the packed size rounded up to a multiple
// of 4), then that many bytes: the zlib stream of the plain bytes and their CRC-32, zero-padded and
// enciphered with XXTEA under the 16-byte identifier of the user who wrote the file.
//
// The key travels beside the data (the table of contents carries it as "VTUID"), so the cipher
// only keeps the format; it protects nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace savegame {

// The largest save image, trailer included: 20 MiB.
constexpr std::int64_t kMaxImageSize = 0x1400000;
constexpr std::int64_t kChunkHeaderSize = 12;
constexpr std::int64_t kTrailerSize = 4;

// Result codes of the chunk work (the library's own; see SaveGameManager.h for the rest).
enum ChunkResult : std::int32_t {
  kChunkOk = 0,
  kChunkMalformed = -6,   // sizes outside the file or the image, or deciphering failed
  kChunkNoInflate = -7,   // the stream does not inflate to the plain size
  kChunkNoCipher = -8,    // the chunk cannot be enciphered
  kChunkNoCompress = -9,  // the bytes cannot be compressed
  kChunkBadCrc = -10,     // the plain bytes' CRC-32 differs from the stored one
};

// Where a chunk is read from: a file of the read pass, or bytes in memory.
class ChunkSource {
 public:
  virtual ~ChunkSource() = default;
  // Reads exactly count bytes; false when they are not there.
  virtual bool Read(void* destination, std::uint64_t count) = 0;
  // Bytes a chunk may still take from here on (the trailer excluded).
  virtual std::int64_t Remaining() = 0;
};

// Bytes in memory that end with a trailer.
class MemoryChunkSource : public ChunkSource {
 public:
  MemoryChunkSource(const std::uint8_t* bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}
  bool Read(void* destination, std::uint64_t count) override;
  std::int64_t Remaining() override;

 private:
  const std::uint8_t* bytes_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;
};

// The 32-bit little-endian words of the format.
std::uint32_t ReadWord(const std::uint8_t* bytes);
void AppendWord(std::string& out, std::uint32_t value);

// Appends one whole chunk (header and cipher bytes) of the plain bytes to out: kChunkOk,
// kChunkNoCompress or kChunkNoCipher (out unchanged then).
std::int32_t EncodeChunk(const std::uint8_t key[16], const void* plain, std::uint32_t count, std::string& out);

// Reads the next chunk from the source and checks it. Its sizes are checked against the source
// before anything is allocated: the plain size within the 20 MiB image, the packed size at least 4
// and at most the cipher size, the cipher size a multiple of 4 within what is left; otherwise
// kChunkMalformed. On success plain holds the bytes; on failure it is empty.
std::int32_t DecodeChunk(ChunkSource& source, const std::uint8_t key[16], std::vector<std::uint8_t>& plain);

// The chunk count of a whole file in memory (its trailer); false when it is shorter than 4 bytes.
bool ReadTrailer(const std::uint8_t* bytes, std::uint64_t size, std::int32_t& count);
// The chunks a whole file in memory holds before its trailer, walked by their headers' cipher
// sizes; false when it is shorter than the trailer or a chunk does not end before the trailer.
bool CountChunks(const std::uint8_t* bytes, std::uint64_t size, std::int64_t& count);

}  // namespace savegame
