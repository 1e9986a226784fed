/*
 * Reads a whole stream into memory and parses it in one step; the returned pointer is never null,
 * so callers look for content instead.
 */
#include "utils/XmlDocument.h"

#include <vector>

#include "stream/StreamManager.h"

std::shared_ptr<pugi::xml_document> LoadXmlDocument(const kiv::String& name) {
  auto document = std::make_shared<pugi::xml_document>();
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(name);
  if (!stream || !stream->Open()) return document;
  const std::uint32_t size = stream->GetSize();
  std::vector<char> bytes(size);
  stream->Seek(0);
  const std::uint32_t read = size > 0 ? stream->Read(bytes.data(), size) : 0;
  stream->Close();
  // A failed parse can leave the nodes built before the error, so reset drops them.
  if (read != size || !document->load_buffer(bytes.data(), bytes.size())) document->reset();
  return document;
}
