// Ten seconds of output from 32 playing mono 3-D sources at pitch 1.1: through the output driver's
// block renderer (FillBuffer, 1024-frame blocks, the capture backend underneath), against a plain
// loop that adds the same 16-bit buffers into 32-bit stereo accumulators with one Q14 gain each and
// clips the sum to 16 bits.
#include <benchmark/benchmark.h>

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

void PlainGainLoop(benchmark::State& state) {
  const auto tones = Tones();
  std::vector<std::int32_t> gains(kSources);
  for (int s = 0; s < kSources; ++s) gains[s] = 16384 / (1 + s % 7);
  std::vector<int> next(kSources, 0);
  std::vector<std::int32_t> at(kSources, 0);
  std::vector<std::int32_t> acc(2 * kBlock);
  std::vector<std::int16_t> out(2 * kBlock);
  for (auto _ : state) {
    for (std::int32_t block = 0; block < kBlocks; ++block) {
      std::fill(acc.begin(), acc.end(), 0);
      for (int s = 0; s < kSources; ++s) {
        const std::int32_t g = gains[s];
        for (std::int32_t i = 0; i < kBlock;) {
          const auto& tone = tones[s * kBuffers + next[s]];
          const std::int32_t n = std::min(kBlock - i, kBufferFrames - at[s]);
          const std::int16_t* x = tone.data() + at[s];
          std::int32_t* a = acc.data() + 2 * i;
          for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t v = (g * x[j]) >> 14;
            a[2 * j] += v;
            a[2 * j + 1] += v;
          }
          i += n;
          at[s] += n;
          if (at[s] == kBufferFrames) {
            at[s] = 0;
            next[s] = (next[s] + 1) % kBuffers;
          }
        }
      }
      for (std::int32_t i = 0; i < 2 * kBlock; ++i) {
        const std::int32_t v = acc[i];
        out[i] = static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(PlainGainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
