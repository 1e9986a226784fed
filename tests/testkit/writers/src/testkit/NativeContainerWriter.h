#pragma once
// Writes native music containers ("PelN"): the header, the chunks (format, segments, cues,
// playlists, groups, elements, states, transitions, rules, MS ADPCM coefficients) and the segment
// data. Tests describe a piece with the Add functions and take Bytes(), or take the chunks, change
// or reorder them and Assemble() malformed files. Coded PCM segments carry their segment number
// and frame index in their samples, so a test reads which segment sounds where and at what gain.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct NativeRuleSpec {
  std::uint32_t jumpMode = 0;
  std::uint32_t syncType = 0;
  std::uint32_t preEntry = 0;
  std::uint32_t postExit = 0;
  float fadeInTime = 0;
  float fadeInOffset = 0;
  float fadeOutTime = 0;
  float fadeOutOffset = 0;
};

struct NativeChunk {
  std::string id;
  std::string body;
};

class NativeContainerWriter {
 public:
  // The format chunk's fields.
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 2;
  std::uint32_t sampleRate = 44100;
  std::uint16_t blockAlign = 4;
  // MS ADPCM coefficients ("Msae" is written when there are any).
  std::uint16_t msSamplesPerBlock = 0;
  std::vector<std::pair<std::int16_t, std::int16_t>> msCoefficients;

  // Each returns the index of what it added (groups and elements: within their playlist).
  int AddSegment(const std::string& data, std::int32_t frames);
  void AddCue(std::int32_t kind, std::int32_t segment, std::int32_t position);
  int AddPlaylist(std::int32_t mode = 0, std::int32_t loopCount = 1);
  int AddGroup(std::int32_t playlist, std::uint32_t kind = 0, std::int32_t loopCount = 1, std::int32_t pickLimit = -1,
               std::int32_t avoidRepeat = 0);
  int AddElement(std::int32_t playlist, std::int32_t group, std::int32_t segment, std::int32_t loopCount = 1,
                 std::int32_t preEntry = 0, std::int32_t postExit = 0, std::int32_t weight = 1);
  int AddState(const std::string& name, std::int32_t playlist);
  int AddRule(const NativeRuleSpec& rule);
  void AddTransition(std::int32_t from, std::int32_t to, std::int32_t rule, std::int32_t reset = 0);
  // A state whose playlist plays one segment once per element, in order, `loop_count` times.
  int AddSequenceState(const std::string& name, const std::vector<int>& segments, std::int32_t loopCount = 1);

  // The chunks in the order a well-formed file has them.
  std::vector<NativeChunk> Chunks() const;
  // The segments' bytes, one after the other.
  std::string SegmentData() const;
  std::string Bytes() const { return Assemble(Chunks(), SegmentData()); }

  // "PelN", the header length, three zero words, the data offset, the chunks, 8 zero bytes, then
  // the data. `data_offset` overrides the offset written; `header_length` the length.
  static std::string Assemble(const std::vector<NativeChunk>& chunks, const std::string& data,
                              std::int64_t dataOffset = -1, std::uint32_t headerLength = 16);
  // One chunk with its header; `length` overrides the length written.
  static std::string ChunkBytes(const NativeChunk& chunk, std::int64_t length = -1);

 private:
  struct Segment {
    std::int32_t offset;
    std::int32_t size;
    std::int32_t frames;
  };
  struct Group {
    std::int32_t playlist;
    std::uint32_t kind;
    std::int32_t avoidRepeat;
    std::int32_t loopCount;
    std::int32_t pickLimit;
  };
  struct Element {
    std::int32_t playlist, element, group, segment, preEntry, postExit, loopCount, weight;
  };
  std::string data_;
  std::vector<Segment> segments_;
  std::vector<std::int32_t> cues_;  // kind, segment, position
  std::vector<std::pair<std::int32_t, std::int32_t>> playlists_;
  std::vector<int> groupsPerPlaylist_;
  std::vector<int> elementsPerPlaylist_;
  std::vector<Group> groups_;
  std::vector<Element> elements_;
  std::vector<std::pair<std::int32_t, std::string>> states_;
  std::vector<std::int32_t> transitions_;  // from, to, rule, reset
  std::vector<NativeRuleSpec> rules_;
};

// The coding and data of a RIFF/WAVE file (the MS ADPCM coefficients too), for containers whose
// segments are cut from the file's data.
struct WavParts {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t samplesPerBlock = 0;  // ADPCM
  std::vector<std::pair<std::int16_t, std::int16_t>> coefficients;
  std::string data;
};
WavParts ReadWavParts(const std::string& wav);
// A writer whose format is the WAV's coding, with no segments yet.
NativeContainerWriter NativeWriterFor(const WavParts& wav);

// The sample a coded PCM segment holds: channel 0 is 1000 x (segment + 1), every other channel the
// frame index modulo 30000.
std::int16_t NativeCodedSample(int segment, std::int32_t frame, int channel);
// A coded PCM segment of 16-bit frames.
std::string NativeCodedPcm(int segment, std::int32_t frames, int channels = 2);
// A PCM segment whose every sample is `value`.
std::string NativeConstantPcm(std::int16_t value, std::int32_t frames, int channels = 2);

}  // namespace testkit
