/*
 * Finds the whole pages of an Ogg stream and patches header fields in place. OggPages supplies the
 * spans that the two editing functions work from; they overwrite bytes without moving any, so the
 * spans stay usable during the loop. A changed field calls for a new checksum, so SetOggSerial
 * ends with FixOggChecksums.
 */
#include "testkit/OggPages.h"

#include <array>

namespace testkit {
namespace {

constexpr std::size_t kHeaderBytes = 27;  // before the segment table
constexpr std::size_t kGranuleAt = 6;
constexpr std::size_t kSerialAt = 14;
constexpr std::size_t kChecksumAt = 22;
constexpr std::size_t kSegmentsAt = 26;

// Built on first use, one entry for each value of the byte shifted out. Entry 1 reaches the top
// bit after seven shifts, and the eighth turns it into the polynomial itself.
const std::array<std::uint32_t, 256>& Table() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

void PutLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<OggPageSpan> OggPages(const std::string& bytes) {
  std::vector<OggPageSpan> pages;
  std::size_t at = bytes.find("OggS");
  while (at != std::string::npos) {
    OggPageSpan page;
    page.offset = at;
    if (bytes.size() - at >= kHeaderBytes) {
      const std::size_t segments = static_cast<std::uint8_t>(bytes[at + kSegmentsAt]);
      if (bytes.size() - at >= kHeaderBytes + segments) {
        page.headerBytes = kHeaderBytes + segments;
        for (std::size_t i = 0; i < segments; ++i) {
          // The body length is the sum of the segment table: entries 255, 255 and 10 give 520
          // bytes.
          page.bodyBytes += static_cast<std::uint8_t>(bytes[at + kHeaderBytes + i]);
        }
      }
    }
    if (page.headerBytes == 0 || bytes.size() - at < page.headerBytes + page.bodyBytes) {
      // A pattern without a whole page behind it may be chance data, so the search goes on one
      // byte later instead of skipping a claimed length.
      at = bytes.find("OggS", at + 1);
      continue;
    }
    std::uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<std::uint8_t>(bytes[at + kGranuleAt + i]);
    page.granule = static_cast<std::int64_t>(granule);
    pages.push_back(page);
    at = bytes.find("OggS", at + page.headerBytes + page.bodyBytes);
  }
  return pages;
}

std::uint32_t OggChecksum(const char* bytes, std::size_t size) {
  const std::array<std::uint32_t, 256>& table = Table();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<std::uint8_t>(bytes[i]))];
  return crc;
}

int FixOggChecksums(std::string& bytes) {
  const std::vector<OggPageSpan> pages = OggPages(bytes);
  for (const OggPageSpan& page : pages) {
    // The checksum covers its own field, which must hold zeros while it is computed.
    PutLe32(bytes, page.offset + kChecksumAt, 0);
    PutLe32(bytes, page.offset + kChecksumAt,
            OggChecksum(bytes.data() + page.offset, page.headerBytes + page.bodyBytes));
  }
  return static_cast<int>(pages.size());
}

void SetOggSerial(std::string& bytes, std::uint32_t serial) {
  for (const OggPageSpan& page : OggPages(bytes)) PutLe32(bytes, page.offset + kSerialAt, serial);
  FixOggChecksums(bytes);
}

}  // namespace testkit
