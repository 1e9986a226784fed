#pragma once
// A read-only stream over one deflated zip entry that inflates on demand: sequential reads inflate
// each byte once, a backward request restarts from the entry's start, a forward jump inflates and
// discards. Reads never go past the entry's size, and a damaged or truncated entry makes reads
// answer 0 instead of looping.
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "stream/MMapStream.h"

namespace kiv {

class ZipStream : public IStream {
  DECLARE_TYPE_IDENTITY(ZipStream, "ZipStream", IStream)
 public:
  static constexpr std::uint32_t kBufferSize = 32768;
  static constexpr std::uint32_t kDiscardPiece = 4096;

  ZipStream(const String& archiveName, std::uint64_t dataOffset, std::uint32_t compressedSize,
            std::uint32_t uncompressedSize);
  ~ZipStream() override;

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return openCount_ != 0; }
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  std::uint32_t ReadU8(std::uint8_t* value) override { return Read(value, 1); }
  std::uint32_t ReadU16(std::uint16_t* value) override { return Read(value, 2); }
  std::uint32_t ReadU32(std::uint32_t* value) override { return Read(value, 4); }
  void Seek(std::uint32_t position) override { position_ = position; }
  // Clamped to 0 .. size like every other stream (a negative delta never wraps around).
  void Skip(std::int32_t delta) override {
    if (delta != 0) position_ = ClampedSkip(position_, delta, uncompressedSize_);
  }
  std::uint32_t Tell() override { return position_; }
  const std::uint8_t* Map(std::uint32_t count) override;
  void Unmap() override { mapped_ = false; }
  bool IsMapped() const override { return mapped_; }
  std::uint32_t GetSize() override { return uncompressedSize_; }
  bool IsModified() override { return openCount_ != 0 && inner_ ? inner_->IsModified() : false; }
  bool IsValid() override { return true; }

 private:
  enum class Step { kProduced, kEnded, kFailed };
  bool StartInflater();
  void EndInflater();
  bool Restart();
  bool DiscardTo(std::uint32_t target);
  // Inflates the next bytes into out (at most room); the produced count comes back in produced.
  Step InflateSome(std::uint8_t* out, std::uint32_t room, std::uint32_t& produced);
  // Copies count bytes from the position (which lies inside or at the end of the window).
  std::uint32_t Fill(std::uint8_t* destination, std::uint32_t count);

  std::unique_ptr<MMapStream> inner_;
  std::int32_t openCount_ = 0;
  String archiveName_;
  std::uint64_t dataOffset_;
  std::uint32_t compressedSize_;
  std::uint32_t uncompressedSize_;
  std::uint32_t position_ = 0;
  bool mapped_ = false;
  std::uint32_t mapPosition_ = 0;
  std::uint32_t mapLength_ = 0;
  std::vector<std::uint8_t> mapBuffer_;
  bool hasMapBuffer_ = false;
  std::vector<std::uint8_t> input_;
  std::vector<std::uint8_t> window_;
  z_stream inflater_;
  std::uint64_t windowStart_ = 0;
  std::uint64_t windowEnd_ = 0;
  bool inflaterActive_ = false;
  bool finished_ = false;  // the inflater reached the end of the entry's data
  bool failed_ = false;    // a damaged or truncated entry: new bytes fail until a restart
};

}  // namespace kiv
