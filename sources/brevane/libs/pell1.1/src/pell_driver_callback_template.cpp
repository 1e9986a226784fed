/*
 * Mixes queued 16-bit PCM buffers, resampled and panned, into interleaved 16-bit stereo blocks.
 * The driver half holds the listener and Doppler settings; for each block it copies them to the
 * shared g_mix, clears a 32-bit accumulator, lets the bus manager mix into it and clamps the sums
 * to 16 bits. The source half keeps a ring of caller-owned buffers: UploadBuffer fills at
 * writeIndex_, Mix consumes at readIndex_. Gains, pitch, steps and periods are integers in Q14.
 * Rate and output period must be set before sources are made, and the driver mutex guards the
 * shared buffers while each source's own mutex guards its queue.
 */
#include "pell_driver_callback_template.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pell {
namespace {

constexpr char kFile[] = "pell_driver_callback_template";
constexpr std::int32_t kMixRate = 44100;
// The usual I/O buffer: 1024 frames at 44 100 Hz.
constexpr float kDefaultOutputSeconds = 1024.0f / 44100.0f;
// This is 1.0 in Q14, so 0.5 is 8192 and a product of two such values is brought back with >> 14.
// Periods use it too, as seconds times 16384.
constexpr std::int32_t kUnit = 16384;
constexpr double kPi = 3.14159265358979323846;

// Larger resampling steps would let one block's positions outgrow 32-bit sizes.
constexpr std::int32_t kMaxStep = 1 << 24;

// FillBufferUnlocked overwrites this at the start of a block, so a change made through
// SetParameter is first heard in the next block. The listener array holds four triples, at offsets
// 0, 3, 6 and 9.
struct PublishedMixState {
  float listener[12] = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 1, 0};  // position, velocity, look-at, up
  std::int32_t distanceModel = kDistanceInverseClamped;
  float dopplerFactor = 1.0f;
  float reducedSpeedOfSound = 343.3f;  // speed of sound / Doppler factor when that is above 0
};

// The mixing state all sources share. The rate and the period are set before sources exist and
// read when they initialise; everything else is touched only with the driver mutex held.
struct MixState {
  std::atomic<std::int32_t> mixRate{kMixRate};
  // Seconds in Q14: 1024 / 44100 x 16384 is about 380.4, stored as 380.
  std::atomic<std::int32_t> outputPeriod{static_cast<std::int32_t>(kDefaultOutputSeconds * kUnit)};
  PublishedMixState published;
  std::uint8_t* work = nullptr;
  std::int32_t workCapacity = 0;  // bytes
  std::int32_t* accumulator = nullptr;
  std::int32_t accumulatorFrames = 0;
};

MixState g_mix;

// The capacities go to 0 with the pointers, so the next block allocates afresh instead of writing
// through null. Callers hold the driver mutex.
void FreeMixingBuffers() {
  PellFree(g_mix.work);
  g_mix.work = nullptr;
  g_mix.workCapacity = 0;
  PellFree(g_mix.accumulator);
  g_mix.accumulator = nullptr;
  g_mix.accumulatorFrames = 0;
}

// Default values of the kinds 7 to 24, with their description keys.
struct EnhancedParameter {
  const char* key;
  float value;
};
// The order is the contract: entry i belongs to kind kParamFirstEnhanced + i, and
// SetDefaultParameters, SetParameter and Describe all rely on that index. Reordering a pair would
// show a value under another key.
constexpr EnhancedParameter kEnhanced[kParamLast - kParamFirstEnhanced + 1] = {
    {"stereo_panning_power", 0.96f},   {"stereo_max_delay_front", 0.355f},
    {"stereo_max_delay_back", 0.555f}, {"notch_depth", 40.0f},
    {"notch_depth_side", -0.5f},       {"notch_depth_back", -0.1f},
    {"notch_depth_distance", 0.0f},    {"notch_width", 0.025f},
    {"notch_width_side", 5.0f},        {"notch_width_back", 1.0f},
    {"notch_width_distance", 0.0f},    {"distance_width_minimum", 3.0f},
    {"distance_width_maximum", 12.0f}, {"distance_width_curve", 6.0f},
    {"distance_width_side", 0.0f},     {"distance_width_back", 0.2f},
    {"distance_frequency", 1500.0f},   {"rolloff_factor", 1.0f},
};

const char* DistanceModelName(std::int32_t model) {
  switch (model) {
    case kDistanceNone:
      return "None";
    case kDistanceInverseClamped:
      return "Inverse Distance Clamped";
    case kDistanceLinearClamped:
      return "Linear Distance Clamped";
    case kDistanceExponentialClamped:
      return "Exponential Distance Clamped";
    default:
      return "Unknown";
  }
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float* a) { return std::sqrt(Dot(a, a)); }

// A gain factor in Q14, held in [0, 1] (NaN gives 0), so the per-sample products stay in 32 bits.
std::int32_t ToQ14Gain(float g) {
  // The negated test also catches NaN, which a plain g <= 0 would let through to the integer cast
  // below, where its result is undefined.
  if (!(g > 0.0f)) return 0;
  if (g >= 1.0f) return kUnit;
  return static_cast<std::int32_t>(g * static_cast<float>(kUnit));
}

// One signed 16-bit sample; queued PCM may lie at any address.
inline std::int32_t Load16(const std::uint8_t* p) {
  std::int16_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// JSON has no NaN or infinity, so such components are written as 0. Nine significant digits are
// enough to restore a float exactly, and three numbers of at most 15 characters fit the buffer
// easily.
void WriteTriple(JsonDebugWriter* writer, const char* key, const float* v) {
  char text[96];
  const auto finite = [](float f) { return std::isfinite(f) ? static_cast<double>(f) : 0.0; };
  std::snprintf(text, sizeof(text), "[%.9g,%.9g,%.9g]", finite(v[0]), finite(v[1]), finite(v[2]));
  writer->KeyRaw(key, text);
}

}  // namespace

// ---- Gains of one block ----

// The gains of the frames of one block: a ramp from the gains reached in the last block towards
// the targets over the first frames, and a fade to silence over the last frames when the data
// ends inside the block. Between them (or without either) the frames play at the targets.
struct DriverBlockGains {
  // The running gains in Q14. They start where the last block ended, Step moves them, and the
  // mixing methods store them back as the start of the next block.
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t rampFrames = 0;
  // The difference divided by the ramp length, rounded towards 0, so a ramp may stop a little
  // short of its target. The next block then starts from there and closes the rest.
  std::int32_t rampStep[2] = {0, 0};
  // A channel whose step rounds to 0 moves one unit a frame for this many frames instead.
  std::int32_t unitFrames[2] = {0, 0};
  std::int32_t unitSign[2] = {0, 0};
  // The largest integer means that there is no fade, so the comparison in Step stays false.
  std::int32_t fadeStart = std::numeric_limits<std::int32_t>::max();
  std::int32_t fadeFrames = 0;
  std::int32_t fadeStep[2] = {0, 0};
  bool constant = true;  // every frame at the targets
  bool silent = false;   // constant at zero: frames are consumed without adding anything

  // Moves the gains on to those of frame i of the block.
  inline void Step(std::int32_t i) {
    // The gains accumulate, so ramp and fade frames must be stepped once each and in order. Frame
    // fadeStart in particular must not be skipped, since the fade steps are worked out there from
    // the gains reached by then. Frames between ramp and fade change nothing and may be left out.
    if (i >= fadeStart) {
      if (i == fadeStart) {
        // A gain of 16384 over 132 frames gives a step of -124 and ends at 16. Rounding towards 0
        // keeps the gain from passing below 0. fadeFrames is not 0 here: with no frames to fade,
        // fadeStart lies at or beyond the end of the data.
        fadeStep[0] = -std::abs(left / fadeFrames);
        fadeStep[1] = -std::abs(right / fadeFrames);
      }
      left += fadeStep[0];
      right += fadeStep[1];
    } else if (i < rampFrames) {
      // For a difference of 5 over 132 frames the step would round to 0, so the gain moves one
      // unit in each of the first 5 frames and then holds.
      left += unitFrames[0] ? (i < unitFrames[0] ? unitSign[0] : 0) : rampStep[0];
      right += unitFrames[1] ? (i < unitFrames[1] ? unitSign[1] : 0) : rampStep[1];
    }
  }
};

