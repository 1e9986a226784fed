/*
 * Stores content several times in one file, so that it can be read back when part of the file is
 * damaged. Writing collects everything in buffer_, and the last Close writes the headers and data
 * blocks through WriteCopies. Reading starts in SelectCopy, which looks for a data block whose
 * CRC-32 matches a header and exposes it as copy_, a SubStream of the reading stream. The
 * remaining methods forward to whichever of the two is active and answer a default when neither is
 * open.
 */
#include "stream/RedundantStream.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/Crc32.h"
#include "core/Log.h"

namespace kiv {
namespace {

struct Markers {
  std::uint32_t header[RedundantStream::kHeaderMarkerWords];
  std::uint32_t data[RedundantStream::kDataMarkerWords];
  Markers() {
    // The markers are runs of the standard CRC-32 table, from entry 112 and entry 212. The word
    // counts must not exceed 144 and 44, or the copies below would read past the 256 entries.
    std::uint32_t table[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    std::memcpy(header, table + 112, sizeof(header));
    std::memcpy(data, table + 212, sizeof(data));
  }
};

// The offset of the first copy of the marker at or after `from`, or the size when there is none.
std::uint64_t FindMarker(const std::vector<std::uint8_t>& bytes, std::uint64_t from, const std::uint8_t* marker,
                         std::size_t length) {
  // A search that continues after a marker at the very end starts at the size itself, where
  // nothing is left to search.
  if (from >= bytes.size()) return bytes.size();
  const void* at = ::memmem(bytes.data() + from, bytes.size() - from, marker, length);
  return at ? static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(at) - bytes.data()) : bytes.size();
}

// Built at the first call, so the markers are ready even when used during static initialisation.
const Markers& TheMarkers() {
  static const Markers markers;
  return markers;
}

}  // namespace

const std::uint32_t* RedundantStream::HeaderMarker() { return TheMarkers().header; }
const std::uint32_t* RedundantStream::DataMarker() { return TheMarkers().data; }

RedundantStream::RedundantStream(IWritableStream* writing, std::uint32_t copies) : writing_(writing) {
  copies_ = copies < kMinCopies ? kMinCopies : (copies > kMaxCopies ? kMaxCopies : copies);
  if (copies_ != copies)
    KIV_LOG(kLogInfo, "RedundantStream can save from %d to %d copies. Requested %d which was clamped to %d",
            static_cast<int>(kMinCopies), static_cast<int>(kMaxCopies), static_cast<int>(copies),
            static_cast<int>(copies_));
}

RedundantStream::RedundantStream(IStream* reading) : reading_(reading) {}

// On a match the stream is left just after the marker; on a mismatch or short read it returns to
// where it started, so another marker can be tried there.
bool RedundantStream::MatchSignature(IStream& stream, const std::uint32_t* marker, std::uint32_t wordCount) {
  if (!marker) {
    KIV_LOG(kLogError, "Bad signature specified.");
    return false;
  }
  const std::uint32_t start = stream.Tell();
  for (std::uint32_t i = 0; i < wordCount; ++i) {
    std::uint32_t word = 0;
    if (stream.ReadU32(&word) != 4 || word != marker[i]) {
      stream.Seek(start);
      return false;
    }
  }
  return true;
}

IWritableStream* RedundantStream::Active() const {
  if (copy_) return copy_.get();
  return buffer_.get();
}

bool RedundantStream::Open() {
  if (reading_) {
    // Further opens are counted by the chosen copy, so the scan is not repeated while it is open.
    if (copy_) return copy_->Open();
    return SelectCopy();
  }
  if (!buffer_) buffer_ = std::make_unique<MemoryStream>();
  buffer_->Open();
  return true;
}

void RedundantStream::Close() {
  if (reading_) {
    if (!copy_) return;
    copy_->Close();
    if (!copy_->IsOpen()) copy_.reset();
    return;
  }
  if (!buffer_) return;
  buffer_->Close();
  // Only the Close that balances the first Open writes the file: after two opens, the first Close
  // writes nothing.
  if (!buffer_->IsOpen()) WriteCopies();
}

bool RedundantStream::SelectCopy() {
  reading_->Open();
  if (!reading_->IsOpen()) return false;
  // The scan runs over a copy in memory: every candidate is compared and summed without going back
  // to the reading stream.
  std::vector<std::uint8_t> bytes(reading_->GetSize());
  reading_->Seek(0);
  // Trims the buffer to what was really read, so a short read does not leave zero bytes to be
  // searched.
  bytes.resize(reading_->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  const std::uint64_t size = bytes.size();
  const auto* header = reinterpret_cast<const std::uint8_t*>(HeaderMarker());
  const auto* data = reinterpret_cast<const std::uint8_t*>(DataMarker());
  constexpr std::uint32_t kHeaderMarker = kHeaderMarkerWords * 4;

  // Where each data block starts (just after its marker), found the way the search walks the file:
  // markers do not overlap, the next search starts after the one found.
  std::vector<std::uint64_t> blocks;
  for (std::uint64_t p = FindMarker(bytes, 0, data, kDataMarkerSize); p < size;
       p = FindMarker(bytes, p + kDataMarkerSize, data, kDataMarkerSize))
    blocks.push_back(p + kDataMarkerSize);

  bool found = false;
  std::uint64_t start = 0;
  std::uint32_t length = 0;
  // Headers are repeated many times with the same contents. Without this set, each repeat would
  // sum all the data blocks again when none of them matches.
  std::set<std::pair<std::uint32_t, std::uint32_t>> tried;  // one search per (crc, size)
  for (std::uint64_t p = 0; !found;) {
    p = FindMarker(bytes, p, header, kHeaderMarker);
    if (p >= size) break;
    const std::uint64_t e = p + kHeaderMarker;
    if (e + 8 > size) break;
    std::uint32_t crc;
    std::uint32_t count;
    std::memcpy(&crc, bytes.data() + e, 4);
    std::memcpy(&count, bytes.data() + e + 4, 4);
    const std::uint64_t after = e + 8;
    if (count >= kLargeCopy && count <= size - after) {
      p = after;
      continue;
    }
    // The next search starts just after this marker, not after the checksum and size, which may be
    // damaged.
    p = e;
    if (size < static_cast<std::uint64_t>(count) + kDataMarkerSize) continue;
    if (!tried.insert({crc, count}).second) continue;
    // A header is tried against the blocks in file order, not just the one that follows it, so an
    // intact header can vouch for an intact block elsewhere in the file.
    for (const std::uint64_t j : blocks) {
      // Block starts are in ascending order, so once one is too close to the end, the later ones
      // are too.
      if (j + count > size) break;
      if (Crc32(bytes.data() + j, count) == crc) {
        found = true;
        start = j;
        length = count;
        break;
      }
    }
  }
  if (found) {
    copy_ = std::make_unique<SubStream>(reading_, static_cast<std::uint32_t>(start), length);
  } else if (!requireCopy_) {
    // With no matching copy, the whole file is offered as it stands, which lets a plain file
    // without markers be read.
    copy_ = std::make_unique<SubStream>(reading_, 0u, static_cast<std::uint32_t>(size));
  } else {
    reading_->Close();
    return false;
  }
  const bool opened = copy_->Open();
  reading_->Close();  // balances the Open above; the copy keeps the stream open
  // Dropping the copy makes the next Open scan again and keeps Active from answering a closed
  // stream.
  if (!opened) copy_.reset();
  return opened;
}

// Writes the collected content out and discards the buffer, so the next Open starts empty. The
// content is discarded on failure as well, and the log gives its size.
void RedundantStream::WriteCopies() {
  const std::uint32_t size = buffer_->GetSize();
  if (!writing_) {
    KIV_LOG(kLogError, "No writing stream specified to RedundantStream. %d bytes lost.", static_cast<int>(size));
    buffer_.reset();
    return;
  }
  writing_->Open();
  if (!writing_->IsOpen()) {
    KIV_LOG(kLogError, "Writing stream cannot be started. %d bytes lost.", static_cast<int>(size));
    buffer_.reset();
    return;
  }
  // Empty content writes no headers or blocks, though the writing stream is still opened and
  // closed.
  if (size > 0) {
    const std::uint8_t* content = buffer_->Content().data;
    const std::uint32_t crc = Crc32(content, size);
    // The header is the marker, then the checksum, then the size; SelectCopy reads these two words
    // straight after the marker in the same order.
    std::uint8_t head[kHeaderSize];
    std::memcpy(head, HeaderMarker(), kHeaderMarkerWords * 4);
    std::memcpy(head + kHeaderMarkerWords * 4, &crc, 4);
    std::memcpy(head + kHeaderMarkerWords * 4 + 4, &size, 4);
    auto header = [&] { writing_->Write(head, kHeaderSize); };
    auto block = [&] {
      writing_->Write(DataMarker(), kDataMarkerSize);
      writing_->Write(content, size);
    };
    header();
    header();
    // The last block is written after the loop, behind five more headers. For copies_ = 3 the file
    // holds 11 headers and 3 blocks: two headers, twice a block with two headers, five headers,
    // one block.
    for (std::uint32_t i = 1; i < copies_; ++i) {
      block();
      header();
      header();
    }
    for (int i = 0; i < 5; ++i) header();
    block();
  }
  writing_->Close();
  buffer_.reset();
}

bool RedundantStream::IsOpen() const {
  const IWritableStream* active = Active();
  return active && active->IsOpen();
}

// Reads come only from a selected copy; while writing, this answers 0 even if the buffer holds
// bytes.
std::uint32_t RedundantStream::Read(void* destination, std::uint32_t count) {
  return copy_ && copy_->IsOpen() ? copy_->Read(destination, count) : 0;
}

void RedundantStream::Seek(std::uint32_t position) {
  if (IsOpen()) Active()->Seek(position);
}

void RedundantStream::Skip(std::int32_t delta) {
  if (IsOpen()) Active()->Skip(delta);
}

std::uint32_t RedundantStream::Tell() { return IsOpen() ? Active()->Tell() : 0; }
std::uint32_t RedundantStream::GetSize() { return IsOpen() ? Active()->GetSize() : 0; }
bool RedundantStream::IsValid() { return IsOpen() && Active()->IsValid(); }
// A closed stream has nothing to compare and counts as modified.
bool RedundantStream::IsModified() { return IsOpen() ? Active()->IsModified() : true; }

const std::uint8_t* RedundantStream::Map(std::uint32_t count) {
  return copy_ && copy_->IsOpen() ? copy_->Map(count) : nullptr;
}

void RedundantStream::Unmap() {
  if (copy_ && copy_->IsOpen()) copy_->Unmap();
}

bool RedundantStream::IsMapped() const {
  const IWritableStream* active = Active();
  return active && active->IsMapped();
}

// Bytes go to memory only, and the writing stream is not touched before the last Close. In reading
// mode there is no buffer, so this answers 0.
std::uint32_t RedundantStream::Write(const void* source, std::uint32_t count) {
  return buffer_ && buffer_->IsOpen() ? buffer_->Write(source, count) : 0;
}

}  // namespace kiv
