/*
 * Inflates one zip entry piece by piece as it is read, keeping the latest output in a window. Read
 * brings the inflater to the wanted position, with Restart when that lies before the window and
 * DiscardTo when it lies past it; Fill then copies from the window or has InflateSome make more.
 * Seek and Skip move only position_, so the cost of a jump falls on the next Read. Open must come
 * before Read, and the Close that matches the first Open frees the buffers.
 */
#include "stream/ZipStream.h"

#include <cstring>

namespace kiv {

ZipStream::ZipStream(const String& archiveName, std::uint64_t dataOffset, std::uint32_t compressedSize,
                     std::uint32_t uncompressedSize)
    : archiveName_(archiveName),
      dataOffset_(dataOffset),
      compressedSize_(compressedSize),
      uncompressedSize_(uncompressedSize) {
  std::memset(&inflater_, 0, sizeof(inflater_));
}

ZipStream::~ZipStream() {
  EndInflater();
  if (inner_ && inner_->IsOpen()) inner_->Close();
}

bool ZipStream::Open() {
  if (openCount_++ > 0) return true;
  inner_ = std::make_unique<MMapStream>(archiveName_, dataOffset_, compressedSize_);
  input_.assign(kBufferSize, 0);
  window_.assign(kBufferSize, 0);
  windowStart_ = windowEnd_ = 0;
  finished_ = failed_ = false;
  return inner_->Open();
}

void ZipStream::Close() {
  if (openCount_ <= 0) return;
  if (--openCount_ != 0) return;
  if (inner_ && inner_->IsOpen()) inner_->Close();
  EndInflater();
  // Swapping with an empty vector frees the memory, which clear() would keep; pointers from Map
  // die with mapBuffer_ below.
  std::vector<std::uint8_t>().swap(input_);
  std::vector<std::uint8_t>().swap(window_);
  inner_.reset();
  windowStart_ = windowEnd_ = 0;
  position_ = 0;
  std::vector<std::uint8_t>().swap(mapBuffer_);
  hasMapBuffer_ = false;
  mapped_ = false;
}

bool ZipStream::StartInflater() {
  // Zeroed allocator fields select zlib's own allocator. The -15 asks for raw deflate data, as zip
  // entries carry no zlib header.
  std::memset(&inflater_, 0, sizeof(inflater_));
  inflaterActive_ = inflateInit2(&inflater_, -15) == Z_OK;
  return inflaterActive_;
}

void ZipStream::EndInflater() {
  if (inflaterActive_) inflateEnd(&inflater_);
  inflaterActive_ = false;
}

bool ZipStream::Restart() {
  EndInflater();
  finished_ = failed_ = false;
  if (!inner_ || !StartInflater()) return false;
  inner_->Seek(0);
  windowStart_ = windowEnd_ = 0;
  const std::uint32_t target = position_;
  position_ = 0;
  return DiscardTo(target);
}

bool ZipStream::DiscardTo(std::uint32_t target) {
  // The inflater can only go on from windowEnd_, so discarding counts from there. Pieces smaller
  // than kBufferSize make Fill use the window, which keeps the bytes around target: with full
  // windows, target 100000 ends inside 98304..131072.
  position_ = static_cast<std::uint32_t>(windowEnd_);
  std::uint8_t scratch[kDiscardPiece];
  while (position_ < target) {
    const std::uint32_t want = target - position_ < kDiscardPiece ? target - position_ : kDiscardPiece;
    if (Fill(scratch, want) != want) return false;
  }
  return true;
}

ZipStream::Step ZipStream::InflateSome(std::uint8_t* out, std::uint32_t room, std::uint32_t& produced) {
  produced = 0;
  // Both states have ended the inflater, so they are tested before the start below, which would
  // otherwise begin afresh in the middle of the data.
  if (failed_) return Step::kFailed;
  if (finished_) return Step::kEnded;
  if (!inflaterActive_ && !StartInflater()) return Step::kFailed;
  for (;;) {
    if (inflater_.avail_in == 0 && inner_->Tell() < inner_->GetSize()) {
      const std::uint32_t left = inner_->GetSize() - inner_->Tell();
      const std::uint32_t got = inner_->Read(input_.data(), left < kBufferSize ? left : kBufferSize);
      inflater_.next_in = input_.data();
      inflater_.avail_in = got;
    }
    inflater_.next_out = out;
    inflater_.avail_out = room;
    const int result = inflate(&inflater_, Z_NO_FLUSH);
    produced = room - inflater_.avail_out;
    // Z_BUF_ERROR is not fatal: it only reports no progress, and the loop goes round for more
    // input.
    if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
      EndInflater();
      failed_ = true;
      return Step::kFailed;
    }
    if (result == Z_STREAM_END) {
      EndInflater();
      finished_ = true;
      return produced ? Step::kProduced : Step::kEnded;
    }
    if (produced) return Step::kProduced;
    // No output: only more input can help, and a truncated entry has none left.
    if (inflater_.avail_in == 0 && inner_->Tell() >= inner_->GetSize()) {
      EndInflater();
      failed_ = true;
      return Step::kFailed;
    }
  }
}

