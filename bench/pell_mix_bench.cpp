// Ten seconds of output from 32 playing mono 3-D sources at pitch 1.1: through the output driver's
// block renderer (FillBuffer, 1024-frame blocks, the capture backend underneath), against a plain
// loop that resamples the same 16-bit buffers at the sources' pitch (Q14 steps, linear
// interpolation across buffer ends) into 32-bit stereo accumulators with a left and a right Q14 gain
// each, and clips the sum to 16 bits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pell_driver_iphone_remoteio.h"
#include "testkit/PellOutput.h"

namespace {

constexpr int kSources = 32;
constexpr std::int32_t kBlock = 1024;
constexpr std::int32_t kBlocks = 431;              // 10 s at 44 100 Hz
constexpr std::int32_t kBufferFrames = 44100 / 4;  // the engine's 250 ms buffers
constexpr int kBuffers = 3;

// Three 250 ms buffers of a different tone for each source.
std::vector<std::vector<std::int16_t>> Tones() {
  std::vector<std::vector<std::int16_t>> tones;
  for (int s = 0; s < kSources; ++s) {
    for (int b = 0; b < kBuffers; ++b) {
      std::vector<std::int16_t> tone(kBufferFrames);
      for (std::int32_t i = 0; i < kBufferFrames; ++i) {
        const double t = (b * kBufferFrames + i) / 44100.0;
        tone[i] = static_cast<std::int16_t>(9000.0 * std::sin(2.0 * 3.14159265358979 * (200.0 + 37.0 * s) * t));
      }
      tones.push_back(std::move(tone));
    }
  }
  return tones;
}

void DriverFillBuffer(benchmark::State& state) {
  const auto tones = Tones();
  testkit::PellCaptureOutput output;
  pell::PellUnique<pell::DriverInterface> driver = pell::CreateDriver();
  std::vector<pell::DriverSourceInterface*> sources;
  std::vector<int> next(kSources, 0);
  for (int s = 0; s < kSources; ++s) {
    pell::DriverSourceInterface* source = driver->CreateDriverSource();
    source->Init(pell::TrackParams{1, 44100, 16, 0}, pell::VoiceSettings{});
    // Around the listener, 2 to 18 units away, each at its own angle.
    const float angle = static_cast<float>(s) * 0.7f;
    const float distance = 2.0f + static_cast<float>(s) / 2.0f;
    const float position[3] = {distance * std::cos(angle), 0.5f, distance * std::sin(angle)};
    const float velocity[3] = {static_cast<float>(s % 5) - 2.0f, 0.0f, 1.0f};
    source->Set3DParameter(pell::k3dPosition, position);
    source->Set3DParameter(pell::k3dVelocity, velocity);
    source->SetPitch(1.1f);
    source->AttachToBus(0, s % 3 == 0 ? "AUX1" : "MASTER");
    source->Play();
    sources.push_back(source);
  }
  const auto feed = [&] {
    for (int s = 0; s < kSources; ++s) {
      while (sources[s]->CanUpload()) {
        const auto& tone = tones[s * kBuffers + next[s]];
        sources[s]->UploadBuffer(tone.data(), kBufferFrames * 2);
        next[s] = (next[s] + 1) % kBuffers;
      }
    }
  };
  std::vector<std::int16_t> out(2 * kBlock);
  for (auto _ : state) {
    for (std::int32_t block = 0; block < kBlocks; ++block) {
      feed();
      driver->FillBuffer(out.data(), kBlock);
    }
    benchmark::DoNotOptimize(out.data());
  }
  for (pell::DriverSourceInterface* source : sources) driver->DestroyDriverSource(source);
}
BENCHMARK(DriverFillBuffer)->Unit(benchmark::kMillisecond);

void PlainResampleLoop(benchmark::State& state) {
  const auto tones = Tones();
  constexpr std::int32_t kStep = static_cast<std::int32_t>(1.1 * 16384);  // the sources' pitch, Q14
  std::vector<std::int32_t> left(kSources);
  std::vector<std::int32_t> right(kSources);
  for (int s = 0; s < kSources; ++s) {
    left[s] = 16384 / (1 + s % 7);
    right[s] = 16384 / (1 + (s + 3) % 7);
  }
  std::vector<int> next(kSources, 0);
  std::vector<std::int64_t> at(kSources, 0);  // Q14 frames into the source's current buffer
  std::vector<std::int32_t> acc(2 * kBlock);
  std::vector<std::int16_t> out(2 * kBlock);
  constexpr std::int64_t kEnd = static_cast<std::int64_t>(kBufferFrames) << 14;
  for (auto _ : state) {
    for (std::int32_t block = 0; block < kBlocks; ++block) {
      std::fill(acc.begin(), acc.end(), 0);
      for (int s = 0; s < kSources; ++s) {
        const std::int32_t gl = left[s];
        const std::int32_t gr = right[s];
        std::int64_t p = at[s];
        for (std::int32_t i = 0; i < kBlock;) {
          const std::int16_t* x = tones[s * kBuffers + next[s]].data();
          std::int32_t* a = acc.data() + 2 * i;
          // The frames whose next frame is in the same buffer, then one that reads the next buffer.
          const std::int64_t inside = (kEnd - (std::int64_t{1} << 14) - p + kStep - 1) / kStep;
          const std::int32_t n =
              static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(kBlock - i, inside)));
          for (std::int32_t j = 0; j < n; ++j, p += kStep) {
            const std::int32_t k = static_cast<std::int32_t>(p >> 14);
            const std::int32_t f = static_cast<std::int32_t>(p & 16383);
            const std::int32_t v = x[k] + ((f * (x[k + 1] - x[k])) >> 14);
            a[2 * j] += (gl * v) >> 14;
            a[2 * j + 1] += (gr * v) >> 14;
          }
          i += n;
          if (i < kBlock && n == 0) {
            const std::int16_t* y = tones[s * kBuffers + (next[s] + 1) % kBuffers].data();
            const std::int32_t f = static_cast<std::int32_t>(p & 16383);
            const std::int32_t v = x[kBufferFrames - 1] + ((f * (y[0] - x[kBufferFrames - 1])) >> 14);
            a[0] += (gl * v) >> 14;
            a[1] += (gr * v) >> 14;
            ++i;
            p += kStep;
          }
          if (p >= kEnd) {
            p -= kEnd;
            next[s] = (next[s] + 1) % kBuffers;
          }
        }
        at[s] = p;
      }
      for (std::int32_t i = 0; i < 2 * kBlock; ++i) {
        const std::int32_t v = acc[i];
        out[i] = static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(PlainResampleLoop)->Unit(benchmark::kMillisecond);

}  // namespace
