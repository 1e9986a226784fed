/*
 * Collects entries and writes the whole archive in Build, in the order they were added. One pass
 * fills two strings: the local headers with their data, and the central directory records that
 * repeat the same facts with each entry's offset. The directory is appended after the last entry,
 * followed by the end record that locates it. Build keeps no results, so it can be called again
 * after more entries are added.
 */
#include "testkit/ZipBuilder.h"

#include "testkit/LittleEndian.h"

#include <zlib.h>

#include <stdexcept>

namespace testkit {

ZipBuilder& ZipBuilder::Directory(const std::string& name) {
  entries_.push_back({name.empty() || name.back() != '/' ? name + "/" : name, "", kStored, false});
  return *this;
}

ZipBuilder& ZipBuilder::File(const std::string& name, const std::string& data, std::uint16_t method,
                             bool dataDescriptor) {
  entries_.push_back({name, data, method, dataDescriptor});
  return *this;
}

ZipBuilder& ZipBuilder::Comment(const std::string& comment) {
  comment_ = comment;
  return *this;
}

std::string ZipBuilder::Deflate(const std::string& data, int level) {
  z_stream z{};
  // Negative window bits make zlib write raw deflate, without its header and checksum.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // The bound depends on the settings above, so it is asked for after the initialisation. A buffer
  // of that size lets a single Z_FINISH call complete the stream.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string ZipBuilder::Build() const {
  std::string out;
  std::string central;
  for (const Entry& e : entries_) {
    const std::string stored = e.method == kDeflated ? Deflate(e.data) : e.data;
    // The CRC covers the uncompressed bytes, whatever the method.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    // Must be taken before the local header is written, as the central record points to the
    // header's first byte.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // Bit 3 announces that the CRC and sizes follow the data; the local header then holds zeros,
    // while the central record still has the real values.
    const std::uint16_t flags = e.descriptor ? 0x0008 : 0;
    Put32(out, 0x04034B50);
    Put16(out, 20);
    Put16(out, flags);
    Put16(out, e.method);
    // A fixed time keeps the output independent of the clock: hours sit from bit 11, so 12 << 11
    // is 0x6000. The date is (2020 - 1980) << 9 | 1 << 5 | 1.
    Put16(out, 0x6000);  // 12:00
    Put16(out, 0x5021);  // 2020-01-01
    Put32(out, e.descriptor ? 0 : crc);
    Put32(out, e.descriptor ? 0 : static_cast<std::uint32_t>(stored.size()));
    Put32(out, e.descriptor ? 0 : static_cast<std::uint32_t>(e.data.size()));
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, 0);
    out += e.name;
    out += stored;
    if (e.descriptor) {
      Put32(out, 0x08074B50);
      Put32(out, crc);
      Put32(out, static_cast<std::uint32_t>(stored.size()));
      Put32(out, static_cast<std::uint32_t>(e.data.size()));
    }
    Put32(central, 0x02014B50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, flags);
    Put16(central, e.method);
    Put16(central, 0x6000);
    Put16(central, 0x5021);
    Put32(central, crc);
    Put32(central, static_cast<std::uint32_t>(stored.size()));
    Put32(central, static_cast<std::uint32_t>(e.data.size()));
    Put16(central, static_cast<std::uint32_t>(e.name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, offset);
    central += e.name;
  }
  // Taken before the directory is appended, so it is the directory's start.
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  // The format wants the entry count twice: for this disk and for the whole archive.
  Put16(out, static_cast<std::uint32_t>(entries_.size()));
  Put16(out, static_cast<std::uint32_t>(entries_.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, directoryOffset);
  Put16(out, static_cast<std::uint32_t>(comment_.size()));
  out += comment_;
  return out;
}

std::string ToolBytes(std::size_t n, int seed) {
  std::string s(n, '\0');
  // The bytes depend only on the index and the seed: with seed 0, index 9 gives 279 + 1 = 280,
  // stored as 24. A negative seed wraps around and still works modulo 256.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 7 + static_cast<std::size_t>(seed)) % 256);
  return s;
}

}  // namespace testkit
