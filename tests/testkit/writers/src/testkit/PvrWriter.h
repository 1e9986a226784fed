#pragma once
// Writes texture containers for tests: PVR legacy ("PVR!"), PVR version 3, and PVR version 3 with
// the engine's LZ4 level table. Levels are given level 0 first; each level holds the bytes of all
// its faces one after the other (a packed file stores one block per level that every face shares,
// so its levels hold one face).
#include <cstdint>
#include <vector>

namespace testkit {

using Bytes = std::vector<std::uint8_t>;

struct PvrLegacySpec {
  std::uint32_t width = 1, height = 1;
  std::uint32_t mipCount = 0;  // levels below level 0
  std::uint32_t flags = 0x12;  // low byte: pixel type code; 0x1000 cube; 0x8000 PVRTC alpha
  std::uint32_t surfaces = 1;
};

struct Pvr3Spec {
  std::uint64_t pixelFormat = 0x0808080861626772ull;  // RGBA 8888
  std::uint32_t width = 1, height = 1;
  std::uint32_t faces = 1;
  std::uint32_t mipCount = 1;  // levels including level 0
};

// One entry of the packed level table, written as given (tests corrupt them on purpose).
struct PackedEntry {
  std::uint32_t offset = 0, packedSize = 0, unpackedSize = 0;
};

Bytes WritePvrLegacy(const PvrLegacySpec& spec, const std::vector<Bytes>& levels);
Bytes WritePvr3(const Pvr3Spec& spec, const std::vector<Bytes>& levels, const Bytes& metadata = {});
// LZ4-packs every level (one block each) and writes the level table as metadata.
Bytes WritePvr3Packed(const Pvr3Spec& spec, const std::vector<Bytes>& levels,
                      std::vector<PackedEntry>* entries = nullptr);
// Writes a packed file from explicit entries and a data block (for hostile tables).
Bytes WritePvr3PackedRaw(const Pvr3Spec& spec, const std::vector<PackedEntry>& entries, const Bytes& data);

// LZ4 block of the bytes.
Bytes Lz4Pack(const Bytes& raw);

// Deterministic level contents: byte i is (seed * 31 + i * 7) & 0xFF.
Bytes PatternBytes(std::uint64_t size, std::uint32_t seed);

}  // namespace testkit
