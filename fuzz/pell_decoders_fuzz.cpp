// The audio engine's decoders of outside bytes on arbitrary input: the wave decoder (RIFF walk,
// PCM, IMA and MS ADPCM sub-decoders), the Musepack cursor over libmpcdec, and both ADPCM block
// decoders on their own. Each one decodes, seeks and loops a bounded amount; no crash, no read
// outside the input, and nothing written beyond what was asked for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "pell_adpcm.h"
#include "pell_decoder_mpc8.h"
#include "pell_decoder_mswav.h"
#include "pell_stream_memorybuffer.h"
#include "fuzz_check.h"

namespace {

// Output with guard words behind it, so a decoder writing past its request shows.
constexpr std::int32_t kRequestBytes = 4096;
constexpr std::int16_t kGuard = 0x5A5A;

void Play(pell::DecoderCursorInterface* cursor) {
  const pell::TrackParams& t = cursor->GetTrackParams();
  if (t.channels == 0) {
    std::int16_t none[8];
    fuzz::Check(cursor->Decode(none, sizeof(none)) == 0);
    return;
  }
  fuzz::Check(t.channels >= 1 && t.channels <= 2 && t.bitsPerSample == 16 && t.sampleRate > 0 && t.sampleCount > 0);
  std::vector<std::int16_t> buffer(kRequestBytes / 2 + 16, kGuard);
  auto decode = [&](std::int32_t bytes) {
    const std::int32_t n = cursor->Decode(buffer.data(), bytes);
    fuzz::Check(n >= 0 && n <= bytes && n % (2 * t.channels) == 0);
    for (std::size_t i = kRequestBytes / 2; i < buffer.size(); ++i) fuzz::Check(buffer[i] == kGuard);
    return n;
  };
  // To the end (bounded), then seeks, then looping across the end.
  for (int i = 0; i < 64 && cursor->HasData(); ++i) {
    if (decode(kRequestBytes - 2 * (i % 3)) == 0) break;
  }
  const std::int32_t targets[] = {0, t.sampleCount / 2, t.sampleCount - 1, t.sampleCount, t.sampleCount + 5, -1};
  for (std::int32_t target : targets) {
    cursor->Seek(target);
    if (cursor->HasData()) decode(1024);
  }
  cursor->SetLoop(true);
  cursor->Seek(t.sampleCount > 10 ? t.sampleCount - 10 : 0);
  for (int i = 0; i < 8; ++i) decode(kRequestBytes);
  cursor->Seek(std::numeric_limits<std::int32_t>::max());
  cursor->HasData();
  pell::JsonDebugWriter writer;
  fuzz::Check(cursor->Describe(&writer, ~0ull) == 0);
}

void Decode(pell::DecoderFactory factory, const std::uint8_t* data, std::size_t size) {
  pell::StreamMemoryBufferParams params{data, static_cast<std::int32_t>(size), false, false};
  auto stream = pell::StreamMemoryBufferFactory(&params);
  auto decoder = factory(nullptr);
  pell::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
  // Two cursors: the first parses, the second reads what the first parsed.
  for (int i = 0; i < 2; ++i) {
    pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
    fuzz::Check(cursor != nullptr);
    if (streamCursor) streamCursor->Seek(0, 0);
    Play(cursor);
    decoder->DestroyCursor(cursor);
  }
  stream->DestroyCursor(streamCursor);
}

// The block decoders alone: the first bytes choose the channels and the coefficient table.
void DecodeBlocks(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::int32_t channels = data[0] % 10;
  const std::int32_t count = data[1] % 9;
  const std::uint8_t* block = data + 2;
  const auto bytes = static_cast<std::int32_t>(std::min<std::size_t>(size - 2, 2048));
  std::vector<std::int16_t> out(static_cast<std::size_t>(pell::AdpcmMaxSamples(bytes)) + 16, kGuard);
  const std::int32_t ima = pell::ImaAdpcmDecodeBlock(block, bytes, channels, out.data());
  fuzz::Check(ima >= 0 && static_cast<std::int64_t>(ima) * channels <= pell::AdpcmMaxSamples(bytes));
  pell::MsAdpcmCoefficient coefficients[8] = {{256, 0}, {512, -256}, {0, 0},      {192, 64},
                                              {240, 0}, {460, -208}, {392, -232}, {-32768, 32767}};
  const std::int32_t ms = pell::MsAdpcmDecodeBlock(block, bytes, channels, coefficients, count, out.data());
  fuzz::Check(ms >= 0 && static_cast<std::int64_t>(ms) * channels <= pell::AdpcmMaxSamples(bytes));
  for (std::size_t i = out.size() - 16; i < out.size(); ++i) fuzz::Check(out[i] == kGuard);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Decode(pell::DecoderMSWavFactory, data, size);
  Decode(pell::DecoderMPC8Factory, data, size);
  DecodeBlocks(data, size);
  return 0;
}
