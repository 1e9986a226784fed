#pragma once
// Saved data written as several copies, each guarded by a CRC-32, into one file; reading takes the
// first intact copy, and a file without one is read as plain data (so files written without the
// wrapper stay readable).
//
// File layout for n copies of s bytes: two copy headers; n - 1 times a data block and two copy
// headers; five copy headers; the last data block. A copy header is the header marker (entries 112
// to 155 of the CRC-32 table), the data's CRC-32 and s; a data block is the data marker (entries 212
// to 247) followed by the data. The file is (2n + 5) * 184 + n * (144 + s) bytes long.
#include <cstdint>
#include <memory>

#include "stream/MemoryStream.h"
#include "stream/SubStream.h"

namespace kiv {

class RedundantStream : public IWritableStream {
  DECLARE_TYPE_IDENTITY(RedundantStream, "RedundantStream", IWritableStream)
 public:
  static constexpr std::uint32_t kMinCopies = 2;
  static constexpr std::uint32_t kMaxCopies = 100;
  static constexpr std::uint32_t kHeaderMarkerWords = 44;
  static constexpr std::uint32_t kDataMarkerWords = 36;
  static constexpr std::uint32_t kHeaderSize = kHeaderMarkerWords * 4 + 8;
  static constexpr std::uint32_t kDataMarkerSize = kDataMarkerWords * 4;
  // Headers announcing this much data or more are not trusted when the file could hold it.
  static constexpr std::uint32_t kLargeCopy = 32000000;

  // Writing mode: the copies go to the borrowed stream at the last Close.
  RedundantStream(IWritableStream* writing, std::uint32_t copies);
  // Reading mode: the borrowed stream is searched for an intact copy.
  explicit RedundantStream(IStream* reading);
  ~RedundantStream() override = default;

  static const std::uint32_t* HeaderMarker();
  static const std::uint32_t* DataMarker();
  // Compares the next words of the stream with the marker; on a mismatch the position is restored.
  static bool MatchSignature(IStream& stream, const std::uint32_t* marker, std::uint32_t wordCount);

  bool Open() override;
  void Close() override;
  bool IsOpen() const override;
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  std::uint32_t ReadU8(std::uint8_t* value) override { return Read(value, 1); }
  std::uint32_t ReadU16(std::uint16_t* value) override { return Read(value, 2); }
  std::uint32_t ReadU32(std::uint32_t* value) override { return Read(value, 4); }
  void Seek(std::uint32_t position) override;
  void Skip(std::int32_t delta) override;
  std::uint32_t Tell() override;
  const std::uint8_t* Map(std::uint32_t count) override;
  void Unmap() override;
  bool IsMapped() const override;
  std::uint32_t GetSize() override;
  bool IsModified() override;
  bool IsValid() override;
  std::uint32_t Write(const void* source, std::uint32_t count) override;

  void SetRequireCopy(bool on) { requireCopy_ = on; }
  std::uint32_t Copies() const { return copies_; }

 private:
  IWritableStream* Active() const;
  bool SelectCopy();
  void WriteCopies();

  IStream* reading_ = nullptr;
  IWritableStream* writing_ = nullptr;
  std::unique_ptr<SubStream> copy_;
  std::unique_ptr<MemoryStream> buffer_;
  std::uint32_t copies_ = 0;
  bool requireCopy_ = false;
};

}  // namespace kiv
