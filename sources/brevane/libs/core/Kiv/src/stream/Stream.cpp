#include "stream/Stream.h"

#include <cstring>
#include <vector>

namespace kiv {
namespace {

void WriteBytes(IWritableStream& stream, const char* text, std::size_t length) {
  const auto count = static_cast<std::uint16_t>(length & 0xFFFF);
  stream.Write(&count, 2);
  if (count) stream.Write(text, count);
}

// Reads the counted form into a terminated block (on the stack up to 2046 bytes) and hands the
// terminated text to make. Bytes the stream does not deliver are left out.
template <class Make>
auto ReadCounted(IStream& stream, Make make) {
  std::uint16_t count = 0;
  if (stream.ReadU16(&count) != 2 || count == 0) return make(nullptr);
  char small[2048];
  std::vector<char> large;
  char* block = small;
  if (count + 1u > sizeof(small) - 1) {
    large.resize(count + 1u);
    block = large.data();
  }
  const std::uint32_t got = stream.Read(block, count);
  block[got] = 0;
  return make(block);
}

}  // namespace

void WriteString(IWritableStream& stream, const String& text) { WriteBytes(stream, text.CStr(), text.Length()); }

void WriteCStr(IWritableStream& stream, const char* text) {
  WriteBytes(stream, text ? text : "", text ? std::strlen(text) : 0);
}

void WriteStdString(IWritableStream& stream, const std::string& text) { WriteBytes(stream, text.data(), text.size()); }

String ReadString(IStream& stream) {
  return ReadCounted(stream, [](const char* text) { return text ? String(text) : String(); });
}

std::string ReadStdString(IStream& stream) {
  return ReadCounted(stream, [](const char* text) { return text ? std::string(text) : std::string(); });
}

}  // namespace kiv
