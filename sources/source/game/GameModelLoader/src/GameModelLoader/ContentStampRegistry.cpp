/*
 * Records the CRC-32 of named files and answers whether a file still has its recorded content.
 * Check and Refresh both compute the present stamp with StampOf, then compare it with the entries
 * or store it there. Read and Write carry the entries from and to a stream, and the two file
 * methods wrap them. Nothing here locks, so calls that share a registry must not overlap.
 */
#include "GameModelLoader/ContentStampRegistry.h"

#include <memory>

#include "scene/CheckedReader.h"
#include "stream/FileStream.h"
#include "stream/MemoryStream.h"
#include "stream/Stream.h"
#include "stream/StreamCrc32.h"
#include "stream/StreamManager.h"

namespace {

// Fewest bytes of an entry: the stamp and an empty name's length.
constexpr std::uint64_t kEntryBytes = 6;

// The result's ok is false when the stream cannot be made, opened or read, so callers test it
// before they use crc.
kiv::FileCrc StampOf(const kiv::String& name, kiv::IStreamFactory* from) {
  if (!from) return kiv::FileCrc32(name);
  kiv::FileCrc result;
  std::unique_ptr<kiv::IStream> stream = from->CreateStream(name);
  if (!stream || !stream->Open()) return result;
  result.ok = kiv::StreamCrc32(*stream, result.crc);
  stream->Close();
  return result;
}

}  // namespace

const ContentStampRegistry::Entry* ContentStampRegistry::Find(const kiv::String& name) const {
  for (const Entry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

int ContentStampRegistry::Check(const kiv::String& name, kiv::IStreamFactory* from) const {
  const Entry* entry = Find(name);
  if (!entry) return 2;
  const kiv::FileCrc now = StampOf(name, from);
  if (!now.ok) return 2;
  return now.crc == entry->stamp ? 0 : 1;
}

int ContentStampRegistry::Refresh(const kiv::String& name, kiv::IStreamFactory* from) {
  kiv::StreamManager::Instance().RefreshAll();
  const kiv::FileCrc now = StampOf(name, from);
  if (!now.ok) return 2;
  for (Entry& entry : entries) {
    if (!(entry.name == name)) continue;
    if (entry.stamp == now.crc) return 0;
    entry.stamp = now.crc;
    return 1;
  }
  entries.push_back({name, now.crc});
  return 2;
}

bool ContentStampRegistry::LoadFromFile(const kiv::String& name) {
  entries.clear();
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(name);
  if (!stream || !stream->Open()) return false;
  const bool ok = Read(*stream);
  stream->Close();
  return ok;
}

bool ContentStampRegistry::Read(kiv::IStream& stream) {
  entries.clear();
  kiv::scene::CheckedReader in(stream);
  std::uint32_t count = 0;
  // kEntryBytes is 64 bits wide, so the product cannot wrap: a count of 0xFFFFFFFF asks for
  // 25769803770 bytes, and this is checked before the resize allocates anything.
  if (!in.U32(count) || !in.Has(kEntryBytes * count)) return false;
  entries.resize(count);
  for (Entry& entry : entries) {
    if (!in.U32(entry.stamp) || !in.Str(entry.name)) {
      entries.clear();
      return false;
    }
  }
  return true;
}

void ContentStampRegistry::Write(kiv::IWritableStream& stream) const {
  const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
  stream.Write(&count, 4);
  for (const Entry& entry : entries) {
    stream.Write(&entry.stamp, 4);
    kiv::WriteString(stream, entry.name);
  }
}

void ContentStampRegistry::SaveToFile(const kiv::String& path) const {
  kiv::MemoryStream bytes;
  Write(bytes);
  // An empty registry still writes its four count bytes, so a size of 0 means that Write stored
  // nothing, and the file on disk is left alone.
  if (bytes.GetSize() == 0) return;
  kiv::FileStream file;
  if (!file.OpenFile(path, kiv::FileStream::kWrite)) return;
  file.Write(bytes.Data(), bytes.GetSize());
  file.Close();
}
