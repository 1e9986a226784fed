// Vorbis streams through the engine's decoder. The input is an Ogg stream (seeds: short
// oggenc-made streams written at build time) whose page checksums are made right again before it
// is decoded, so that the fuzzer's changes reach the Vorbis headers and audio packets instead of
// being dropped with their pages. Each stream is decoded whole through a decoder cursor into a
// buffer at an odd address, restarted and decoded again, and loaded as a data source through the
// engine: no crash, no read or write outside a buffer, nothing beyond the sample count, and a
// stream the decoder refuses does not load.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pell.h"
#include "pell_decoder_stbvorbis.h"
#include "pell_stream_memorybuffer.h"
#include "testkit/OggPages.h"
#include "fuzz_check.h"

namespace {

constexpr std::int32_t kRequestBytes = 4096;
constexpr std::uint8_t kGuard = 0x5A;

// Frames up to the end (bounded), never more than the sample count.
void PlayToEnd(pell::DecoderCursorInterface* cursor, const pell::TrackParams& t) {
  // One byte in front, so every request lands at an odd address, and guard bytes behind.
  std::vector<std::uint8_t> buffer(1 + kRequestBytes + 16, kGuard);
  std::int64_t frames = 0;
  for (int i = 0; i < 4096 && cursor->HasData(); ++i) {
    const std::int32_t ask = kRequestBytes - 2 * (i % 3);
    // Fresh guards each time: an earlier, longer request may fill bytes a shorter one must leave.
    std::fill(buffer.begin(), buffer.end(), kGuard);
    const std::int32_t n = cursor->Decode(buffer.data() + 1, ask);
    fuzz::Check(n >= 0 && n <= ask && n % (2 * t.channels) == 0);
    fuzz::Check(buffer[0] == kGuard);
    for (std::size_t k = 1 + static_cast<std::size_t>(ask); k < buffer.size(); ++k) fuzz::Check(buffer[k] == kGuard);
    if (n == 0) break;
    frames += n / (2 * t.channels);
  }
  fuzz::Check(frames <= t.sampleCount);
}

// Whether the decoder accepts the stream, after playing it twice.
bool Decode(const std::string& bytes) {
  pell::StreamMemoryBufferParams params{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false};
  auto stream = pell::StreamMemoryBufferFactory(&params);
  auto decoder = pell::DecoderStbVorbisFactory(nullptr);
  pell::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
  pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
  fuzz::Check(cursor != nullptr);
  const pell::TrackParams t = cursor->GetTrackParams();
  const bool accepted = t.channels != 0;
  if (accepted) {
    fuzz::Check(t.channels >= 1 && t.bitsPerSample == 16 && t.sampleRate > 0 && t.sampleCount >= 0);
    PlayToEnd(cursor, t);
    fuzz::Check(cursor->Seek(1) == -1);
    if (cursor->Seek(0) == 0) PlayToEnd(cursor, t);
    cursor->SetLoop(true);
    std::int16_t looped[512];
    for (int i = 0; i < 4; ++i) cursor->Decode(looped, sizeof(looped));
  } else {
    fuzz::Check(t.sampleCount == 0 && !cursor->HasData() && cursor->Seek(0) == -1);
  }
  pell::JsonDebugWriter writer;
  fuzz::Check(cursor->Describe(&writer, ~0ull) == 0);
  decoder->DestroyCursor(cursor);
  stream->DestroyCursor(streamCursor);
  return accepted;
}

pell::PellEngine* Engine() {
  static pell::PellEngine* engine = [] {
    pell::PellEngine* e = pell::GetPellEngine();
    e->SetStartsThreads(false);
    e->Initialize();
    return e;
  }();
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  testkit::FixOggChecksums(bytes);
  const bool accepted = Decode(bytes);

  const pell::StreamMemoryBufferParams memory{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false};
  pell::DataSourceParams params;
  params.streamType = pell::kStreamTypeMemoryBuffer;
  params.streamParameters = &memory;
  params.decoderType = pell::kDecoderTypeStbVorbis;
  {
    const pell::DataSourceHandle handle = Engine()->LoadDataSource(params);
    fuzz::Check(handle.IsEmpty() == !accepted);
  }
  // The released source goes now, before its borrowed bytes do.
  Engine()->RunSourceStep();
  return 0;
}