std::uint32_t ZipStream::Fill(std::uint8_t* destination, std::uint32_t count) {
  std::uint32_t n = 0;
  while (n < count) {
    if (position_ < windowEnd_) {
      const std::uint64_t inWindow = windowEnd_ - position_;
      const std::uint32_t take = count - n < inWindow ? count - n : static_cast<std::uint32_t>(inWindow);
      std::memcpy(destination + n, window_.data() + (position_ - windowStart_), take);
      n += take;
      position_ += take;
      continue;
    }
    // The window is used up. A large remainder is inflated straight into the destination.
    std::uint32_t produced = 0;
    // Of 40000 wanted bytes, a first step may put 30000 straight into the destination; the other
    // 10000 are below kBufferSize and come through the window, whose surplus serves the next read.
    const bool direct = count - n >= kBufferSize;
    std::uint8_t* out = direct ? destination + n : window_.data();
    const Step step = InflateSome(out, direct ? count - n : kBufferSize, produced);
    if (step == Step::kFailed) return 0;
    if (step == Step::kEnded) break;  // the data ended before the declared size
    if (direct) {
      n += produced;
      position_ += produced;
      windowStart_ = windowEnd_ = position_;
    } else {
      windowStart_ = position_;
      windowEnd_ = static_cast<std::uint64_t>(position_) + produced;
    }
  }
  return n;
}

std::uint32_t ZipStream::Read(void* destination, std::uint32_t count) {
  if (openCount_ == 0 || !inner_ || position_ >= uncompressedSize_) return 0;
  const std::uint32_t left = uncompressedSize_ - position_;
  if (count > left) count = left;
  if (count == 0) return 0;
  // With a window of 32768..65536, position 40000 is copied from it, while 30000 means inflating
  // again from byte 0.
  if (position_ < windowStart_ && !Restart()) return 0;
  if (position_ > windowEnd_) {
    const std::uint32_t target = position_;
    if (!DiscardTo(target)) return 0;
  }
  return Fill(static_cast<std::uint8_t*>(destination), count);
}

// Returns a zero-filled copy, so bytes past the entry's end read as 0, and puts position_ back
// afterwards. The same position and length reuse the buffer; another range overwrites it and ends
// the use of the earlier pointer.
const std::uint8_t* ZipStream::Map(std::uint32_t count) {
  if (uncompressedSize_ == 0) return nullptr;
  if (hasMapBuffer_ && mapPosition_ == position_ && mapLength_ == count) {
    mapped_ = true;
    return mapBuffer_.data();
  }
  mapBuffer_.assign(count ? count : 1, 0);
  hasMapBuffer_ = true;
  mapped_ = true;
  const std::uint32_t at = position_;
  Read(mapBuffer_.data(), count);
  position_ = at;
  mapPosition_ = at;
  mapLength_ = count;
  return mapBuffer_.data();
}

}  // namespace kiv
