// Decoding 60 s of a one-state native music piece whose one IMA ADPCM segment (the blocks of a
// sox-made stereo WAV, 44 100 Hz) loops for ever, through the native cursor in the engine's 250 ms
// buffers, against a plain IMA ADPCM decoder looping over the same blocks in memory (PlainIma, the
// anchor: each block decoded whole, the textbook way, and copied into the same buffers). The wave
// decoder looping the WAV is a figure beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pell_decoder_mswav.h"
#include "pell_decoder_native.h"
#include "pell_stream_memorybuffer.h"
#include "testkit/NativeContainerWriter.h"
#include "testkit/PlainIma.h"
#include "testkit/ToolFiles.h"

namespace {

std::string LoadWav() {
  std::string bytes;
  FILE* f = std::fopen((testkit::ToolSoundsDir() + "/ima_stereo.wav").c_str(), "rb");
  if (!f) return bytes;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

const std::string& Wav() {
  static const std::string bytes = LoadWav();
  return bytes;
}

// The frames the wave decoder gives for the file.
std::int32_t WavFrames() {
  static const std::int32_t frames = [] {
    pell::StreamMemoryBufferParams params{Wav().data(), static_cast<std::int32_t>(Wav().size()), false, false};
    auto stream = pell::StreamMemoryBufferFactory(&params);
    auto decoder = pell::DecoderMSWavFactory(nullptr);
    pell::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
    std::vector<std::int16_t> buffer(8192);
    std::int32_t total = 0;
    for (std::int32_t n; (n = cursor->Decode(buffer.data(), 8192 * 2)) > 0;) total += n / 4;
    decoder->DestroyCursor(cursor);
    stream->DestroyCursor(streamCursor);
    return total;
  }();
  return frames;
}

const std::string& Piece() {
  static const std::string bytes = [] {
    const testkit::WavParts wav = testkit::ReadWavParts(Wav());
    testkit::NativeContainerWriter w = testkit::NativeWriterFor(wav);
    w.AddSegment(wav.data, WavFrames());
    const int playlist = w.AddPlaylist(0, -1);
    w.AddElement(playlist, w.AddGroup(playlist), 0, 0);  // loops for ever
    w.AddState("main", playlist);
    return w.Bytes();
  }();
  return bytes;
}

constexpr std::int64_t kFrames = 60 * 44100;
constexpr std::int32_t kBufferBytes = 2 * 2 * 44100 / 4;

void Decode(benchmark::State& state, const std::string& bytes, pell::DecoderFactory factory, bool loop) {
  if (Wav().empty()) {
    state.SkipWithError("ima_stereo.wav is missing");
    return;
  }
  pell::StreamMemoryBufferParams params{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false};
  auto stream = pell::StreamMemoryBufferFactory(&params);
  auto decoder = factory(nullptr);
  std::vector<std::int16_t> buffer(kBufferBytes / 2);
  for (auto _ : state) {
    pell::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
    cursor->SetLoop(loop);
    std::int64_t frames = 0;
    while (frames < kFrames) {
      const std::int32_t n = cursor->Decode(buffer.data(), kBufferBytes);
      if (n <= 0) break;
      frames += n / 4;
    }
    if (frames < kFrames) state.SkipWithError("the decoder stopped early");
    benchmark::DoNotOptimize(buffer.data());
    decoder->DestroyCursor(cursor);
    stream->DestroyCursor(streamCursor);
  }
}

void NativeCursor(benchmark::State& state) { Decode(state, Piece(), pell::DecoderNativeFactory, false); }
BENCHMARK(NativeCursor)->Unit(benchmark::kMillisecond);

void WaveDecoder(benchmark::State& state) { Decode(state, Wav(), pell::DecoderMSWavFactory, true); }
BENCHMARK(WaveDecoder)->Unit(benchmark::kMillisecond);

void PlainIma(benchmark::State& state) {
  if (Wav().empty()) {
    state.SkipWithError("ima_stereo.wav is missing");
    return;
  }
  const testkit::WavParts wav = testkit::ReadWavParts(Wav());
  const std::int32_t channels = wav.channels;
  const std::int32_t align = wav.blockAlign;
  const std::int32_t total = WavFrames();  // the frames of one pass (the last block is partial)
  const auto* data = reinterpret_cast<const std::uint8_t*>(wav.data.data());
  const std::int32_t size = static_cast<std::int32_t>(wav.data.size());
  if (channels < 1 || channels > 8 || align < 4 * channels || total <= 0) {
    state.SkipWithError("ima_stereo.wav is not IMA ADPCM");
    return;
  }
  std::vector<std::int16_t> block(static_cast<std::size_t>(2 * align));
  std::vector<std::int16_t> buffer(kBufferBytes / 2);
  const std::int32_t bufferFrames = kBufferBytes / (2 * channels);
  for (auto _ : state) {
    std::int64_t frames = 0;
    std::int32_t at = 0;      // byte offset of the next block
    std::int32_t pass = 0;    // frames of this pass so far
    std::int32_t filled = 0;  // frames in the buffer
    while (frames < kFrames) {
      if (at + 4 * channels > size || pass >= total) {
        at = 0;
        pass = 0;
      }
      const std::int32_t bytes = std::min(align, size - at);
      std::int32_t n = std::min(testkit::PlainImaBlock(data + at, bytes, channels, block.data()), total - pass);
      at += bytes;
      pass += n;
      for (std::int32_t from = 0; n > 0;) {
        const std::int32_t take = std::min(n, bufferFrames - filled);
        std::memcpy(buffer.data() + filled * channels, block.data() + from * channels,
                    static_cast<std::size_t>(take) * channels * 2);
        filled += take;
        from += take;
        n -= take;
        if (filled == bufferFrames) {
          benchmark::DoNotOptimize(buffer.data());
          frames += filled;
          filled = 0;
        }
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(PlainIma)->Unit(benchmark::kMillisecond);

}  // namespace
