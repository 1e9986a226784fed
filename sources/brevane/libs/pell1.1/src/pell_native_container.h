#pragma once
// The tables of a native music container ("PelN"), as the decoder reads them once and every cursor
// of it then shares them read-only: the format, the segments with their cue lists, the states with
// their names and playlists, the transition rules and the state-to-state transition matrix, and
// the MS ADPCM coefficients.
//
// File layout (little-endian): "PelN", u32 header length (16), three unread u32, u32 data offset
// D; the chunk area from 24 up to D - 8; 8 unread bytes; the segment data from D. A chunk is a u32
// identifier, a u32 body length and the body; most bodies are a u32 count and that many entries of
// one size.
#include <cstdint>

#include "pell_adpcm.h"
#include "pell_memory.h"

namespace pell {

constexpr std::uint16_t kNativeFormatPcm = 1;
constexpr std::uint16_t kNativeFormatMsAdpcm = 2;
constexpr std::uint16_t kNativeFormatImaAdpcm = 17;
constexpr std::uint16_t kNativeFormatMusepack = 2048;

// Gains of segment fades: 2^30 is unity.
constexpr std::int32_t kNativeUnityGain = 0x40000000;

struct NativeFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t blockAlign = 0;  // bytes per ADPCM block; bytes per frame for PCM
  std::uint16_t bitsPerSample = 0;
  std::uint32_t unused = 0;
};
static_assert(sizeof(NativeFormat) == 16);

struct NativeHeader {
  char magic[4] = {};
  std::uint32_t headerLength = 0;
  std::uint8_t body[16] = {};  // the last word is the data offset
  char formatId[4] = {};
  std::uint32_t formatLength = 0;
  NativeFormat format;
};

struct SegmentInfo {
  std::int32_t dataOffset = 0;  // from the data offset D
  std::int32_t dataSize = 0;
  std::int32_t sampleCount = 0;  // frames
  std::int32_t unused[3] = {};
};
static_assert(sizeof(SegmentInfo) == 24);

struct TransitionRule {
  std::uint32_t jumpMode = 0;  // 1: the destination continues at the source's position
  std::uint32_t syncType = 0;  // 0..6
  std::uint32_t preEntry = 0;  // given to the destination
  std::uint32_t postExit = 0;  // given to the source
  float fadeInTime = 0;
  float fadeInOffset = 0;
  float fadeOutTime = 0;
  float fadeOutOffset = 0;
  std::uint32_t unused = 0;
};
static_assert(sizeof(TransitionRule) == 36);

struct StateTransition {
  std::int32_t rule = -1;
  std::int32_t reset = 0;
};

constexpr std::int32_t kMaxMsAdpcmCoefficients = 256;

struct FmtExtendedInfos {
  std::uint16_t chunkLength = 0;
  std::uint16_t samplesPerBlock = 0;
  std::uint16_t coefficientCount = 0;
  MsAdpcmCoefficient coefficients[kMaxMsAdpcmCoefficients] = {};
};

struct NativeStateName {
  PellText name;
  std::int32_t state = 0;
};

// Cue list of a segment: 0 start, 1 entry cue, 2 exit cue, custom cues, last the segment end.
using NativeCueList = PellArray<std::int32_t>;

struct NativeContainer {
  NativeHeader header;
  std::int32_t dataOffset = 0;
  PellArray<SegmentInfo> segments;
  PellArray<NativeCueList> cues;
  PellArray<std::int32_t> statePlaylists;  // per state
  PellArray<TransitionRule> rules;
  PellArray<StateTransition> matrix;      // states x states, [from * states + to]
  PellArray<NativeStateName> stateNames;  // sorted by name (byte-wise)
  PellUnique<FmtExtendedInfos> msadpcm;   // present once "Msae" was read

  const NativeFormat& Format() const { return header.format; }
  std::int32_t StateCount() const { return static_cast<std::int32_t>(statePlaylists.Size()); }
  std::int32_t SegmentCount() const { return static_cast<std::int32_t>(segments.Size()); }
  const StateTransition& Transition(std::int32_t from, std::int32_t to) const {
    return matrix[static_cast<std::size_t>(from) * statePlaylists.Size() + static_cast<std::size_t>(to)];
  }
  // Cue i of a segment; 0 for a segment or cue that does not exist.
  std::int32_t Cue(std::int32_t segment, std::size_t i) const;
  // The segment's last cue (its end); 0 for a segment that does not exist.
  std::int32_t LastCue(std::int32_t segment) const;
  // The state with this name, or -1.
  std::int32_t FindState(const char* name) const;
  // The name of a state, or null.
  const char* StateName(std::int32_t state) const;
};

}  // namespace pell