namespace {

// Adds n frames, from frame `first` of the block on, to the accumulator. `sample(j, &l, &r)`
// gives frame j of the run (the same sample twice for mono).
template <class Sample>
inline void AddFrames(std::int32_t* acc, std::int32_t n, std::int32_t first, DriverBlockGains& g, Sample sample) {
  // g is taken by reference because the gains reached must survive the call. The index j counts
  // within this run, for both the samples and acc, while first + j is the block frame that Step
  // expects.
  if (g.silent) return;
  std::int32_t l;
  std::int32_t r;
  if (g.constant) {
    const std::int32_t gl = g.left;
    const std::int32_t gr = g.right;
    for (std::int32_t j = 0; j < n; ++j) {
      sample(j, &l, &r);
      // With a gain of at most 16384 and a sample of at most 32768 in magnitude the product stays
      // within 2^29, so 32 bits suffice.
      acc[2 * j] += (gl * l) >> 14;
      acc[2 * j + 1] += (gr * r) >> 14;
    }
    return;
  }
  for (std::int32_t j = 0; j < n; ++j) {
    g.Step(first + j);
    sample(j, &l, &r);
    acc[2 * j] += (g.left * l) >> 14;
    acc[2 * j + 1] += (g.right * r) >> 14;
  }
}

// Frame j of a run resampled from `x` (16-bit frames of one or two channels at any address): the
// frame at Q14 position p = f0 + j x step, interpolated linearly with the one after it.
template <int Channels>
struct ResampledFrame {
  const std::uint8_t* x;
  std::int64_t f0;
  std::int32_t step;
  inline void operator()(std::int32_t j, std::int32_t* l, std::int32_t* r) const {
    // The position needs 64 bits: 1024 frames at the largest step of 2^24 reach 2^34. With f0 = 0
    // and a step of 24576 (1.5 frames), frame 3 lies at 73728, which is whole frame 4 and fraction
    // 8192.
    const std::int64_t p = f0 + static_cast<std::int64_t>(j) * step;
    const std::uint8_t* at = x + (p >> 14) * 2 * Channels;
    const std::int32_t fraction = static_cast<std::int32_t>(p & 16383);
    // Frame k and the one after it are both read, so the input must hold one frame beyond the last
    // position. Halfway between samples 100 and 200 the result is 150. The product is at most
    // 16383 x 65535, just under 2^30, and fits 32 bits.
    const std::int32_t a = Load16(at);
    *l = a + ((fraction * (Load16(at + 2 * Channels) - a)) >> 14);
    if (Channels == 1) {
      *r = *l;
    } else {
      const std::int32_t b = Load16(at + 2);
      *r = b + ((fraction * (Load16(at + 6) - b)) >> 14);
    }
  }
};

// n resampled frames at constant gains: the same sums as AddFrames with a ResampledFrame, four
// frames at a time. The interpolation a + ((f x (b - a)) >> 14) equals (a x (16384 - f) + b x f)
// >> 14, one multiply-add of 16-bit pairs, and the samples, their interpolations and the gains all
// fit 16 bits, so the products are exact.
template <int Channels>
void AddResampledConstant(std::int32_t* acc, std::int32_t n, const ResampledFrame<Channels>& frame, std::int32_t gl,
                          std::int32_t gr) {
  // Shared by both loops: the vector loop stops at the last full group of four, and the plain loop
  // takes the frames left over, or all of them when the vector part does not run.
  std::int32_t j = 0;
#if defined(__SSE2__)
  // The vector code multiplies signed 16-bit lanes, so the gains must fit one. Gains outside the
  // Q14 range go through the plain loop instead.
  if (gl >= 0 && gl <= kUnit && gr >= 0 && gr <= kUnit) {
    // The left gain sits in the low half of each lane and the right gain in the high half,
    // matching the l r l r order of the samples.
    const __m128i gains = _mm_set1_epi32(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(gr) << 16 | static_cast<std::uint32_t>(gl)));
    const __m128i fractionMask = _mm_set1_epi32(16383);
    const __m128i unit = _mm_set1_epi32(kUnit);
    // The low 32 bits of the four positions: enough for their fractions.
    const auto low = [&frame](std::int32_t k) {
      return static_cast<std::int32_t>(
          static_cast<std::uint32_t>(frame.f0 + static_cast<std::int64_t>(k) * frame.step));
    };
    __m128i positions = _mm_setr_epi32(low(0), low(1), low(2), low(3));
    // The lanes may wrap at 2^32 in a long run. Their low 14 bits stay right, because 2^32 is a
    // multiple of 2^14, and only those bits are used. The whole frame numbers come from the 64-bit
    // p.
    const __m128i advance = _mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(frame.step) * 4u));
    std::int64_t p = frame.f0;
    for (; j + 4 <= n; j += 4) {
      const __m128i fractions = _mm_and_si128(positions, fractionMask);
      // Per frame the 16-bit pair (16384 - f, f).
      const __m128i weights = _mm_or_si128(_mm_slli_epi32(fractions, 16), _mm_sub_epi32(unit, fractions));
      positions = _mm_add_epi32(positions, advance);
      const std::uint8_t* at0 = frame.x + (p >> 14) * 2 * Channels;
      p += frame.step;
      const std::uint8_t* at1 = frame.x + (p >> 14) * 2 * Channels;
      p += frame.step;
      const std::uint8_t* at2 = frame.x + (p >> 14) * 2 * Channels;
      p += frame.step;
      const std::uint8_t* at3 = frame.x + (p >> 14) * 2 * Channels;
      p += frame.step;
      __m128i both;
      if (Channels == 1) {
        // Per frame the pair (x[k], x[k + 1]), built in registers: a vector read over four separate
        // stores would wait for them.
        const auto pair = [](const std::uint8_t* at) {
          // Four bytes are the mono frames k and k + 1, exactly what the plain path reads, so the
          // vector path needs no more input beyond the end of the run.
          std::int32_t v;
          std::memcpy(&v, at, 4);
          return _mm_cvtsi32_si128(v);
        };
        const __m128i pairs =
            _mm_unpacklo_epi64(_mm_unpacklo_epi32(pair(at0), pair(at1)), _mm_unpacklo_epi32(pair(at2), pair(at3)));
        // Each lane becomes x[k] x (16384 - f) + x[k + 1] x f. The two weights add up to 16384, so
        // the result lies between the two samples and the pack to 16 bits below never saturates.
        const __m128i v = _mm_srai_epi32(_mm_madd_epi16(pairs, weights), 14);
        const __m128i v16 = _mm_packs_epi32(v, v);
        both = _mm_unpacklo_epi16(v16, v16);  // l0 r0 l1 r1 l2 r2 l3 r3
      } else {
        // Per frame (left k, right k, left k + 1, right k + 1) reordered to the pairs
        // (left k, left k + 1), (right k, right k + 1).
        const auto two = [](const std::uint8_t* a, const std::uint8_t* b) {
          // Eight bytes are two stereo frames, again just frames k and k + 1.
          const __m128i q = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
          return _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
        };
        // The weights of each frame are doubled, once for its left pair and once for its right
        // pair.
        const __m128i v01 = _mm_srai_epi32(_mm_madd_epi16(two(at0, at1), _mm_unpacklo_epi32(weights, weights)), 14);
        const __m128i v23 = _mm_srai_epi32(_mm_madd_epi16(two(at2, at3), _mm_unpackhi_epi32(weights, weights)), 14);
        both = _mm_packs_epi32(v01, v23);  // l0 r0 l1 r1 l2 r2 l3 r3
      }
      // The low and high halves of the signed 32-bit products come from separate instructions, and
      // the unpacking below joins them again. Shifting before the join would lose bits.
      const __m128i lowProducts = _mm_mullo_epi16(both, gains);
      const __m128i highProducts = _mm_mulhi_epi16(both, gains);
      const __m128i lo = _mm_unpacklo_epi16(lowProducts, highProducts);
      const __m128i hi = _mm_unpackhi_epi16(lowProducts, highProducts);
      // Four stereo frames are eight 32-bit sums, hence two vectors. Unaligned access is used
      // because a run may start at any frame of the accumulator.
      auto* out = reinterpret_cast<__m128i*>(acc + 2 * j);
      _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), _mm_srai_epi32(lo, 14)));
      _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_srai_epi32(hi, 14)));
    }
  }
#endif
  std::int32_t l;
  std::int32_t r;
  for (; j < n; ++j) {
    frame(j, &l, &r);
    acc[2 * j] += (gl * l) >> 14;
    acc[2 * j + 1] += (gr * r) >> 14;
  }
}

