#pragma once
// Helpers of the native music tests: a player over a written container, reading coded PCM output
// back as (segment, frame), and the clock that random playlist groups seed themselves from.
#include <cstdint>
#include <string>
#include <vector>

#include "PellTestDecoders.h"
#include "pell_clock.h"
#include "pell_decoder_native.h"
#include "testkit/NativeContainerWriter.h"

namespace pell_test {

// Holds the engine clock at a fixed time, so random groups copied meanwhile draw the same order.
class FixedPellClock {
 public:
  explicit FixedPellClock(double seconds) : seconds_(seconds) { pell::PellSetClock(&Read, this); }
  ~FixedPellClock() { pell::PellSetClock(nullptr, nullptr); }
  FixedPellClock(const FixedPellClock&) = delete;
  FixedPellClock& operator=(const FixedPellClock&) = delete;

 private:
  static double Read(void* self) { return static_cast<FixedPellClock*>(self)->seconds_; }
  double seconds_;
};

// A player of native containers with the cursor's own operations at hand.
struct NativePlayer : DecoderPlayer {
  explicit NativePlayer(std::string bytes) { OpenMemory(pell::DecoderNativeFactory, std::move(bytes)); }
  pell::DecoderNativeCursor* Native() const { return kiv::Cast<pell::DecoderNativeCursor>(cursor); }
  pell::DecoderNative* Decoder() const { return static_cast<pell::DecoderNative*>(decoder.get()); }
  pell::NativeSubDecoder* Sub() const { return Native() ? Native()->GetSubDecoder() : nullptr; }
  // One Decode call of `frames` frames; fewer when the cursor gives fewer.
  std::vector<std::int16_t> Call(std::int32_t frames) {
    const std::int32_t channels = Channels();
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames * channels));
    const std::int32_t n = cursor->Decode(out.data(), frames * channels * 2);
    out.resize(static_cast<std::size_t>(n > 0 ? n / 2 : 0));
    return out;
  }
};

// Which coded segment (or sum of codes) sounds in a stereo frame, and the frame index channel.
inline int Code(const std::vector<std::int16_t>& stereo, std::size_t frame) { return stereo.at(2 * frame); }
inline int FrameOf(const std::vector<std::int16_t>& stereo, std::size_t frame) { return stereo.at(2 * frame + 1); }
inline int SegmentCode(int segment) { return testkit::NativeCodedSample(segment, 0, 0); }

// The expected stereo output of coded segment `segment` from frame `first` to frame `last`.
inline std::vector<std::int16_t> CodedRun(int segment, std::int32_t first, std::int32_t last) {
  std::vector<std::int16_t> out;
  for (std::int32_t f = first; f <= last; ++f) {
    out.push_back(testkit::NativeCodedSample(segment, f, 0));
    out.push_back(testkit::NativeCodedSample(segment, f, 1));
  }
  return out;
}

inline std::vector<std::int16_t> Concat(std::initializer_list<std::vector<std::int16_t>> parts) {
  std::vector<std::int16_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace pell_test
