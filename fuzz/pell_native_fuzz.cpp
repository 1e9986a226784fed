// The native music container on arbitrary input: the container reader, then, for a file it takes,
// decoding with state requests, rewinds, resets and a second cursor, bounded. No crash, no read
// outside the input, and nothing written beyond what was asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pell_decoder_native.h"
#include "pell_stream_memorybuffer.h"
#include "fuzz_check.h"

namespace {

constexpr std::int16_t kGuard = 0x5A5A;

// The seed alone picks request sizes, state requests and rewinds, so the same input replays the
// same calls.
void Play(pell::DecoderNativeCursor* cursor, const pell::NativeContainer& container, std::uint32_t seed) {
  const pell::TrackParams& t = cursor->GetTrackParams();
  // Without channels a decode must give 0 bytes; returning here also keeps frameBytes, a divisor
  // below, from being 0.
  if (t.channels == 0) {
    std::int16_t none[8];
    fuzz::Check(cursor->Decode(none, sizeof(none)) == 0);
    return;
  }
  fuzz::Check(t.channels >= 1 && t.channels <= 8 && t.bitsPerSample == 16 && t.sampleRate > 0);
  const std::int32_t frameBytes = 2 * t.channels;
  // Room for the largest request, 1024 frames, plus 16 guard samples: 2064 samples for stereo.
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(1024 * t.channels) + 16, kGuard);
  for (int call = 0; call < 48 && cursor->HasData(); ++call) {
    seed = seed * 1103515245u + 12345u;
    const std::int32_t frames = 1 + static_cast<std::int32_t>((seed >> 16) % 1024);
    const std::int32_t n = cursor->Decode(buffer.data(), frames * frameBytes);
    fuzz::Check(n >= 0 && n <= frames * frameBytes && n % frameBytes == 0);
    for (std::size_t i = static_cast<std::size_t>(1024 * t.channels); i < buffer.size(); ++i)
      fuzz::Check(buffer[i] == kGuard);
    // The count test also protects the modulo from a zero divisor.
    if (container.StateCount() > 0 && (seed & 7) == 0) {
      const char* name = container.StateName(static_cast<std::int32_t>((seed >> 8) % container.StateCount()));
      cursor->IsStateTransitionAllowed(name);
      cursor->RequestState(name);
    }
    // Half the rewindable bytes, rounded down to whole frames: 4098 in stereo gives 2049, then
    // 2048. The low bits that choose a rewind never choose a state request in the same call.
    if ((seed & 15) == 3) cursor->Rewind(cursor->GetRewindableBytes() / 2 / frameBytes * frameBytes);
    // Leaves up to seven more calls to decode after the reset.
    if (call == 40) cursor->Reset();
  }
  pell::JsonDebugWriter writer;
  cursor->Describe(&writer, ~0ull);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The cap of 1 MiB also keeps the cast of size to 32 bits exact.
  if (size > (1u << 20)) return 0;
  pell::StreamMemoryBufferParams params{data, static_cast<std::int32_t>(size), false, false};
  auto stream = pell::StreamMemoryBufferFactory(&params);
  if (!stream) return 0;
  auto decoder = pell::DecoderNativeFactory(nullptr);
  auto* native = static_cast<pell::DecoderNative*>(decoder.get());
  // Both passes share one decoder and its container, but the seeds differ by one, so the request
  // sizes vary.
  for (int i = 0; i < 2; ++i) {
    pell::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
    if (auto* music = kiv::Cast<pell::DecoderNativeCursor>(cursor)) {
      Play(music, native->Container(), static_cast<std::uint32_t>(size) + static_cast<std::uint32_t>(i));
    }
    // The decoder cursor goes before the stream cursor it was created over.
    decoder->DestroyCursor(cursor);
    stream->DestroyCursor(streamCursor);
  }
  return 0;
}