// A resampled block: the ramp and the fade frame by frame, the frames between them at constant
// gains.
template <int Channels>
void AddResampled(std::int32_t* acc, std::int32_t count, DriverBlockGains& g, const ResampledFrame<Channels>& frame) {
  // With 1024 frames asked, 500 available and ramp and fade of 132 frames each, frames 0 to 131
  // ramp, 132 to 367 use the fast constant path and 368 to 499 fade.
  if (g.silent) return;
  if (g.constant) {
    AddResampledConstant(acc, count, frame, g.left, g.right);
    return;
  }
  // The ramp can be longer than the data, for instance when count is 0, so it is cut to the frames
  // that exist.
  const std::int32_t rampEnd = std::min(g.rampFrames, count);
  // Without a fade this becomes count, which leaves the last run empty. The outer max keeps the
  // middle run from getting a negative length.
  const std::int32_t fadeStart = std::max(rampEnd, std::min(g.fadeStart, count));
  AddFrames(acc, rampEnd, 0, g, frame);
  // The start position moves on by rampEnd steps, since the constant path counts its frames from
  // 0. It uses the gains that the ramp has just left in g, so the ramp has to run first.
  const ResampledFrame<Channels> middle{frame.x, frame.f0 + static_cast<std::int64_t>(rampEnd) * frame.step,
                                        frame.step};
  AddResampledConstant(acc + 2 * rampEnd, fadeStart - rampEnd, middle, g.left, g.right);
  const ResampledFrame<Channels> fade{frame.x, frame.f0 + static_cast<std::int64_t>(fadeStart) * frame.step,
                                      frame.step};
  // Here the block index fadeStart is passed as well, as Step compares against it to begin the
  // fade.
  AddFrames(acc + 2 * fadeStart, count - fadeStart, fadeStart, g, fade);
}

}  // namespace

// ---- DriverCallbackSource ----

DriverCallbackSource::DriverCallbackSource(std::int32_t id) : id_(id), maxDistance_(FLT_MAX) {
  // The ramp and fade length is 3 ms, which at 44100 Hz is 132 frames. The rate is read once here,
  // so it must be set before the source is created.
  rampLength_ = static_cast<std::int32_t>(static_cast<float>(g_mix.mixRate.load(std::memory_order_relaxed)) * 0.003f);
  // Without memory the ring stays empty and the source can only fail its Init.
  queue_.PushBack(Entry{});
}

DriverCallbackSource::~DriverCallbackSource() = default;

// Derives the frame size, the rate ratio and the pitch limits from the format, then grows the ring
// to the requested number of buffers. The limits use the output period as it is now; a later
// change of the period does not reach them.
void DriverCallbackSource::Init(const TrackParams& format, const VoiceSettings& settings) {
  ScopedLock lock(mutex_);
  format_ = format;
  // For 16-bit stereo this is 16 / 8 x 2 = 4 bytes.
  bytesPerFrame_ = format.bitsPerSample / 8 * format.channels;
  if (bytesPerFrame_ <= 0 || format.sampleRate < 0) {
    // A format without whole bytes per frame cannot be played (nothing may divide by it).
    bytesPerFrame_ = 1;
    state_ = kSourceFailed;
    return;
  }
  const std::int32_t mixRate = g_mix.mixRate.load(std::memory_order_relaxed);
  rateRatio_ = static_cast<float>(format.sampleRate) / static_cast<float>(mixRate);
  // A sample rate of 0 gives a ratio of 0, which the pitch limit would divide by. The limits then
  // keep their initial values.
  if (rateRatio_ != 0.0f) {
    const float period = static_cast<float>(g_mix.outputPeriod.load(std::memory_order_relaxed));
    // With the usual period of 380 this is about 0.0237 s. A source at the mix rate then gets a
    // maximum step of about 10.57 and a maximum user pitch of about 3.64. The divisor 2.9 is the
    // upper limit of DopplerRatio, so the highest user pitch with the highest Doppler shift still
    // meets the maximum step.
    const float t = 1.02f * period / static_cast<float>(kUnit);
    maxStep_ = 0.25f / t * rateRatio_;
    maxUserPitch_ = maxStep_ / rateRatio_ / 2.9f;
  }
  const std::int32_t count = std::max(1, settings.bufferCount);
  // Source 0 is not grown and keeps the ring it was constructed with.
  if (id_ != 0) {
    const std::int32_t capacity = queue_.Empty() ? 0 : queue_[0].capacity;
    while (static_cast<std::int32_t>(queue_.Size()) < count) {
      Entry entry;
      entry.capacity = capacity;
      // When memory runs out the source goes on with the entries it has, and bufferCount_ below
      // records the number actually reached.
      if (!queue_.PushBack(entry)) break;
    }
    bufferCount_ = static_cast<std::int32_t>(queue_.Size());
  }
  if (bufferCount_ <= 0) state_ = kSourceFailed;
}

// Entries only point at the caller's memory, so freeing one is just marking it. Both indices go
// back to 0 together, as an empty ring needs them equal. Callers hold the source mutex.
void DriverCallbackSource::FreeAllEntries() {
  for (Entry& entry : queue_) {
    entry.free = true;
    entry.consumed = 0;
    entry.fraction = 0;
  }
  readIndex_ = 0;
  writeIndex_ = 0;
}

// The counter is unsigned so that it may wrap on long playback without undefined behaviour.
void DriverCallbackSource::AddBytes(std::int64_t frames) {
  byteCounter_ += static_cast<std::uint32_t>(frames * bytesPerFrame_);
}

void DriverCallbackSource::Play() {
  ScopedLock lock(mutex_);
  if (state_ != kSourceFailed) state_ = kSourcePlaying;
}

// Drops everything queued. With the gains at 0, a source that has already played ramps up from
// silence when it plays again, instead of starting with a click.
void DriverCallbackSource::Stop() {
  ScopedLock lock(mutex_);
  if (state_ == kSourceFailed) return;
  state_ = kSourceStopped;
  FreeAllEntries();
  byteCounter_ = 0;
  currentLeft_ = 0;
  currentRight_ = 0;
}

// The queue and the byte counter stay, so Play goes on at the same frame. Only the gains are
// reset, which makes the sound ramp in again.
void DriverCallbackSource::Pause() {
  ScopedLock lock(mutex_);
  if (state_ != kSourcePlaying) return;
  state_ = kSourcePaused;
  currentLeft_ = 0;
  currentRight_ = 0;
}

// Empties the queue like Stop, but leads to the initial state and leaves the gains as they are.
void DriverCallbackSource::Rewind() {
  ScopedLock lock(mutex_);
  // A failed source stays failed.
  if (queue_.Empty() || state_ == kSourceFailed) return;
  state_ = kSourceInitial;
  FreeAllEntries();
  byteCounter_ = 0;
}

std::int32_t DriverCallbackSource::GetState() {
  ScopedLock lock(mutex_);
  // A playing source that ran dry reports stopped, and plays on when a buffer comes.
  if (state_ == kSourcePlaying && (queue_.Empty() || queue_[readIndex_].free)) return kSourceStopped;
  return state_;
}

std::int32_t DriverCallbackSource::GetBytePosition() {
  ScopedLock lock(mutex_);
  return static_cast<std::int32_t>(byteCounter_);
}

void DriverCallbackSource::SetBytePosition(std::int32_t bytes) {
  ScopedLock lock(mutex_);
  // Only the counter changes. Queued buffers and the read position stay, so data for the new place
  // has to be uploaded by the caller.
  byteCounter_ = static_cast<std::uint32_t>(bytes);
  // Playing from elsewhere than the start: the next block starts from silence.
  if (bytes > 0) fadeFromSilence_ = true;
}

bool DriverCallbackSource::CanUpload() {
  ScopedLock lock(mutex_);
  if (state_ == kSourceFailed || queue_.Empty()) return false;
  return queue_[writeIndex_].free;
}

// A full ring ignores the call without any report, so callers ask CanUpload first. It is full when
// the entry at writeIndex_ is still in use, which is then the oldest one.
void DriverCallbackSource::UploadBuffer(const void* data, std::int32_t bytes) {
  ScopedLock lock(mutex_);
  if (state_ == kSourceFailed || bytes <= 0 || !data || queue_.Empty()) return;
  Entry& entry = queue_[writeIndex_];
  if (!entry.free) return;
  // The pointer is stored and nothing is copied. The memory must stay valid and unchanged until
  // mixing, Stop, Rewind or DiscardQueued has freed the entry.
  entry.data = static_cast<const std::uint8_t*>(data);
  entry.size = bytes;
  entry.capacity = bytes;
  entry.fraction = 0;
  entry.consumed = 0;
  entry.free = false;
  writeIndex_ = Next(writeIndex_);
}

