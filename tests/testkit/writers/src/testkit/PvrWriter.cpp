/*
 * Builds texture files in memory, header first and level bytes last, with header and table
 * integers in little-endian order on any host. The packed writer compresses the levels and
 * collects their table, then leaves the layout to the raw writer, which shares its header builder
 * with the plain version 3 writer. Spec values go out unchecked against the levels, so the caller
 * keeps mip count, faces and dimensions in step with them.
 */
#include "testkit/PvrWriter.h"

#include <lz4.h>

#include <cstring>

namespace testkit {

namespace {

void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Low half first, so all eight bytes stay in little-endian order.
void Put64(Bytes& out, std::uint64_t v) {
  Put32(out, static_cast<std::uint32_t>(v));
  Put32(out, static_cast<std::uint32_t>(v >> 32));
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Emits 52 bytes, so the level data starts at 52 + metadataSize.
Bytes Pvr3Header(const Pvr3Spec& spec, std::uint32_t metadataSize) {
  Bytes out;
  Put32(out, 0x03525650);
  Put32(out, 0);
  Put64(out, spec.pixelFormat);
  Put32(out, 0);  // colour space
  Put32(out, 0);  // channel type
  Put32(out, spec.height);
  Put32(out, spec.width);
  Put32(out, 1);  // depth
  Put32(out, 1);  // surfaces
  Put32(out, spec.faces);
  Put32(out, spec.mipCount);
  Put32(out, metadataSize);
  return out;
}

}  // namespace

Bytes WritePvrLegacy(const PvrLegacySpec& spec, const std::vector<Bytes>& levels) {
  Bytes out;
  std::uint64_t data = 0;
  for (const Bytes& l : levels) data += l.size();
  // The header's own size: 13 words of 4 bytes, counting the tag and the surface count.
  Put32(out, 52);
  Put32(out, spec.height);
  Put32(out, spec.width);
  Put32(out, spec.mipCount);
  Put32(out, spec.flags);
  Put32(out, static_cast<std::uint32_t>(data));
  Put32(out, 32);  // bit count
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (char c : {'P', 'V', 'R', '!'}) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, spec.surfaces);
  for (const Bytes& l : levels) Append(out, l);
  return out;
}

Bytes WritePvr3(const Pvr3Spec& spec, const std::vector<Bytes>& levels, const Bytes& metadata) {
  Bytes out = Pvr3Header(spec, static_cast<std::uint32_t>(metadata.size()));
  Append(out, metadata);
  for (const Bytes& l : levels) Append(out, l);
  return out;
}

// The result carries no sizes, so a reader needs the unpacked size from elsewhere. A failed
// compression yields an empty vector.
Bytes Lz4Pack(const Bytes& raw) {
  Bytes packed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(raw.size()))));
  const int n = LZ4_compress_default(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(packed.data()),
                                     static_cast<int>(raw.size()), static_cast<int>(packed.size()));
  packed.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return packed;
}

Bytes WritePvr3PackedRaw(const Pvr3Spec& spec, const std::vector<PackedEntry>& entries, const Bytes& data) {
  Bytes metadata;
  for (char b : {'\0', 'K', 'I', 'V', '\0', 'L', 'Z', '4'}) metadata.push_back(static_cast<std::uint8_t>(b));
  // Payload size only: two entries give 24 here and 36 bytes of metadata in all.
  Put32(metadata, static_cast<std::uint32_t>(entries.size() * 12));
  for (const PackedEntry& e : entries) {
    Put32(metadata, e.offset);
    Put32(metadata, e.packedSize);
    Put32(metadata, e.unpackedSize);
  }
  Bytes out = Pvr3Header(spec, static_cast<std::uint32_t>(metadata.size()));
  Append(out, metadata);
  Append(out, data);
  return out;
}

Bytes WritePvr3Packed(const Pvr3Spec& spec, const std::vector<Bytes>& levels, std::vector<PackedEntry>* entries) {
  std::vector<PackedEntry> table;
  Bytes data;
  for (const Bytes& l : levels) {
    const Bytes packed = Lz4Pack(l);
    // Taken before the append, so offsets count from the start of the data block, not of the file:
    // packed sizes 10 and 6 give offsets 0 and 10.
    table.push_back(PackedEntry{static_cast<std::uint32_t>(data.size()), static_cast<std::uint32_t>(packed.size()),
                                static_cast<std::uint32_t>(l.size())});
    Append(data, packed);
  }
  if (entries) *entries = table;
  return WritePvr3PackedRaw(spec, table, data);
}

Bytes PatternBytes(std::uint64_t size, std::uint32_t seed) {
  Bytes out(static_cast<std::size_t>(size));
  // Seed 1 at index 40 gives 31 + 280 = 311, stored as 55. Seeds 256 apart give equal contents.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>((seed * 31u + i * 7u) & 0xFFu);
  return out;
}

}  // namespace testkit
