#include "utils/StringListFile.h"

#include <memory>

#include "core/Log.h"
#include "stream/Stream.h"
#include "stream/StreamManager.h"

void ReadStringListFile(std::vector<kiv::String>& list, const kiv::String& fileName) {
  kiv::StreamManager& streams = kiv::StreamManager::Instance();
  std::unique_ptr<kiv::IStream> stream = streams.CreateStream(fileName);
  if (!stream) stream = streams.CreateStreamOrVariant(fileName);
  if (!stream || !stream->Open()) return;
  std::uint32_t count = 0;
  if (stream->ReadU32(&count) != sizeof(count)) count = 0;
  // Sizes in 64 bits: a name takes at least its 16-bit length.
  const std::uint64_t size = stream->GetSize();
  const std::uint64_t position = stream->Tell();
  const std::uint64_t left = size > position ? size - position : 0;
  const std::uint64_t fits = left / sizeof(std::uint16_t);
  if (count > fits) {
    KIV_LOG(kiv::kLogWarning, "[ReadStringListFile] '%s' announces %u names; its %llu bytes hold at most %llu",
            fileName.CStr(), count, static_cast<unsigned long long>(left), static_cast<unsigned long long>(fits));
  }
  list.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    // A name cut short by the end of the file is not a name.
    std::uint16_t length = 0;
    if (stream->Tell() >= size || stream->ReadU16(&length) != sizeof(length)) break;
    if (stream->Tell() + static_cast<std::uint64_t>(length) > size) break;
    std::string text(length, '\0');
    if (length != 0 && stream->Read(text.data(), length) != length) break;
    // As the engine's string form: the value ends at its first zero byte.
    list.emplace_back(text.c_str());
  }
  stream->Close();
}