// Values above 1 are held at 1; negative values and NaN give 0. The mixing ramps to the new gain
// in the next block.
void DriverCallbackSource::SetGain(float gain) {
  ScopedLock lock(mutex_);
  if (gain > 1.0f) {
    gain_ = kUnit;
  } else if (!(gain >= 0.0f)) {
    gain_ = 0;
  } else {
    gain_ = static_cast<std::int32_t>(gain * static_cast<float>(kUnit));
  }
}

void DriverCallbackSource::SetPitch(float pitch) {
  ScopedLock lock(mutex_);
  if (pitch > maxUserPitch_) pitch = maxUserPitch_;
  // Never stopped by its pitch: the smallest positive step.
  if (!(pitch > 0.0f)) pitch = 3.0f / 32768.0f;
  // The smallest pitch, 3 / 32768, gives 1.5 and is stored as 1. NaN ends up there too, through
  // the negated test above.
  pitchTarget_ = static_cast<std::int32_t>(pitch * static_cast<float>(kUnit));
  if (state_ == kSourcePlaying) {
    // The glide reaches the target over about one emitter update.
    const std::int32_t period = g_mix.outputPeriod.load(std::memory_order_relaxed);
    // With an output period of 380 and an update period of 1638 (0.1 s) the share is about 0.232.
    // Going from pitch 1.0 to 2.0 then moves 3800 units a block: four blocks cover 15200, and in
    // the fifth Mix sets the target itself, as less than one step remains.
    const std::int32_t update = updatePeriod_.load(std::memory_order_relaxed);
    const float share = period < update ? static_cast<float>(period) / static_cast<float>(update) : 1.0f;
    glideStep_ = static_cast<std::int32_t>(static_cast<float>(pitchTarget_ - pitch_) / static_cast<float>(kUnit) *
                                           share * static_cast<float>(kUnit));
  } else {
    // Nothing is being heard, so the pitch jumps without a glide.
    pitch_ = pitchTarget_;
  }
}

float DriverCallbackSource::GetGain() {
  ScopedLock lock(mutex_);
  return static_cast<float>(gain_) / static_cast<float>(kUnit);
}

float DriverCallbackSource::GetPitch() {
  ScopedLock lock(mutex_);
  return static_cast<float>(pitchTarget_) / static_cast<float>(kUnit);
}

float DriverCallbackSource::GetMaxUserPitch() {
  ScopedLock lock(mutex_);
  return maxUserPitch_;
}

std::int32_t DriverCallbackSource::GetEffectiveStep() {
  ScopedLock lock(mutex_);
  return effectiveStep_;
}

// The kind decides how values is read: three floats for position, velocity and direction, the raw
// bytes of relative_ for k3dRelative, and one float for the rest. Mix takes the same mutex, so a
// triple is never used half written.
void DriverCallbackSource::Set3DParameter(std::int32_t kind, const void* values) {
  ScopedLock lock(mutex_);
  if (id_ == 0 || !values) return;
  const auto* f = static_cast<const float*>(values);
  switch (kind) {
    case k3dRelative:
      std::memcpy(&relative_, values, sizeof(relative_));
      break;
    case k3dMaxDistance:
      maxDistance_ = f[0];
      break;
    case k3dReferenceDistance:
      referenceDistance_ = f[0];
      break;
    case k3dRolloffFactor:
      rolloffFactor_ = f[0];
      break;
    case k3dInnerConeAngle:
      innerConeAngle_ = f[0];
      break;
    case k3dOuterConeAngle:
      outerConeAngle_ = f[0];
      break;
    case k3dOuterConeGain:
      outerConeGain_ = f[0];
      break;
    case k3dPosition:
      std::memcpy(position_, f, sizeof(position_));
      break;
    case k3dVelocity:
      std::memcpy(velocity_, f, sizeof(velocity_));
      break;
    case k3dDirection:
      std::memcpy(direction_, f, sizeof(direction_));
      break;
    default:
      break;
  }
}

// The bus is handed the address of a member of this source, which is why DestroyDriverSource
// detaches the generator before deleting the source.
void DriverCallbackSource::AttachToBus(std::int32_t index, const char* busName) {
  if (id_ < 0 || index != 0) return;
  MiniBusManager* manager = MiniBusManager::GetInstance();
  if (manager) manager->AttachDataGeneratorToBus(MiniBusManager::BusNumberFromName(busName), &generator_);
}

void DriverCallbackSource::SetUpdatePeriod(float seconds) {
  // NaN and negative values become 0. The upper limit of 1000 s keeps the Q14 value, 16384000,
  // well inside 32 bits.
  if (!(seconds >= 0.0f)) seconds = 0.0f;
  seconds = std::min(seconds, 1000.0f);
  const std::int32_t period = updatePeriod_.load(std::memory_order_relaxed);
  const std::int32_t sample = static_cast<std::int32_t>(seconds * static_cast<float>(kUnit));
  // A running average that takes one eighth of the difference each time, to even out irregular
  // updates: with 1638 stored and 2438 measured, the new value is 1738. SetPitch uses it to spread
  // its glide.
  updatePeriod_.store(period + ((sample - period) >> 3), std::memory_order_relaxed);
}

std::int32_t DriverCallbackSource::GetBufferCount() {
  ScopedLock lock(mutex_);
  return bufferCount_;
}

// Leaves no entry at all, not just free ones. That is why the other methods test queue_.Empty()
// before they index the ring.
void DriverCallbackSource::ClearQueue() {
  ScopedLock lock(mutex_);
  queue_.Clear();
  readIndex_ = 0;
  writeIndex_ = 0;
}

// ---- 3-D terms (published listener, once per block) ----

std::int32_t DriverCallbackSource::DistanceGain() const {
  // The published state is read without a lock of its own. That is sound only during a block,
  // while the driver mutex is held.
  const PublishedMixState& p = g_mix.published;
  float d;
  // A relative source has its position given from the listener, so the length of the position is
  // already the distance.
  if (relative_) {
    d = Length(position_);
  } else {
    const float v[3] = {position_[0] - p.listener[0], position_[1] - p.listener[1], position_[2] - p.listener[2]};
    d = Length(v);
  }
  const float ref = referenceDistance_;
  const float max = maxDistance_;
  const float rolloff = rolloffFactor_;
  const auto clamp = [&](float x) { return std::min(std::max(x, ref), max); };
  float g = 1.0f;
  switch (p.distanceModel) {
    case kDistanceInverseClamped: {
      d = clamp(d);
      // With reference distance 1 and rolloff 1, a distance of 4 gives 1 / 4, or 4096 in Q14. Up
      // to the reference distance the gain is 1. A denominator that is not above 0 would flip the
      // sign or divide by 0, so it gives full gain.
      const float denominator = ref + rolloff * (d - ref);
      g = denominator > 0.0f ? ref / denominator : 1.0f;
      break;
    }
    case kDistanceLinearClamped: {
      d = clamp(d);
      // With reference 1, maximum 11 and rolloff 1, a distance of 6 gives 1 - 5 / 10 = 0.5. The
      // inner max is needed for rolloffs above 1, which would reach negative gains before the
      // maximum distance.
      const float range = max - ref;
      g = range > 0.0f ? std::max(0.0f, 1.0f - rolloff * (d - ref) / range) : 1.0f;
      break;
    }
    case kDistanceExponentialClamped:
      // With reference 1 and rolloff 2, a distance of 4 gives 1 / 16. A reference of 0 would
      // divide by 0, so the gain stays 1 then.
      if (rolloff > 0.0f && ref > 0.0f) g = std::pow(clamp(d) / ref, -rolloff);
      break;
    default:
      break;
  }
  return ToQ14Gain(g);
}

