/*
 * Checksums a whole stream in one pass, from a mapped view or from a full copy in memory;
 * FileCrc32 opens and closes a registry file around that.
 */
#include "stream/StreamCrc32.h"

#include <memory>
#include <vector>

#include "core/Crc32.h"
#include "stream/Stream.h"
#include "stream/StreamManager.h"

namespace kiv {

bool StreamCrc32(IStream& stream, std::uint32_t& crc) {
  crc = 0;
  const std::uint32_t size = stream.GetSize();
  // An empty stream succeeds with CRC 0 and returns before Map, which may answer null when there
  // is nothing to show.
  if (size == 0) return true;
  const std::uint32_t position = stream.Tell();
  stream.Seek(0);
  bool ok = false;
  if (const std::uint8_t* bytes = stream.Map(size)) {
    crc = Crc32(bytes, size);
    stream.Unmap();
    ok = true;
  } else {
    std::vector<std::uint8_t> all(size);
    ok = stream.Read(all.data(), size) == size;
    if (ok) crc = Crc32(all.data(), size);
  }
  stream.Seek(position);
  return ok;
}

FileCrc FileCrc32(const String& name) {
  FileCrc result;
  std::unique_ptr<IStream> stream = StreamManager::Instance().CreateStream(name);
  if (!stream || !stream->Open()) return result;
  result.ok = StreamCrc32(*stream, result.crc);
  stream->Close();
  return result;
}

}  // namespace kiv
