#include "Sound/SoundFileHooks.h"

#include "core/Log.h"
#include "stream/FileStream.h"

namespace SoundFileHooks {
namespace {

kiv::FileStream* StreamOf(void* handle) { return static_cast<kiv::FileStream*>(handle); }

std::int32_t Read(void* destination, std::int32_t elementSize, std::int32_t count, void* handle) {
  if (elementSize <= 0 || count <= 0 || !handle) return 0;
  const std::uint32_t bytes = static_cast<std::uint32_t>(elementSize) * static_cast<std::uint32_t>(count);
  return static_cast<std::int32_t>(StreamOf(handle)->Read(destination, bytes) /
                                   static_cast<std::uint32_t>(elementSize));
}

std::int32_t Write(const void*, std::int32_t, std::int32_t, void*) {
  KIV_LOG(kiv::kLogError, "PellFileWrite is unsupported!");
  return -1;
}

// Origin 2 counts from the end with the offset added (the engine passes 0 or less).
std::int32_t Seek(void* handle, std::int32_t offset, std::int32_t origin) {
  if (!handle) return 0;
  kiv::FileStream* stream = StreamOf(handle);
  switch (origin) {
    case 0:
      stream->Seek(static_cast<std::uint32_t>(offset));
      break;
    case 1:
      stream->Skip(offset);
      break;
    case 2:
      stream->Seek(static_cast<std::uint32_t>(static_cast<std::int64_t>(stream->GetSize()) + offset));
      break;
    default:
      break;
  }
  return 0;
}

std::int32_t Tell(void* handle) { return handle ? static_cast<std::int32_t>(StreamOf(handle)->Tell()) : -1; }

void* Open(const char* path, std::int32_t) {
  auto* stream = new kiv::FileStream(kiv::String(path), kiv::FileStream::kRead);
  stream->Open();
  return stream;
}

std::int32_t Close(void* handle) {
  if (kiv::FileStream* stream = StreamOf(handle)) {
    stream->Close();
    delete stream;
  }
  return 0;
}

}  // namespace

pell::PellFileOps Table() {
  pell::PellFileOps ops;
  ops.PellFileRead = &Read;
  ops.PellFileWrite = &Write;
  ops.PellFileSeek = &Seek;
  ops.PellFileTell = &Tell;
  ops.PellFileOpen = &Open;
  ops.PellFileClose = &Close;
  ops.PellFileIsDirectory = nullptr;
  return ops;
}

}  // namespace SoundFileHooks