std::int32_t DriverCallbackSource::ConeGain() const {
  // A full inner cone or a zero direction means that the source sounds equally in all directions.
  if (innerConeAngle_ >= 360.0f || (direction_[0] == 0.0f && direction_[1] == 0.0f && direction_[2] == 0.0f)) {
    return kUnit;
  }
  const PublishedMixState& p = g_mix.published;
  float v[3];
  // The vector points from the source to the listener, so its angle to direction_ tells how far
  // off the axis the listener is.
  for (int i = 0; i < 3; ++i) v[i] = relative_ ? -position_[i] : p.listener[i] - position_[i];
  const float dot = Dot(v, direction_);
  const float lengths = Dot(v, v) * Dot(direction_, direction_);
  // The listener at the cone's apex hears the inside.
  if (!(lengths > 0.0f)) return kUnit;
  // The squared form gives the absolute cosine, so the angle comes out between 0 and 90 degrees,
  // and the sign of the dot product then mirrors it. A listener right behind gets 0 first and 180
  // after that. The min keeps rounding from pushing acos out of its domain.
  float angle = static_cast<float>(std::acos(std::min(1.0f, std::sqrt(dot * dot / lengths))) * 180.0 / kPi);
  if (dot < 0.0f) angle = 180.0f - angle;
  // The stored angles are full cone widths, while the angle above is measured from the axis, so
  // they are halved.
  const float inner = innerConeAngle_ / 2.0f;
  const float outer = outerConeAngle_ / 2.0f;
  float g;
  if (angle <= inner) {
    g = 1.0f;
  } else if (angle >= outer) {
    g = outerConeGain_;
  } else if (outer - inner > 0.0f) {
    // Linear between the two cones: with cones of 60 and 120 degrees and an outer gain of 0, a
    // listener 45 degrees off the axis gets (60 - 45) / (60 - 30) = 0.5.
    g = (outerConeGain_ * (angle - inner) + (outer - angle)) / (outer - inner);
  } else {
    g = 1.0f;
  }
  return ToQ14Gain(g);
}

void DriverCallbackSource::Pan(std::int32_t* left, std::int32_t* right) const {
  const PublishedMixState& p = g_mix.published;
  // c is the cosine of the angle between the source and the listener's right: -1 is fully left, 1
  // fully right. It stays 0, the centre, when the source is at the listener or the orientation has
  // no usable right axis.
  float c = 0.0f;
  if (relative_) {
    const float length = Length(position_);
    if (length > 0.0f) c = position_[0] / length;
  } else {
    const float* look = p.listener + 6;
    const float* up = p.listener + 9;
    // Look-at cross up gives the right-hand axis: with the default look-at (0, 0, -1) and up (0,
    // 1, 0) it is (1, 0, 0).
    const float side[3] = {look[1] * up[2] - look[2] * up[1], look[2] * up[0] - look[0] * up[2],
                           look[0] * up[1] - look[1] * up[0]};
    const float to[3] = {position_[0] - p.listener[0], position_[1] - p.listener[1], position_[2] - p.listener[2]};
    const float toLength = Length(to);
    const float sideLength = Length(side);
    if (toLength > 0.0f && sideLength > 0.0f) c = Dot(to, side) / (toLength * sideLength);
  }
  if (!(c >= -1.0f)) c = -1.0f;  // NaN too
  if (c > 1.0f) c = 1.0f;
  // The squares of the two gains add up to 1, so the power stays the same across the panorama. At
  // the centre both are about 0.707, or 11585 in Q14; with c = 1 the right is 16384 and the left
  // 0.
  const float b = std::sqrt(0.5f * c + 0.5f);
  *left = static_cast<std::int32_t>(std::sqrt(std::max(0.0f, 1.0f - b * b)) * static_cast<float>(kUnit));
  *right = static_cast<std::int32_t>(b * static_cast<float>(kUnit));
}

float DriverCallbackSource::DopplerRatio() const {
  const PublishedMixState& p = g_mix.published;
  if (!(p.dopplerFactor > 0.0f)) return 1.0f;
  float sl[3];
  float vl[3];
  for (int i = 0; i < 3; ++i) {
    sl[i] = relative_ ? -position_[i] : p.listener[i] - position_[i];
    vl[i] = relative_ ? 0.0f : p.listener[3 + i];
  }
  // Both speeds are taken along the line from source to listener and are still multiplied by its
  // length. w carries the same factor, so it cancels in the quotient and no vector has to be
  // normalised.
  const float vls = Dot(vl, sl);
  const float vss = Dot(velocity_, sl);
  const float w = p.reducedSpeedOfSound * Length(sl);
  // Covers a source at the listener's position, where all terms are 0, and one closing in at the
  // speed of sound or faster, where the formula has no meaningful value.
  if (!(w - vss > 0.0f)) return 1.0f;
  // The same as (w - vls) / (w - vss). With a still listener and a source approaching at a tenth
  // of the speed of sound the ratio is 1 + 0.1 / 0.9, about 1.11.
  const float d = 1.0f + (vss - std::min(vls, w)) / (w - vss);
  return std::min(2.9f, std::max(0.001f, d));  // NaN gives 0.001
}

// ---- Mixing ----

void DriverCallbackSource::PrepareGains(DriverBlockGains& g, std::int32_t targetLeft, std::int32_t targetRight,
                                        std::int32_t count, std::int32_t frames) {
  // Plans one block, where count is the number of frames the data can fill and frames the number
  // asked for. A pending start from silence comes first, before the rule that a new source begins
  // at its targets without a ramp.
  if (fadeFromSilence_) {
    currentLeft_ = 0;
    currentRight_ = 0;
  } else if (!gainsStarted_) {
    // A new source starts at its gains.
    currentLeft_ = targetLeft;
    currentRight_ = targetRight;
  }
  fadeFromSilence_ = false;
  g.left = currentLeft_;
  g.right = currentRight_;
  if (count < frames && count > 0) {
    // The data ends inside the block: its last frames fade to silence.
    g.fadeFrames = std::min(rampLength_, count);
    g.fadeStart = count - g.fadeFrames;
  }
  if (g.left != targetLeft || g.right != targetRight) {
    // The ramp must end before the fade begins. If the fade takes all the available data,
    // fadeStart is 0, there is no ramp, and the sound fades from the gains it already had.
    g.rampFrames = std::min({rampLength_, g.fadeStart, frames});
    if (g.rampFrames > 0) {
      const std::int32_t targets[2] = {targetLeft, targetRight};
      const std::int32_t current[2] = {g.left, g.right};
      for (int ch = 0; ch < 2; ++ch) {
        const std::int32_t difference = targets[ch] - current[ch];
        // From 0 to 16384 in 132 frames the step is 124 and the ramp ends at 16368. In the next
        // block the missing 16 rounds to a step of 0, and the unit moves below close it in 16
        // frames.
        g.rampStep[ch] = difference / g.rampFrames;
        if (g.rampStep[ch] == 0 && difference != 0) {
          g.unitFrames[ch] = std::abs(difference);
          g.unitSign[ch] = difference > 0 ? 1 : -1;
        }
      }
    } else if (g.fadeFrames == 0) {
      g.left = targetLeft;
      g.right = targetRight;
    }
  }
  g.constant = g.rampFrames == 0 && g.fadeFrames == 0;
  // Lets the adding loops return at once, while the callers still advance through the queue, so a
  // muted source keeps its place in time.
  g.silent = g.constant && targetLeft == 0 && targetRight == 0;
}

// Adds one block to the accumulator: moves the pitch glide on, works out the step and the target
// gains, then picks the copying or the resampling path. A source that is not playing or has no
// data returns before the glide, so its pitch moves only with blocks that are mixed.
void DriverCallbackSource::Mix(std::int32_t* accumulator, std::int32_t frames) {
  ScopedLock lock(mutex_);
  if (!accumulator || frames <= 0 || state_ != kSourcePlaying || queue_.Empty() || queue_[readIndex_].free) return;
  if (pitch_ != pitchTarget_) {
    // When less than a full step is left the target is set directly, so the glide cannot overshoot
    // and swing around it.
    if (std::abs(pitchTarget_ - pitch_) < std::abs(glideStep_)) {
      pitch_ = pitchTarget_;
    } else {
      pitch_ += glideStep_;
    }
  }
  const bool mono = format_.channels == 1;
  // Position, cone, pan and Doppler apply to mono only. Stereo data plays at the plain gain and at
  // its own pitch.
  const float doppler = mono ? DopplerRatio() : 1.0f;
  lastDoppler_ = doppler;
  // Pitch, rate ratio and Doppler multiply: a 22050 Hz source at pitch 1.0 on a 44100 Hz mix steps
  // 0.5 frames, or 8192.
  const double step = std::min(static_cast<double>(maxStep_),
                               static_cast<double>(pitch_) / kUnit * static_cast<double>(rateRatio_) * doppler) *
                      kUnit;
  // The limit of 1 << 24 is 1024 input frames per output frame. It is compared as a double, before
  // the cast, because a value outside the integer range must not be converted. The lower limit of
  // 1 keeps the position moving and MixResampled from dividing by 0.
  std::int32_t s = step >= kMaxStep ? kMaxStep : static_cast<std::int32_t>(step);
  if (s <= 0) s = 1;
  // DiscardQueued uses this to estimate how much data the next block needs.
  effectiveStep_ = s;
  if (format_.bitsPerSample != 16 || (format_.channels != 1 && format_.channels != 2)) return;

  std::int32_t targetLeft = gain_;
  std::int32_t targetRight = gain_;
  if (mono) {
    // Each factor is at most 16384, so scaling back after every product keeps the values in 32
    // bits. Gain 0.5, distance 0.25 and a cone of 1 give 2048, and with a centred pan each channel
    // gets 1448.
    const std::int32_t a = ((((gain_ * DistanceGain()) >> 14) * ConeGain()) >> 14);
    std::int32_t panLeft;
    std::int32_t panRight;
    Pan(&panLeft, &panRight);
    targetLeft = (a * panLeft) >> 14;
    targetRight = (a * panRight) >> 14;
  }
  // Only an exact step of one frame can skip interpolation. This path also plays the last queued
  // frame, which the other cannot, for lack of a next one.
  if (s == kUnit) {
    MixUnitStep(accumulator, frames, targetLeft, targetRight);
  } else {
    MixResampled(accumulator, frames, s, targetLeft, targetRight);
  }
  gainsStarted_ = true;
}

