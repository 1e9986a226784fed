/*
 * Assembles RIFF bytes in memory: each call appends to chunks_ and returns the builder, so the
 * order of calls is the order of chunks in the file. Bytes puts the header in front of a copy and
 * leaves the builder unchanged, so more chunks can be added afterwards.
 */
#include "testkit/WavBuilder.h"

#include <algorithm>
#include <cmath>

#include "testkit/LittleEndian.h"

namespace testkit {

WavBuilder& WavBuilder::Chunk(const std::string& id, const std::string& body, bool pad) {
  chunks_ += id.substr(0, 4);
  Put32(chunks_, static_cast<std::uint32_t>(body.size()));
  chunks_ += body;
  // RIFF chunks start at even offsets, but the pad byte is not part of the chunk's size: a body of
  // 3 bytes writes size 3 and takes 4.
  if (pad && body.size() % 2) chunks_.push_back('\0');
  return *this;
}

WavBuilder& WavBuilder::Format(const WavFormatFields& f) {
  std::string body;
  Put16(body, f.formatTag);
  Put16(body, f.channels);
  Put32(body, f.sampleRate);
  // With the default fields this gives 44100 * 2 = 88200.
  Put32(body, f.byteRate ? f.byteRate : f.sampleRate * f.blockAlign);
  Put16(body, f.blockAlign);
  Put16(body, f.bitsPerSample);
  body += f.extension;
  return Chunk("fmt ", body);
}

WavBuilder& WavBuilder::Fact(std::uint32_t frames) {
  std::string body;
  Put32(body, frames);
  return Chunk("fact", body);
}

WavBuilder& WavBuilder::Data(const std::string& bytes) { return Chunk("data", bytes); }

WavBuilder& WavBuilder::Raw(const std::string& bytes) {
  chunks_ += bytes;
  return *this;
}

// The 4 added bytes are the form name: with 36 bytes of chunks the size word is 40 and the file
// has 48 bytes.
std::string WavBuilder::Bytes() const { return Bytes(static_cast<std::uint32_t>(chunks_.size() + 4)); }

std::string WavBuilder::Bytes(std::uint32_t riffSize, const std::string& form) const {
  std::string out = "RIFF";
  Put32(out, riffSize);
  out += form.substr(0, 4);
  out += chunks_;
  return out;
}

std::string Pcm16Bytes(const std::vector<std::int16_t>& samples) {
  std::string out;
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

std::string MsAdpcmExtension(std::uint16_t samplesPerBlock,
                             const std::vector<std::pair<std::int16_t, std::int16_t>>& coefficients, int count) {
  std::string out;
  // The size follows the pairs really written, even when `count` overrides the number below: seven
  // pairs give 32.
  Put16(out, static_cast<std::uint32_t>(4 + 4 * coefficients.size()));
  Put16(out, samplesPerBlock);
  Put16(out, static_cast<std::uint32_t>(count >= 0 ? count : static_cast<int>(coefficients.size())));
  for (const auto& [c1, c2] : coefficients) {
    Put16(out, static_cast<std::uint16_t>(c1));
    Put16(out, static_cast<std::uint16_t>(c2));
  }
  return out;
}

std::vector<std::pair<std::int16_t, std::int16_t>> StandardMsAdpcmCoefficients() {
  return {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
}

std::string ToneWav(double seconds, const std::vector<double>& frequencies, double amplitude) {
  const std::size_t count = static_cast<std::size_t>(seconds * 44100);
  std::vector<std::int16_t> samples(count);
  const double fade = 0.005 * 44100;
  for (std::size_t i = 0; i < count; ++i) {
    double sum = 0;
    for (const double f : frequencies) sum += std::sin(2 * M_PI * f * static_cast<double>(i) / 44100);
    // The fade spans 220.5 samples. The first sample is exactly 0 and the last is 1/220.5 of full
    // level, as count - i never falls below 1.
    const double edge = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - i) / fade});
    // Dividing by the number of tones keeps the result within the amplitude, so an amplitude up to
    // 32767 fits 16 bits. No frequencies give silence.
    const double mean = frequencies.empty() ? 0.0 : sum / static_cast<double>(frequencies.size());
    samples[i] = static_cast<std::int16_t>(amplitude * edge * mean);
  }
  WavBuilder wav;
  wav.Format({}).Data(Pcm16Bytes(samples));
  return wav.Bytes();
}

}  // namespace testkit
