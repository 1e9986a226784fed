#pragma once
// The stream handed out for an enciphered variant of a file: wraps (and owns) the stream of the
// stored file, deciphers and checks its content on first use and then serves the plain bytes.
//
// Stored file: a 16-bit format word (0 plain body, 1 XTEA-enciphered body, other: no content) and
// the body. A deciphered body holds the content length L, the CRC-32 of the content and the content.
// A body that fails its length or checksum test reads as an empty content.
#include <memory>

#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"

namespace kiv {

class EncryptedStream : public IStream {
  DECLARE_TYPE_IDENTITY(EncryptedStream, "EncryptedStream", IStream)
 public:
  EncryptedStream(std::unique_ptr<IStream> wrapped, const EncryptedVariant& variant);
  ~EncryptedStream() override = default;

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return plain_.IsOpen(); }
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  std::uint32_t ReadU8(std::uint8_t* value) override;
  std::uint32_t ReadU16(std::uint16_t* value) override;
  std::uint32_t ReadU32(std::uint32_t* value) override;
  void Seek(std::uint32_t position) override;
  void Skip(std::int32_t delta) override;
  std::uint32_t Tell() override;
  const std::uint8_t* Map(std::uint32_t count) override;
  void Unmap() override { plain_.Unmap(); }
  bool IsMapped() const override { return plain_.IsMapped(); }
  std::uint32_t GetSize() override;
  bool IsModified() override { return wrapped_ ? wrapped_->IsModified() : false; }
  bool IsValid() override { return true; }

  IStream* Wrapped() const { return wrapped_.get(); }

 private:
  // Loads the plain content on first use; a rejected body is read again by the next access.
  void ReadAll();

  std::unique_ptr<IStream> wrapped_;
  MemoryStream plain_;
  bool loaded_ = false;
  String key_;
};

}  // namespace kiv