// Copies whole frames across as many buffers as the block needs. The queue is walked twice: first
// to count the frames, since the fade must be planned before the first sample is added, then to
// mix and free.
void DriverCallbackSource::MixUnitStep(std::int32_t* acc, std::int32_t frames, std::int32_t targetLeft,
                                       std::int32_t targetRight) {
  Entry& first = queue_[readIndex_];
  // An earlier block at another step may have stopped between two frames. This path cannot
  // interpolate, so it starts at the next whole frame.
  if (first.fraction != 0) {
    first.consumed += 1;
    first.fraction = 0;
  }
  std::int64_t available = 0;
  // The bound on k stops the walk after one round when all entries of the ring are in use.
  for (std::int32_t k = 0, index = readIndex_; k < bufferCount_ && available < frames; ++k, index = Next(index)) {
    const Entry& entry = queue_[index];
    if (entry.free) break;
    available += std::max(0, EntryFrames(entry) - entry.consumed);
  }
  const std::int32_t count = static_cast<std::int32_t>(std::min<std::int64_t>(available, frames));
  DriverBlockGains g;
  PrepareGains(g, targetLeft, targetRight, count, frames);

  const bool mono = format_.channels == 1;
  const std::int32_t bpf = bytesPerFrame_;
  std::int32_t done = 0;
  while (!queue_[readIndex_].free) {
    Entry& entry = queue_[readIndex_];
    const std::int32_t left = std::max(0, EntryFrames(entry) - entry.consumed);
    const std::int32_t take = std::min(left, count - done);
    if (take > 0) {
      const std::uint8_t* src = entry.data + static_cast<std::size_t>(entry.consumed) * bpf;
      if (mono) {
        AddFrames(acc + 2 * done, take, done, g,
                  [src](std::int32_t j, std::int32_t* l, std::int32_t* r) { *l = *r = Load16(src + 2 * j); });
      } else {
        AddFrames(acc + 2 * done, take, done, g, [src](std::int32_t j, std::int32_t* l, std::int32_t* r) {
          *l = Load16(src + 4 * j);
          *r = Load16(src + 4 * j + 2);
        });
      }
      AddBytes(take);
      done += take;
    }
    // Either the block is full and this buffer keeps its rest, or the buffer is used up and goes
    // back to the caller. With 600 frames left in one buffer, 1000 in the next and a block of
    // 1024, the first is freed and the second ends with 424 consumed.
    if (take < left) {
      entry.consumed += take;
      break;
    }
    entry.free = true;
    entry.consumed = 0;
    readIndex_ = Next(readIndex_);
    if (done >= count) break;
  }
  // After a fade these are close to 0, so data that arrives late ramps in from near silence.
  currentLeft_ = g.left;
  currentRight_ = g.right;
}

// Finds a contiguous run of input frames, mixes from it, then moves the read position in the
// queue. Mixing never changes the queue itself; that is left to AdvanceResampled at the end.
void DriverCallbackSource::MixResampled(std::int32_t* acc, std::int32_t frames, std::int32_t step,
                                        std::int32_t targetLeft, std::int32_t targetRight) {
  const Entry& first = queue_[readIndex_];
  const std::int64_t f0 = first.fraction;
  const std::int64_t advance = static_cast<std::int64_t>(frames) * step;
  // An upper bound for needed: the starting fraction is below one frame, so it adds at most one
  // whole frame. The buffer is sized at 4 bytes a frame, enough for stereo and more than enough
  // for mono.
  const std::int64_t most = (advance >> 14) + 3;
  // The frames this block reads: up to the one after the last position, for the interpolation.
  const std::int64_t needed = ((f0 + static_cast<std::int64_t>(frames - 1) * step) >> 14) + 2;
  // The size is checked in 64 bits before it is narrowed. The work buffer is shared by all
  // sources, so its contents hold only until this call ends.
  std::uint8_t* work = most * 4 <= std::numeric_limits<std::int32_t>::max()
                           ? DriverCallbackTemplate::GetWorkBuffer(static_cast<std::int32_t>(most * 4))
                           : nullptr;
  if (!work) {
    state_ = kSourceFailed;
    return;
  }
  const std::int32_t bpf = bytesPerFrame_;
  const std::uint8_t* x = work;
  std::int64_t gathered = 0;
  if (std::max(0, EntryFrames(first) - first.consumed) >= needed) {
    // The block reads inside the first buffer: straight from it.
    x = first.data + static_cast<std::size_t>(first.consumed) * bpf;
    gathered = needed;
  }
  // Buffers are joined end to end, so interpolation runs across their borders without a seam. The
  // loop does nothing when the direct path above has set gathered to needed.
  for (std::int32_t k = 0, index = readIndex_; k < bufferCount_ && gathered < needed; ++k, index = Next(index)) {
    const Entry& entry = queue_[index];
    if (entry.free) break;
    const std::int64_t take =
        std::min<std::int64_t>(std::max(0, EntryFrames(entry) - entry.consumed), needed - gathered);
    if (take > 0) {
      std::memcpy(work + gathered * bpf, entry.data + static_cast<std::size_t>(entry.consumed) * bpf,
                  static_cast<std::size_t>(take * bpf));
      gathered += take;
    }
  }
  std::int32_t count = frames;
  if (gathered < needed) {
    // The data ends inside the block: as many frames as have a next frame to interpolate with.
    const std::int64_t span = (gathered - 1) * kUnit - f0;
    count = span > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(frames, (span + step - 1) / step)) : 0;
  }
  DriverBlockGains g;
  PrepareGains(g, targetLeft, targetRight, count, frames);
  if (format_.channels == 1) {
    AddResampled(acc, count, g, ResampledFrame<1>{x, f0, step});
  } else {
    AddResampled(acc, count, g, ResampledFrame<2>{x, f0, step});
  }
  currentLeft_ = g.left;
  currentRight_ = g.right;
  // Advances by the whole block even if the data ended early; what reaches past the queue is
  // dropped there.
  AdvanceResampled(advance);
}

void DriverCallbackSource::AdvanceResampled(std::int64_t advance) {
  // Q14 frames counted from the start of the current buffer, not from its consumed part. With 900
  // of 1000 frames consumed and an advance of 150.5, the position is 1050.5: this buffer is freed
  // and the next starts at frame 50, fraction 8192.
  std::int64_t position =
      static_cast<std::int64_t>(queue_[readIndex_].consumed) * kUnit + queue_[readIndex_].fraction + advance;
  for (;;) {
    Entry& entry = queue_[readIndex_];
    const std::int32_t frames = EntryFrames(entry);
    const std::int64_t whole = position >> 14;
    if (whole < frames) {
      // Counts whole frames only, so the fraction kept in the entry is counted once a later block
      // passes it.
      AddBytes(whole - entry.consumed);
      entry.consumed = static_cast<std::int32_t>(whole);
      entry.fraction = static_cast<std::int32_t>(position & 16383);
      // Its last frame needs the next entry's first to interpolate; with nothing queued after it
      // the entry ends here.
      const std::int32_t next = Next(readIndex_);
      if (whole == frames - 1 && (next == readIndex_ || queue_[next].free)) {
        AddBytes(1);
        entry.free = true;
        entry.consumed = 0;
        entry.fraction = 0;
        readIndex_ = next;
      }
      return;
    }
    AddBytes(frames - entry.consumed);
    entry.free = true;
    entry.consumed = 0;
    entry.fraction = 0;
    position -= static_cast<std::int64_t>(frames) * kUnit;
    readIndex_ = Next(readIndex_);
    const Entry& following = queue_[readIndex_];
    // The queue ran dry, so the overshoot is dropped and the next upload starts at its own first
    // frame.
    if (following.free) return;
    position += static_cast<std::int64_t>(following.consumed) * kUnit + following.fraction;
  }
}

