/*
 * Packs plain bytes into save chunks and unpacks them again, and counts the chunks of a whole file
 * without deciphering them. Encoding compresses, appends the CRC-32, enciphers and puts three size
 * words in front; decoding undoes these steps in reverse and checks each stage. DecodeChunk reads
 * through a ChunkSource, whose Remaining tells it how large a chunk may be. Both directions need
 * the same 16-byte key.
 */
#include "Online/SaveGame/SaveChunk.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "vtwebtools/Codec.h"

namespace savegame {

bool MemoryChunkSource::Read(void* destination, std::uint64_t count) {
  // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + count could.
  if (count > size_ - at_) return false;
  if (count) std::memcpy(destination, bytes_ + at_, count);
  at_ += count;
  return true;
}

// Leaves the trailer out and stops at 0 instead of going negative; Read itself can still go on
// into the trailer.
std::int64_t MemoryChunkSource::Remaining() {
  const std::uint64_t left = size_ - at_;
  return left < static_cast<std::uint64_t>(kTrailerSize) ? 0 : static_cast<std::int64_t>(left) - kTrailerSize;
}

// Built byte by byte, so the result does not depend on the machine's byte order: 00 01 00 00 gives
// 256.
std::uint32_t ReadWord(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

void AppendWord(std::string& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xff), static_cast<char>(value >> 8 & 0xff),
                         static_cast<char>(value >> 16 & 0xff), static_cast<char>(value >> 24 & 0xff)};
  out.append(bytes, 4);
}

namespace {
std::uint64_t RoundUp4(std::uint64_t n) { return (n + 3) & ~std::uint64_t(3); }
}  // namespace

std::int32_t EncodeChunk(const std::uint8_t key[16], const void* plain, std::uint32_t count, std::string& out) {
  // zlib's bound for the stream, then room for the CRC, rounded up to whole cipher words.
  const std::uint64_t bound = std::uint64_t(count) + count / 4096 + count / 16384 + 11;
  // For 100 plain bytes the bound is 111; with the CRC that is 115, rounded up to 116.
  const std::uint64_t capacity = RoundUp4(bound + 4);
  std::vector<std::uint8_t> buffer;
  try {
    buffer.assign(capacity, 0);
  } catch (const std::bad_alloc&) {
    return kChunkNoCompress;
  }
  uLongf streamSize = static_cast<uLongf>(bound);
  static const Bytef kNothing = 0;
  // An empty chunk may come with a null pointer, so zlib is given a valid address instead.
  const Bytef* source = count ? static_cast<const Bytef*>(plain) : &kNothing;
  if (compress2(buffer.data(), &streamSize, source, count, Z_DEFAULT_COMPRESSION) != Z_OK) return kChunkNoCompress;
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, source, count));
  // compress2 has replaced streamSize with the real length. A 50-byte stream gives a packed size
  // of 54 and a cipher size of 56.
  const std::uint64_t packed = std::uint64_t(streamSize) + 4;
  std::string crcBytes;
  AppendWord(crcBytes, crc);
  std::memcpy(buffer.data() + streamSize, crcBytes.data(), 4);
  const std::uint64_t cipher = RoundUp4(packed);
  if (!vtwebtools::Codec::EncryptXXTEA(buffer.data(), packed, buffer.data(), capacity, key)) return kChunkNoCipher;
  // Nothing is appended until compression and enciphering have both succeeded, which keeps out
  // unchanged on failure.
  AppendWord(out, count);
  AppendWord(out, static_cast<std::uint32_t>(packed));
  AppendWord(out, static_cast<std::uint32_t>(cipher));
  out.append(reinterpret_cast<const char*>(buffer.data()), cipher);
  return kChunkOk;
}

std::int32_t DecodeChunk(ChunkSource& source, const std::uint8_t key[16], std::vector<std::uint8_t>& plain) {
  plain.clear();
  std::uint8_t header[kChunkHeaderSize];
  if (!source.Read(header, sizeof header)) return kChunkMalformed;
  // Read as signed, so a word with its top bit set turns negative and fails the range checks
  // below.
  const std::int64_t plainSize = static_cast<std::int32_t>(ReadWord(header));
  const std::int64_t packedSize = static_cast<std::int32_t>(ReadWord(header + 4));
  const std::int64_t cipherSize = static_cast<std::int32_t>(ReadWord(header + 8));
  // Every size is checked against what is there before any of them is allocated.
  if (plainSize < 0 || plainSize > kMaxImageSize) return kChunkMalformed;
  if (cipherSize < 4 || cipherSize % 4 != 0 || cipherSize > source.Remaining()) return kChunkMalformed;
  // These limits keep packedSize - 4 from going negative and the stored CRC inside the deciphered
  // buffer.
  if (packedSize < 4 || packedSize > cipherSize) return kChunkMalformed;
  std::vector<std::uint8_t> cipher;
  try {
    cipher.resize(static_cast<std::size_t>(cipherSize));
  } catch (const std::bad_alloc&) {
    return kChunkMalformed;
  }
  if (!source.Read(cipher.data(), cipher.size())) return kChunkMalformed;
  if (!vtwebtools::Codec::DecryptXXTEA(cipher.data(), cipher.size(), cipher.data(), cipher.size(), key))
    return kChunkMalformed;
  const std::uint32_t storedCrc = ReadWord(cipher.data() + packedSize - 4);
  std::vector<std::uint8_t> bytes;
  try {
    // One byte more than the plain size, so a stream that inflates to more is caught.
    bytes.resize(static_cast<std::size_t>(plainSize) + 1);
  } catch (const std::bad_alloc&) {
    return kChunkMalformed;
  }
  uLongf inflated = static_cast<uLongf>(bytes.size());
  const int status = uncompress(bytes.data(), &inflated, cipher.data(), static_cast<uLong>(packedSize - 4));
  // With a plain size of 10 the buffer holds 11 bytes: a stream of 11 fails the length comparison,
  // and a longer one fails in uncompress.
  if (status != Z_OK || inflated != static_cast<uLongf>(plainSize)) return kChunkNoInflate;
  bytes.resize(static_cast<std::size_t>(plainSize));
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
  if (crc != storedCrc) return kChunkBadCrc;
  // Handed over only after the CRC matches, so plain stays empty on the failures above.
  plain.swap(bytes);
  return kChunkOk;
}

bool ReadTrailer(const std::uint8_t* bytes, std::uint64_t size, std::int32_t& count) {
  if (size < static_cast<std::uint64_t>(kTrailerSize)) return false;
  count = static_cast<std::int32_t>(ReadWord(bytes + size - kTrailerSize));
  return true;
}

bool CountChunks(const std::uint8_t* bytes, std::uint64_t size, std::int64_t& count) {
  count = 0;
  if (size < static_cast<std::uint64_t>(kTrailerSize)) return false;
  const std::uint64_t end = size - static_cast<std::uint64_t>(kTrailerSize);
  std::uint64_t at = 0;
  // The walk must land exactly on the trailer. A file with one chunk of 56 cipher bytes has 72
  // bytes, so end is 68 and at goes from 0 to 12 to 68 with a count of 1.
  while (at < end) {
    if (end - at < static_cast<std::uint64_t>(kChunkHeaderSize)) return false;
    const std::uint64_t cipher = ReadWord(bytes + at + 8);
    at += static_cast<std::uint64_t>(kChunkHeaderSize);
    // at is at most end here, so the subtraction cannot wrap, even for the largest cipher size a
    // word can hold.
    if (cipher > end - at) return false;
    at += cipher;
    ++count;
  }
  return true;
}

}  // namespace savegame
