// Decoding a minute of an mpcenc-made stereo stream (44 100 Hz) held in memory: through the
// engine's Musepack cursor in the engine's 250 ms buffers, against libmpcdec's own frame loop over
// the same bytes with a plain reader (LibraryDecodeOnly, the anchor: the library's float samples,
// nothing converted). LibraryFrameLoop is a figure beside it: the same loop turning each frame into
// 16-bit samples the plain way, a floor in double per sample.
#include <benchmark/benchmark.h>
#include <mpc/mpcdec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "pell_decoder_mpc8.h"
#include "pell_stream_memorybuffer.h"
#include "testkit/ToolFiles.h"

namespace {

// Three benchmarks decode the same file, read from disk once and kept in memory for the whole run.
// One goes through the engine's stream and decoder cursors, the other two drive the library's
// demuxer through five callbacks over a MemoryReader. Each iteration starts from fresh cursors or
// a fresh demuxer and decodes to the end. An unopened file yields an empty string, on which each
// benchmark skips itself.
std::string LoadStream() {
  std::string bytes;
  FILE* f = std::fopen((testkit::ToolSoundsDir() + "/long_stereo.mpc").c_str(), "rb");
  if (!f) return bytes;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

const std::string& Stream() {
  // Initialized on the first call only, so a failed load is remembered too, and pointers into the
  // bytes stay valid between benchmarks.
  static const std::string bytes = LoadStream();
  return bytes;
}

void EngineCursor(benchmark::State& state) {
  const std::string& bytes = Stream();
  if (bytes.empty()) {
    state.SkipWithError("long_stereo.mpc is missing");
    return;
  }
  pell::StreamMemoryBufferParams params{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false};
  auto stream = pell::StreamMemoryBufferFactory(&params);
  auto decoder = pell::DecoderMPC8Factory(nullptr);
  // Two channels of two bytes at 44100 Hz for a quarter second: 44100 bytes, or 11025 frames.
  const std::int32_t bufferBytes = 2 * 2 * 44100 / 4;
  std::vector<std::int16_t> buffer(bufferBytes / 2);
  std::int64_t frames = 0;
  for (auto _ : state) {
    pell::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
    while (cursor->HasData()) {
      const std::int32_t n = cursor->Decode(buffer.data(), bufferBytes);
      if (n <= 0) break;
      // Decode returns bytes, and a stereo 16-bit frame takes 4, so a full buffer adds 11025.
      frames += n / 4;
    }
    benchmark::DoNotOptimize(buffer.data());
    // The decoder cursor was created over the stream cursor, so it goes first.
    decoder->DestroyCursor(cursor);
    stream->DestroyCursor(streamCursor);
  }
  // frames grows over all iterations and kAvgIterations divides it by their number, leaving the
  // frames of one decode. The three counters can then be compared to check that equal work was
  // done.
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(EngineCursor)->Unit(benchmark::kMillisecond);

// Borrows the string; position stays between 0 and its size, which Read and Seek both keep.
struct MemoryReader {
  const std::string* bytes;
  std::int32_t position = 0;
};

mpc_int32_t Read(mpc_reader* r, void* out, mpc_int32_t size) {
  auto* m = static_cast<MemoryReader*>(r->data);
  // Cuts the request to what is left: with 10 bytes remaining, asking for 16 copies 10, and at the
  // end 0. A negative size also becomes 0.
  const std::int32_t n = std::max(0, std::min(size, static_cast<std::int32_t>(m->bytes->size()) - m->position));
  std::memcpy(out, m->bytes->data() + m->position, static_cast<std::size_t>(n));
  m->position += n;
  return n;
}
mpc_bool_t Seek(mpc_reader* r, mpc_int32_t offset) {
  auto* m = static_cast<MemoryReader*>(r->data);
  // An offset equal to the size is accepted as the end position; a refused seek leaves the
  // position unchanged.
  if (offset < 0 || offset > static_cast<std::int32_t>(m->bytes->size())) return false;
  m->position = offset;
  return true;
}
mpc_int32_t Tell(mpc_reader* r) { return static_cast<MemoryReader*>(r->data)->position; }
mpc_int32_t Size(mpc_reader* r) {
  return static_cast<std::int32_t>(static_cast<MemoryReader*>(r->data)->bytes->size());
}
mpc_bool_t CanSeek(mpc_reader*) { return true; }

void LibraryDecodeOnly(benchmark::State& state) {
  const std::string& bytes = Stream();
  if (bytes.empty()) {
    state.SkipWithError("long_stereo.mpc is missing");
    return;
  }
  std::vector<MPC_SAMPLE_FORMAT> samples(MPC_DECODER_BUFFER_LENGTH);
  std::int64_t frames = 0;
  for (auto _ : state) {
    MemoryReader memory{&bytes};
    // The demuxer works through this reader and the memory behind it, so both are declared before
    // it and outlive mpc_demux_exit.
    mpc_reader reader{Read, Seek, Tell, Size, CanSeek, &memory};
    mpc_demux* demux = mpc_demux_init(&reader);
    for (;;) {
      mpc_frame_info frame{};
      frame.buffer = samples.data();
      // The library reports the end of the stream with bits set to -1 while the status is still
      // OK, so both are tested.
      if (mpc_demux_decode(demux, &frame) != MPC_STATUS_OK || frame.bits == -1) break;
      frames += frame.samples;
      benchmark::DoNotOptimize(samples.data());
    }
    mpc_demux_exit(demux);
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(LibraryDecodeOnly)->Unit(benchmark::kMillisecond);

void LibraryFrameLoop(benchmark::State& state) {
  const std::string& bytes = Stream();
  if (bytes.empty()) {
    state.SkipWithError("long_stereo.mpc is missing");
    return;
  }
  std::vector<MPC_SAMPLE_FORMAT> samples(MPC_DECODER_BUFFER_LENGTH);
  std::vector<std::int16_t> out(MPC_DECODER_BUFFER_LENGTH);
  std::int64_t frames = 0;
  for (auto _ : state) {
    MemoryReader memory{&bytes};
    mpc_reader reader{Read, Seek, Tell, Size, CanSeek, &memory};
    mpc_demux* demux = mpc_demux_init(&reader);
    for (;;) {
      mpc_frame_info frame{};
      frame.buffer = samples.data();
      if (mpc_demux_decode(demux, &frame) != MPC_STATUS_OK || frame.bits == -1) break;
      // frame.samples counts per channel, and the stereo samples are interleaved, hence twice as
      // many values.
      for (std::uint32_t i = 0; i < frame.samples * 2; ++i) {
        // Floor rounds down where a plain cast would go toward zero: -0.25 after scaling becomes
        // -1, not 0. A sample of 1.0 scales to 32768 and is clamped to 32767.
        const double v = std::floor(static_cast<double>(samples[i]) * 32768.0);
        out[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
      }
      frames += frame.samples;
    }
    benchmark::DoNotOptimize(out.data());
    mpc_demux_exit(demux);
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(LibraryFrameLoop)->Unit(benchmark::kMillisecond);

}  // namespace
