/*
 * Rebuilds sounds packed in bundles and hands them to the engine as in-memory data sources.
 * Control runs from CreateDataSource through EnsureArchive, which may call LoadArchive, to
 * RestoreSound and then the engine's loader. Loading mounts the archive and turns its JSON index
 * into a table of sounds; restoring looks a sound up there and fills one buffer piece by piece.
 * The tables in bundles_ are the only state kept between calls, so RestoreSound finds nothing
 * until the bundle has been loaded under the same path string.
 */
#include "audio_bundle_handler/AudioBundleHandler.h"

#include <climits>
#include <cstring>

#include "pell_decoder_mpc8.h"
#include "pell_decoder_stbvorbis.h"
#include "pell_descriptions.h"
#include "pell_filesystem.h"
#include "pell_json.h"
#include "pell_stream_cfile.h"
#include "pell_stream_memorybuffer.h"

namespace pell {
namespace {

const char* Extension(const char* path) { return std::strrchr(path, '.'); }

// A component name names a file of the bundle: not absolute, and no ".." step out of it.
bool StaysInsideBundle(const std::string& name) {
  // A backslash counts as a separator too, here and in the split below.
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  std::size_t start = 0;
  // Checks whole pieces, so "a/../b" fails on its second piece while "a..b" passes. The bound
  // includes size() because a trailing separator leaves start there, giving one last empty piece.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Leaves *out untouched on failure, so the caller's default survives.
bool ReadInt(const JsonValue* object, const char* key, std::int32_t* out) {
  const JsonValue* value = object->GetMember(key);
  if (!value || value->type != JsonType::Int) return false;
  *out = value->value.integer;
  return true;
}

const char* ReadString(const JsonValue* object, const char* key) {
  const JsonValue* value = object->GetMember(key);
  return value && value->type == JsonType::String ? value->value.string : nullptr;
}

// One index member as a sound entry; false (the member is skipped) when a key is missing or of
// the wrong kind, or when a component lies outside the image or outside the bundle.
bool ReadEntry(const JsonValue* member, AudioBundleHandler::SoundEntry* entry) {
  if (member->type != JsonType::Object || !ReadInt(member, "filesize", &entry->fileSize)) return false;
  if (entry->fileSize <= 0) return false;
  const JsonValue* components = member->GetMember("components");
  // An entry with no component list is still valid: it keeps its size and has nothing to copy or
  // decode.
  if (!components) return true;
  if (components->type != JsonType::Array) return false;
  for (const JsonValue* c = components->firstChild; c; c = c->nextSibling) {
    if (c->type != JsonType::Object) return false;
    AudioBundleHandler::Component component;
    const char* name = ReadString(c, "name");
    const char* operation = ReadString(c, "operation");
    if (!name || !operation || !ReadInt(c, "offset", &component.offset) || !ReadInt(c, "size", &component.size)) {
      return false;
    }
    component.name = name;
    // Every operation other than "decode" means a plain copy, and the codec key is required for
    // decoding alone.
    component.decode = std::strcmp(operation, "decode") == 0;
    if (component.decode && !ReadInt(c, "codec", &component.codec)) return false;
    // Widened before adding: offset 2147483647 with size 1 gives 2147483648, which 32 bits cannot
    // hold. With a file size of 150, offset 100 and size 50 just fits, while size 51 is refused.
    const std::int64_t end = static_cast<std::int64_t>(component.offset) + component.size;
    if (component.offset < 0 || component.size < 0 || end > entry->fileSize) return false;
    if (!StaysInsideBundle(component.name)) return false;
    entry->components.push_back(std::move(component));
  }
  return true;
}

// The whole index file as a NUL-terminated text in engine memory, or null.
char* ReadIndexText(FileSystemInterface* fs, const std::string& indexPath) {
  FileInterface* file = fs->OpenFile(indexPath.c_str(), kPellOpenRead);
  if (!file) return nullptr;
  char* text = nullptr;
  // Stays -1 when the seek to the end fails, which skips the read below.
  std::int32_t length = -1;
  if (file->Seek(0, 2) == 0) length = file->Tell();
  if (length >= 0 && length < INT32_MAX && file->Seek(0, 0) == 0) {
    text = static_cast<char*>(
        PellAllocUncategorized(static_cast<std::size_t>(length) + 1, "AudioBundleHandler", "LoadArchive", __LINE__));
    // An empty file gives an empty string without a read; a short read counts as failure.
    if (text && (length == 0 || file->Read(text, 1, length) == length)) {
      text[length] = '\0';
    } else {
      PellFree(text);
      text = nullptr;
    }
  }
  fs->CloseFile(file);
  return text;
}

bool CopyComponent(FileSystemInterface* fs, const AudioBundleHandler::Component& c, std::uint8_t* image) {
  FileInterface* file = fs->OpenFile(c.name.c_str(), kPellOpenRead);
  if (!file) return false;
  // A component of size 0 copies nothing, but its file must still open.
  const bool ok = c.size == 0 || file->Read(image + c.offset, 1, c.size) == c.size;
  fs->CloseFile(file);
  return ok;
}

bool DecodeComponent(const AudioBundleHandler::Component& c, std::uint8_t* image) {
  DecoderFactory factory = nullptr;
  if (c.codec == AudioBundleHandler::kCodecMusepack) factory = &DecoderMPC8Factory;
  if (c.codec == AudioBundleHandler::kCodecVorbis) factory = &DecoderStbVorbisFactory;
  if (!factory) return false;
  PellUnique<StreamInterface> stream = StreamCFileFactory(c.name.c_str());
  if (!stream) return false;
  StreamCursorInterface* streamCursor = stream->CreateNewCursor();
  PellUnique<DecoderInterface> decoder = streamCursor ? factory(nullptr) : nullptr;
  DecoderCursorInterface* cursor = decoder ? decoder->CreateNewCursor(streamCursor) : nullptr;
  std::int32_t done = 0;
  if (cursor && cursor->GetTrackParams().channels > 0) {
    // Decode may deliver less than asked, so the loop continues where it stopped: for size 10000,
    // a first result of 4096 makes the next call write 4096 bytes further on, with 5904 left as
    // its limit.
    while (done < c.size) {
      const std::int32_t n = cursor->Decode(image + c.offset + done, c.size - done);
      if (n <= 0) break;
      done += n;
    }
  }
  // Teardown runs from user to used: decoder cursor, decoder, stream cursor, and the stream itself
  // at return. The explicit reset is needed because the decoder would otherwise outlive the stream
  // cursor.
  if (decoder) decoder->DestroyCursor(cursor);
  decoder.reset();
  if (streamCursor) stream->DestroyCursor(streamCursor);
  // A stream that ends early fails the component; samples beyond c.size are never requested.
  return done == c.size;
}

}  // namespace

bool AudioBundleHandler::EnsureArchive(const char* path) {
  if (!path) return false;
  const char* extension = Extension(path);
  if (!extension || std::strcmp(extension, ".pab") != 0) return false;
  // The key is the path exactly as spelled, so another spelling of the same file is loaded as a
  // separate bundle.
  if (bundles_.count(path)) return true;
  return LoadArchive(path);
}

bool AudioBundleHandler::LoadArchive(const char* path) {
  if (!path) return false;
  FileSystemInterface* fs = GetFileSystem();
  if (!fs) return false;
  const char* container = nullptr;
  FileSegment segment;
  std::int32_t added = -1;
  // A bundle may itself lie inside an archive already mounted; then its segment of the container
  // is added instead of a file of its own.
  if (fs->FindInArchives(path, &container, &segment) && segment.active && container) {
    added = fs->AddArchiveSegment(container, segment.start, segment.size, true, true, true, path);
  } else {
    added = fs->AddArchive(path, true, true, true);
  }
  if (added != 0) return false;

  const char* extension = Extension(path);
  if (!extension) return false;
  // "sfx/pack.pab" has its last point at position 8, so the index is "sfx/pack.json".
  const std::string indexPath = std::string(path, static_cast<std::size_t>(extension - path)) + ".json";
  char* text = ReadIndexText(fs, indexPath);
  if (!text) return false;

  SoundTable table;
  {
    // The parsed nodes live only in this block; the table keeps std::string copies of the names,
    // so the text can be freed afterwards.
    JsonBlockAllocator allocator(4096);
    const JsonValue* root = JsonParse(text, nullptr, nullptr, nullptr, &allocator);
    if (root && root->type == JsonType::Object) {
      for (const JsonValue* member = root->firstChild; member; member = member->nextSibling) {
        SoundEntry entry;
        if (!member->name || !ReadEntry(member, &entry)) continue;
        table.emplace(member->name, std::move(entry));  // an earlier entry of the name stays
      }
    }
  }
  PellFree(text);
  bundles_.emplace(path, std::move(table));  // an earlier registration of the path stays
  return true;
}

// The pointer stays valid while further bundles are loaded, since map nodes do not move and no
// method removes one.
const AudioBundleHandler::SoundTable* AudioBundleHandler::FindBundle(const std::string& path) const {
  const auto found = bundles_.find(path);
  return found == bundles_.end() ? nullptr : &found->second;
}

bool AudioBundleHandler::RestoreSound(const char* bundlePath, const char* soundName, void** image, std::int32_t* size) {
  // Outputs are cleared before any check and set only after the last component succeeds, so a
  // failed call leaves null and 0.
  if (image) *image = nullptr;
  if (size) *size = 0;
  if (!bundlePath || !soundName || !image || !size) return false;
  const SoundTable* table = FindBundle(bundlePath);
  if (!table) return false;
  const auto found = table->find(soundName);
  if (found == table->end()) return false;
  const SoundEntry& entry = found->second;
  // ReadEntry admits only sizes above zero, so the cast cannot wrap.
  auto* bytes = static_cast<std::uint8_t*>(
      PellAllocUncategorized(static_cast<std::size_t>(entry.fileSize), "AudioBundleHandler", "RestoreSound", __LINE__));
  if (!bytes) return false;
  // Tens of megabytes written once from the start: fewer, larger page faults.
  PellAdviseWholeWrite(bytes, static_cast<std::size_t>(entry.fileSize));
  FileSystemInterface* fs = GetFileSystem();
  for (const Component& c : entry.components) {
    // Components are written in index order, so where two overlap the later one wins.
    const bool ok = c.decode ? DecodeComponent(c, bytes) : fs && CopyComponent(fs, c, bytes);
    if (!ok) {
      PellFree(bytes);
      return false;
    }
  }
  *image = bytes;
  *size = entry.fileSize;
  return true;
}

DataSourceHandle AudioBundleHandler::CreateDataSource(const char* soundName, const DataSourceParams& description) {
  const char* bundlePath = static_cast<const char*>(description.streamParameters);
  if (!EnsureArchive(bundlePath)) return {};
  void* image = nullptr;
  std::int32_t size = 0;
  if (!RestoreSound(bundlePath, soundName, &image, &size)) return {};
  PellEngine* engine = GetPellEngine();
  // Only an initialised engine has the memory stream factory that takes the image over.
  if (!engine || !engine->IsInitialized()) {
    // Ownership has not passed on yet, so the image must be freed here.
    PellFree(image);
    return {};
  }
  const StreamMemoryBufferParams memory{image, size, false, true};
  // Works on a copy: the caller's description keeps its bundle path, and settings other than the
  // stream and decoder fields carry over.
  DataSourceParams params = description;
  params.streamType = kStreamTypeMemoryBuffer;
  params.streamParameters = &memory;
  params.decoderType = kDecoderTypeNative;
  params.decoderParameters = nullptr;
  // The memory stream owns the image from here on, and frees it when the load fails.
  return engine->LoadDataSource(params);
}

}  // namespace pell
