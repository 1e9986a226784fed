#pragma once
// Edits of Ogg streams for sound tests and fuzz targets: the checksum of every page written again
// after its bytes were changed, so the change reaches the decoder instead of being dropped with
// the page, and a stream's serial number changed (two tool-made streams joined into a chained one
// need different serials).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// A whole page of a stream: where it starts, its header (with the segment table) and its body.
struct OggPageSpan {
  std::size_t offset = 0;
  std::size_t headerBytes = 0;
  std::size_t bodyBytes = 0;
  std::int64_t granule = 0;  // 0 on the header pages of a Vorbis stream
};

// The whole pages found by looking for the capture pattern "OggS" from the start (as the sync
// layer looks), in stream order; bytes outside whole pages are skipped.
std::vector<OggPageSpan> OggPages(const std::string& bytes);

// The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, not reflected, starting at 0) of a page
// whose checksum field holds zeros.
std::uint32_t OggChecksum(const char* bytes, std::size_t size);

// Rewrites the checksum of every page that OggPages finds. Returns the number of pages.
int FixOggChecksums(std::string& bytes);

// Sets the serial number of every whole page and fixes the checksums.
void SetOggSerial(std::string& bytes, std::uint32_t serial);

}  // namespace testkit
