#pragma once
// Builds RIFF/WAVE files chunk by chunk, so tests can make the exact layouts they need: any chunk
// order, chunks of odd size (with their pad byte), wrong sizes, missing chunks, single ADPCM blocks.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// The 16 bytes of a "fmt " chunk, and what follows them in the chunk.
struct WavFormatFields {
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 44100;
  std::uint32_t byteRate = 0;  // 0: sample rate x block align
  std::uint16_t blockAlign = 2;
  std::uint16_t bitsPerSample = 16;
  std::string extension;
};

class WavBuilder {
 public:
  // A chunk with its header; a body of odd size is followed by a pad byte unless `pad` is false.
  WavBuilder& Chunk(const std::string& id, const std::string& body, bool pad = true);
  WavBuilder& Format(const WavFormatFields& format);
  WavBuilder& Fact(std::uint32_t frames);
  WavBuilder& Data(const std::string& bytes);
  // Bytes as they stand, after the chunks so far.
  WavBuilder& Raw(const std::string& bytes);

  // "RIFF", the size of what follows (or `riff_size`), "WAVE" (or `form`), then the chunks.
  std::string Bytes() const;
  std::string Bytes(std::uint32_t riffSize, const std::string& form = "WAVE") const;
  // The chunks alone.
  const std::string& Chunks() const { return chunks_; }

 private:
  std::string chunks_;
};

// Little-endian 16-bit samples.
std::string Pcm16Bytes(const std::vector<std::int16_t>& samples);

// The MS ADPCM part of a "fmt " chunk after its 16 bytes: extension size, samples per block, the
// coefficient count and the pairs. `count` overrides the count written (for damaged headers).
std::string MsAdpcmExtension(std::uint16_t samplesPerBlock,
                             const std::vector<std::pair<std::int16_t, std::int16_t>>& coefficients, int count = -1);
// The seven coefficient pairs every MS ADPCM encoder writes.
std::vector<std::pair<std::int16_t, std::int16_t>> StandardMsAdpcmCoefficients();

// A whole mono 16-bit 44.1 kHz WAV file: the mean of sine tones of the given frequencies scaled to
// `amplitude`, faded in and out over 5 ms so it starts and ends without a click.
std::string ToneWav(double seconds, const std::vector<double>& frequencies, double amplitude);

}  // namespace testkit
