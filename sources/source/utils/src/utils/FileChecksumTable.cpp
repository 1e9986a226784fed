/*
 * Keeps a list of file names with their CRCs and tells whether a file still matches its recorded
 * one. Check and Update both compute the CRC through the stream manager; Check then only compares,
 * while Update stores the new value. Read and Write carry the list to and from a stream as a count
 * followed by CRC and name pairs. Names are searched linearly and the first match decides.
 */
#include "utils/FileChecksumTable.h"

#include <memory>
#include <string>

#include "stream/StreamCrc32.h"
#include "stream/Stream.h"
#include "stream/StreamManager.h"

namespace {

// The file's CRC (0 when its bytes cannot be read); false when it cannot be opened.
bool OpenAndCrc(const kiv::String& name, std::uint32_t& crc) {
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(name);
  if (!stream || !stream->Open()) return false;
  if (!kiv::StreamCrc32(*stream, crc)) crc = 0;
  stream->Close();
  return true;
}

// Gives 0 at or past the end, where the unsigned subtraction would wrap to a huge count.
std::uint64_t Remaining(kiv::IStream& stream) {
  const std::uint32_t size = stream.GetSize();
  const std::uint32_t at = stream.Tell();
  return at < size ? size - at : 0;
}

}  // namespace

int FileChecksumTable::Check(const kiv::String& name) {
  std::uint32_t crc = 0;
  if (!OpenAndCrc(name, crc)) return kMissing;
  return CompareEntry(name, crc);
}

int FileChecksumTable::Update(const kiv::String& name) {
  // Refreshes the stream manager before the file is looked up; Check does not.
  kiv::StreamManager::Instance().RefreshAll();
  std::uint32_t crc = 0;
  if (!OpenAndCrc(name, crc)) return kMissing;
  return SetEntry(name, crc);
}

int FileChecksumTable::CompareEntry(const kiv::String& name, std::uint32_t crc) const {
  for (const Entry& e : entries_) {
    if (e.first == name) return e.second == crc ? kSame : kChanged;
  }
  return kMissing;
}

int FileChecksumTable::SetEntry(const kiv::String& name, std::uint32_t crc) {
  for (Entry& e : entries_) {
    if (e.first == name) {
      if (e.second == crc) return kSame;
      e.second = crc;
      return kChanged;
    }
  }
  entries_.emplace_back(name, crc);
  // Here the result means the name was new, and the entry has been added.
  return kMissing;
}

bool FileChecksumTable::Read(kiv::IStream& stream) {
  entries_.clear();
  std::uint32_t count = 0;
  if (Remaining(stream) < 4 || stream.ReadU32(&count) != 4) return false;
  // Each pair takes at least six bytes (CRC and name length).
  if (static_cast<std::uint64_t>(count) * 6 > Remaining(stream)) return false;
  // Pairs collect in a local list, so a failure midway leaves the table empty, not half filled.
  std::vector<Entry> read;
  read.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t crc = 0;
    std::uint16_t length = 0;
    if (Remaining(stream) < 6 || stream.ReadU32(&crc) != 4 || stream.ReadU16(&length) != 2) return false;
    if (length == 0 || Remaining(stream) < length) return false;
    std::string text(length, '\0');
    if (stream.Read(text.data(), length) != length) return false;
    // Cuts the name at its first zero byte.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    if (text.empty()) return false;
    read.emplace_back(kiv::String(std::string_view(text)), crc);
  }
  entries_ = std::move(read);
  return true;
}

void FileChecksumTable::Write(kiv::IWritableStream& stream) const {
  // An empty table writes nothing, not even a count of 0.
  if (entries_.empty()) return;
  const auto count = static_cast<std::uint32_t>(entries_.size());
  stream.Write(&count, 4);
  for (const Entry& e : entries_) {
    stream.Write(&e.second, 4);
    kiv::WriteString(stream, e.first);
  }
}
