/*
 * Deciphers a stored file into a memory stream the first time its content, size or position is
 * asked for, and answers from that memory stream afterwards. Each such method calls ReadAll first,
 * which does the work once and sets loaded_. Open and Close act on both the wrapped stream and the
 * plain one.
 */
#include "stream/EncryptedStream.h"

#include <cstring>
#include <vector>

#include "stream/StreamUtil.h"
#include "stream/Xtea.h"

namespace kiv {

EncryptedStream::EncryptedStream(std::unique_ptr<IStream> wrapped, const EncryptedVariant& variant)
    : wrapped_(std::move(wrapped)), key_(variant.key) {}

bool EncryptedStream::Open() {
  const bool opened = wrapped_ && wrapped_->Open();
  plain_.Open();
  return opened;
}

void EncryptedStream::Close() {
  if (wrapped_) wrapped_->Close();
  plain_.Close();
}

void EncryptedStream::ReadAll() {
  if (!wrapped_) return;
  wrapped_->Seek(0);
  if (loaded_) return;
  const std::uint32_t size = wrapped_->GetSize();
  if (size == 0) return;
  std::uint16_t format = 0;
  if (wrapped_->ReadU16(&format) != 2) format = 0;
  const std::uint32_t position = wrapped_->Tell();
  const std::uint32_t rest = size > position ? size - position : 0;
  // Whole words, zero-filled: a short read leaves zeros, never stale bytes.
  std::vector<std::uint32_t> scratch((static_cast<std::size_t>(rest) + 3) / 4, 0);
  const std::uint32_t got = rest ? wrapped_->Read(scratch.data(), rest) : 0;
  auto* bytes = reinterpret_cast<const std::uint8_t*>(scratch.data());
  if (format == 1) {
    // Only whole words are deciphered: a rest of 30 bytes fills 8 words of scratch, of which 7 are
    // deciphered.
    XteaDecrypt(scratch.data(), rest / 4, key_);
    if (got < 8) return;
    std::uint32_t length = 0;
    std::uint32_t crc = 0;
    std::memcpy(&length, bytes, 4);
    std::memcpy(&crc, bytes + 4, 4);
    // The test for 8 bytes above keeps this subtraction from wrapping round. With 24 bytes read, a
    // length of up to 16 is accepted; the bytes beyond the length are ignored.
    if (length > got - 8) return;
    if (length > 0) {
      MemoryViewStream content(bytes + 8, length);
      if (stream::Crc32(content, length) != crc) return;
      // Nothing reaches plain_ before the checksum has matched, so a rejected body leaves it empty
      // and loaded_ false.
      plain_.Write(bytes + 8, length);
    } else if (crc != 0) {
      return;
    }
  } else if (format == 0) {
    plain_.Write(bytes, got);
  }
  // Writing moved the position to the end of the content; the first reader must start at 0.
  plain_.Seek(0);
  loaded_ = true;
}

std::uint32_t EncryptedStream::Read(void* destination, std::uint32_t count) {
  ReadAll();
  return plain_.Read(destination, count);
}
std::uint32_t EncryptedStream::ReadU8(std::uint8_t* value) {
  ReadAll();
  return plain_.ReadU8(value);
}
std::uint32_t EncryptedStream::ReadU16(std::uint16_t* value) {
  ReadAll();
  return plain_.ReadU16(value);
}
std::uint32_t EncryptedStream::ReadU32(std::uint32_t* value) {
  ReadAll();
  return plain_.ReadU32(value);
}
void EncryptedStream::Seek(std::uint32_t position) {
  ReadAll();
  plain_.Seek(position);
}
void EncryptedStream::Skip(std::int32_t delta) {
  ReadAll();
  plain_.Skip(delta);
}
std::uint32_t EncryptedStream::Tell() {
  ReadAll();
  return plain_.Tell();
}
const std::uint8_t* EncryptedStream::Map(std::uint32_t count) {
  ReadAll();
  return plain_.Map(count);
}
std::uint32_t EncryptedStream::GetSize() {
  ReadAll();
  return plain_.GetSize();
}

}  // namespace kiv