// Takes back up to the given number of bytes from the newest end of the queue, so that not yet
// played data can be replaced. It first walks forward to find what must stay, then backward from
// the newest buffer.
void DriverCallbackSource::DiscardQueued(std::int32_t bytes, std::int32_t* freedBuffers, std::int32_t* droppedBytes) {
  ScopedLock lock(mutex_);
  std::int32_t freed = 0;
  std::int64_t dropped = 0;
  if (bytes > 0 && !queue_.Empty() && !queue_[readIndex_].free) {
    // What the next mixing needs stays: a period's worth of frames at the current step, and some.
    const std::int64_t period = g_mix.outputPeriod.load(std::memory_order_relaxed);
    const std::int64_t mixRate = g_mix.mixRate.load(std::memory_order_relaxed);
    // For a period of 380 at 44100 Hz this is 1025 + 1 = 1026 frames. At a step of 16384 the mono
    // 16-bit data that stays is (1026 + 1) x 2 x 2 = 4108 bytes.
    const std::int64_t framesNeeded = ((mixRate * (period + 1)) >> 14) + 1;
    const std::int64_t keep = (framesNeeded * effectiveStep_ / kUnit + 1) * 2 * bytesPerFrame_;
    // Where the kept data ends: entry `kept_entry` at byte offset `kept_offset`.
    std::int32_t keptEntry = -1;
    std::int64_t keptOffset = 0;
    std::int64_t toKeep = keep;
    std::int32_t newest = readIndex_;
    for (std::int32_t k = 0, index = readIndex_; k < bufferCount_; ++k, index = Next(index)) {
      const Entry& entry = queue_[index];
      if (entry.free) break;
      newest = index;
      // The end of the kept data is found, but the walk goes on, since the backward pass needs the
      // newest buffer.
      if (keptEntry >= 0) continue;
      const std::int64_t start = static_cast<std::int64_t>(entry.consumed) * bytesPerFrame_;
      const std::int64_t unconsumed = std::max<std::int64_t>(0, entry.size - start);
      if (toKeep <= unconsumed) {
        keptEntry = index;
        keptOffset = start + toKeep;
      } else {
        toKeep -= unconsumed;
      }
    }
    // With less queued than must stay, no entry is set and nothing is dropped.
    if (keptEntry >= 0) {
      std::int64_t remaining = bytes;
      std::int32_t index = newest;
      for (;;) {
        Entry& entry = queue_[index];
        const std::int64_t start = static_cast<std::int64_t>(entry.consumed) * bytesPerFrame_;
        const std::int64_t floor = index == keptEntry ? keptOffset : start;
        const std::int64_t droppable = std::max<std::int64_t>(0, entry.size - floor);
        // The buffer in which the kept data ends is never freed, only shortened, so the backward
        // walk ends there at the latest.
        if (index != keptEntry && droppable <= remaining) {
          // A whole newer buffer goes.
          dropped += droppable;
          remaining -= droppable;
          entry.free = true;
          entry.consumed = 0;
          entry.fraction = 0;
          ++freed;
          if (remaining == 0) break;
          // Adding the size first keeps the remainder from going negative when the walk passes
          // from index 0 to the last entry.
          index = (index - 1 + static_cast<std::int32_t>(queue_.Size())) % static_cast<std::int32_t>(queue_.Size());
          continue;
        }
        // The walk stops here: this buffer is shortened, in whole frames, no further than the
        // data that stays.
        std::int64_t size = entry.size - std::min(remaining, droppable);
        // Rounded up to whole frames, so no more is dropped than asked: cutting 6 bytes off 1000
        // at 4 bytes a frame leaves 996 and drops 4.
        size = std::min<std::int64_t>(entry.size, (size + bytesPerFrame_ - 1) / bytesPerFrame_ * bytesPerFrame_);
        dropped += entry.size - size;
        entry.size = static_cast<std::int32_t>(size);
        break;
      }
      // The ring's write position follows the last buffer that still holds data.
      std::int32_t last = readIndex_;
      for (std::int32_t k = 0, i = readIndex_; k < bufferCount_; ++k, i = Next(i)) {
        if (queue_[i].free) break;
        last = i;
      }
      // Freed buffers all lie at the newest end, so the one after the last in use is where the
      // next upload belongs.
      writeIndex_ = queue_[readIndex_].free ? readIndex_ : Next(last);
    }
  }
  if (freedBuffers) *freedBuffers = freed;
  if (droppedBytes) *droppedBytes = static_cast<std::int32_t>(dropped);
}

// The flags choose the fields. The pitch written is the gliding value that mixing uses now, while
// GetPitch returns the target.
std::int32_t DriverCallbackSource::Describe(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer) return -1;
  ScopedLock lock(mutex_);
  writer->BeginObject();
  if (flags & kDescribeSourceGain) writer->KeyValue("gain", static_cast<float>(gain_) / kUnit);
  if (flags & kDescribeSourcePitch) writer->KeyValue("pitch_user", static_cast<float>(pitch_) / kUnit);
  // The terms below affect only mono sources in Mix, so only those report them.
  if (format_.channels == 1) {
    if (flags & kDescribeSourcePan) {
      writer->KeyValue("gain_left", static_cast<float>(currentLeft_) / kUnit);
      writer->KeyValue("gain_rigth", static_cast<float>(currentRight_) / kUnit);
      const double l = currentLeft_;
      const double r = currentRight_;
      // Panning keeps the sum of the squares, so this root gives back the gain before panning,
      // apart from rounding.
      writer->KeyValue("gain_effective", static_cast<float>(std::sqrt(l * l + r * r) / kUnit));
    }
    if (flags & kDescribeSourceDoppler) writer->KeyValue("pitch_doppler", lastDoppler_);
    if (flags & kDescribeSource3d) {
      writer->Key("I3DL1");
      writer->BeginObject();
      if (flags & kDescribeSourcePosition) WriteTriple(writer, "position", position_);
      if (flags & kDescribeSourceVelocity) WriteTriple(writer, "velocity", velocity_);
      if (flags & kDescribeSourceDirection) WriteTriple(writer, "direction", direction_);
      if (flags & kDescribeSourceDistance) {
        writer->KeyValue("relative", relative_);
        writer->KeyValue("max_distance", maxDistance_);
        writer->KeyValue("reference_distance", referenceDistance_);
        writer->KeyValue("rolloff_factor", rolloffFactor_);
        writer->KeyValue("enhanced", enhanced_);
      }
      if (flags & kDescribeSourceCone) {
        writer->KeyValue("inner_cone_angle", innerConeAngle_);
        writer->KeyValue("outer_cone_angle", outerConeAngle_);
        writer->KeyValue("outer_cone_gain", outerConeGain_);
      }
      writer->EndObject();
    }
  }
  writer->EndObject();
  return 0;
}

// ---- DriverCallbackTemplate ----

DriverCallbackTemplate::DriverCallbackTemplate() = default;

// The buffers belong to the shared state and not to this object, so they are released under the
// mutex that mixing holds.
DriverCallbackTemplate::~DriverCallbackTemplate() {
  ScopedLock lock(mutex_);
  FreeMixingBuffers();
}

void DriverCallbackTemplate::Init(std::int32_t) {
  ScopedLock lock(mutex_);
  InitUnlocked();
}

// Nothing is allocated here. The buffers grow on demand in the first block that needs them.
void DriverCallbackTemplate::InitUnlocked() { FreeMixingBuffers(); }

void DriverCallbackTemplate::InitMixRate() {
  g_mix.mixRate.store(kMixRate, std::memory_order_relaxed);
  MiniBusManager* manager = MiniBusManager::GetInstance();
  if (manager) manager->SetSampleRate(kMixRate);
}

float DriverCallbackTemplate::SetOutputPeriod(float seconds) {
  // The sources divide by the period: it is never 0, and a duration the platform did not give
  // sensibly (none, not above 0, or over 2 s) is the usual 1024 frames.
  if (!(seconds > 0.0f) || seconds > 2.0f) seconds = kDefaultOutputSeconds;
  const std::int32_t period = static_cast<std::int32_t>(seconds * static_cast<float>(kUnit));
  // A very short period such as 0.00005 s would truncate to 0 in Q14, so it is raised to 1. The
  // seconds actually applied are returned, which may differ from those passed in.
  g_mix.outputPeriod.store(std::max(1, period), std::memory_order_relaxed);
  return seconds;
}

std::int32_t DriverCallbackTemplate::GetMixRate() { return g_mix.mixRate.load(std::memory_order_relaxed); }

std::int32_t DriverCallbackTemplate::GetOutputPeriod() { return g_mix.outputPeriod.load(std::memory_order_relaxed); }

// Grows and never shrinks, without keeping the old contents, so a pointer from an earlier call is
// invalid once a larger size is asked for. A failed allocation leaves a capacity of 0, so the next
// call tries again. Callers hold the driver mutex.
std::uint8_t* DriverCallbackTemplate::GetWorkBuffer(std::int32_t bytes) {
  if (bytes > g_mix.workCapacity) {
    PellFree(g_mix.work);
    g_mix.work =
        static_cast<std::uint8_t*>(PellAlloc(static_cast<std::size_t>(bytes), 0, kFile, "GetWorkBuffer", __LINE__));
    g_mix.workCapacity = g_mix.work ? bytes : 0;
  }
  return g_mix.work;
}

void DriverCallbackTemplate::SetDefaultParameters() {
  dopplerFactor_ = 1.0f;
  speedOfSound_ = 343.3f;
  distanceModel_ = kDistanceInverseClamped;
  enhanced3d_ = 0;
  for (std::size_t i = 0; i < std::size(kEnhanced); ++i) enhanced_[i] = kEnhanced[i].value;
  const float listener[12] = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 1, 0};
  std::memcpy(listener_, listener, sizeof(listener_));
}

bool DriverCallbackTemplate::IsActive() {
  ScopedLock lock(mutex_);
  return active_;
}

// The range check matters for the default case, which uses the kind as an array index. A new kind
// below kParamFirstEnhanced needs its own case, or it would index before the array.
void DriverCallbackTemplate::SetParameter(std::int32_t kind, const void* values) {
  if (!values || kind < 0 || kind > kParamLast) return;
  ScopedLock lock(mutex_);
  const auto* f = static_cast<const float*>(values);
  switch (kind) {
    case kParamDopplerFactor:
      dopplerFactor_ = f[0];
      break;
    case kParamSpeedOfSound:
      speedOfSound_ = f[0];
      break;
    case kParamDistanceModel:
      std::memcpy(&distanceModel_, values, sizeof(distanceModel_));
      break;
    case kParamEnhanced3d:
      std::memcpy(&enhanced3d_, values, sizeof(enhanced3d_));
      break;
    case kParamListenerPosition:
      std::memcpy(listener_, f, 3 * sizeof(float));
      break;
    case kParamListenerVelocity:
      std::memcpy(listener_ + 3, f, 3 * sizeof(float));
      break;
    case kParamListenerOrientation:
      // Six floats, the look-at vector first and the up vector after it, in the order Pan reads
      // them.
      std::memcpy(listener_ + 6, f, 6 * sizeof(float));
      break;
    default:
      enhanced_[kind - kParamFirstEnhanced] = f[0];
      break;
  }
}

void DriverCallbackTemplate::SetBusParameter(std::int32_t index, const BusGainRequest* request) {
  if (index != 0 || !request) return;
  ScopedLock lock(mutex_);
  MiniBusManager* manager = MiniBusManager::GetInstance();
  if (manager) manager->SetBusGain(*request);
}

// Returns null while the driver is inactive or when memory runs out. The id moves on only after a
// success, so failed attempts use up no number.
DriverSourceInterface* DriverCallbackTemplate::CreateDriverSource() {
  ScopedLock lock(mutex_);
  if (!active_) return nullptr;
  auto* source = PellNew<DriverCallbackSource>(PELL_SITE(kFile, "CreateDriverSource"), nextSourceId_);
  if (source) ++nextSourceId_;
  return source;
}

void DriverCallbackTemplate::DestroyDriverSource(DriverSourceInterface* source) {
  if (!source) return;
  ScopedLock lock(mutex_);
  // Every source of this driver is a DriverCallbackSource.
  auto* own = static_cast<DriverCallbackSource*>(source);
  // Detached before the delete, because the bus was given a pointer into the source. FillBuffer
  // takes the same driver mutex, so no block is being mixed in between.
  if (MiniBusManager* manager = MiniBusManager::GetExistingInstance()) {
    manager->DetachDataGenerator(own->GetDataGenerator());
  }
  PellDelete(source);
}

std::int32_t DriverCallbackTemplate::Describe(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer) return -1;
  ScopedLock lock(mutex_);
  writer->BeginObject();
  writer->KeyValue("active", active_);
  if (flags & kDescribeDriver3d) {
    writer->Key("I3DL1");
    writer->BeginObject();
    if (flags & kDescribeDriverParameters) {
      writer->KeyValue("doppler_factor", dopplerFactor_);
      writer->KeyValue("speed_of_sound", speedOfSound_);
      writer->KeyValue("distance_model", DistanceModelName(distanceModel_));
    }
    if (flags & kDescribeDriverListener) {
      WriteTriple(writer, "listener_position", listener_);
      WriteTriple(writer, "listener_velocity", listener_ + 3);
      WriteTriple(writer, "listener_up", listener_ + 9);
      WriteTriple(writer, "listener_lookat", listener_ + 6);
    }
    writer->EndObject();
    // Nested in the 3-D part: these values appear only if both flags are given and the enhanced
    // mode is on.
    if (enhanced3d_ != 0 && (flags & kDescribeDriverEnhanced)) {
      writer->Key("enhanced_3d");
      writer->BeginObject();
      for (std::size_t i = 0; i < std::size(kEnhanced); ++i) writer->KeyValue(kEnhanced[i].key, enhanced_[i]);
      writer->EndObject();
    }
  }
  if (flags & kDescribeDriverBuses) {
    if (MiniBusManager* manager = MiniBusManager::GetExistingInstance()) {
      writer->Key("buses");
      manager->Describe(writer);
    }
  }
  writer->EndObject();
  return 0;
}

// An inactive driver still writes the whole block, as silence: a frame is two 16-bit samples, so 4
// bytes.
void DriverCallbackTemplate::FillBuffer(std::int16_t* out, std::int32_t frames) {
  if (!out || frames <= 0) return;
  ScopedLock lock(mutex_);
  if (active_) {
    FillBufferUnlocked(out, frames);
  } else {
    std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
  }
}

// Expects the driver mutex to be held, since it changes the published state and may replace the
// accumulator.
void DriverCallbackTemplate::FillBufferUnlocked(std::int16_t* out, std::int32_t frames) {
  if (!out || frames <= 0) return;
  PublishedMixState& published = g_mix.published;
  std::memcpy(published.listener, listener_, sizeof(listener_));
  published.distanceModel = distanceModel_;
  published.dopplerFactor = dopplerFactor_;
  // A Doppler factor of 2 halves the speed of sound and so strengthens the shift. At 0 or below
  // the division is avoided, and DopplerRatio returns 1 without using this value.
  published.reducedSpeedOfSound = dopplerFactor_ > 0.0f ? speedOfSound_ / dopplerFactor_ : speedOfSound_;

  // Grows to the largest block seen and is then reused, so steady playback allocates nothing here.
  if (g_mix.accumulatorFrames < frames) {
    PellFree(g_mix.accumulator);
    g_mix.accumulator = static_cast<std::int32_t*>(
        PellAlloc(static_cast<std::size_t>(frames) * 2 * sizeof(std::int32_t), 0, kFile, "_FillBuffer", __LINE__));
    g_mix.accumulatorFrames = g_mix.accumulator ? frames : 0;
  }
  if (g_mix.accumulatorFrames == 0) {
    // Nothing can be mixed this time: the output is silence rather than whatever it held.
    std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
    return;
  }
  std::int32_t* acc = g_mix.accumulator;
  const std::size_t words = static_cast<std::size_t>(frames) * 2;
  // Sources add to what is there, so the sums have to start at 0 in each block.
  std::memset(acc, 0, words * sizeof(std::int32_t));
  if (MiniBusManager* manager = MiniBusManager::GetExistingInstance()) manager->Mix(acc, frames);
  for (std::size_t i = 0; i < words; ++i) {
    const std::int32_t v = acc[i];
    // The limit is applied once, to the finished sum, so sources may pass 16 bits on the way and
    // still cancel. Two samples of 30000 add up to 60000 and come out as 32767, where a plain cast
    // would wrap to a negative value.
    out[i] = static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  }
}

}  // namespace pell
