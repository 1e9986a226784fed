/*
 * Collects a music piece in flat lists and turns them into a container file. The Add functions
 * append to the lists and hand out the indices that later calls refer to, so a playlist has to
 * exist before its groups and elements. Chunks() serialises each list into a chunk body without
 * changing the writer, and Assemble() joins any chunks and data into a file, which lets a test
 * alter them in between. ReadWavParts and NativeWriterFor carry the coding of a WAV over to a new
 * writer, and the PCM functions make segment data.
 */
#include "testkit/NativeContainerWriter.h"

#include "testkit/LittleEndian.h"

namespace testkit {

namespace {

// The entries are already serialised; the count is taken on trust, so the caller must derive it
// from the same list.
std::string Table(std::size_t count, const std::string& entries) {
  std::string body;
  Put32(body, static_cast<std::uint32_t>(count));
  return body + entries;
}

}  // namespace

int NativeContainerWriter::AddSegment(const std::string& data, std::int32_t frames) {
  // The offset is the length of the data so far, so it must be read before the append below.
  // Segments of 400 and 200 bytes get offsets 0 and 400, counted from the start of the data area
  // and not of the file.
  segments_.push_back({static_cast<std::int32_t>(data_.size()), static_cast<std::int32_t>(data.size()), frames});
  data_ += data;
  return static_cast<int>(segments_.size()) - 1;
}

void NativeContainerWriter::AddCue(std::int32_t kind, std::int32_t segment, std::int32_t position) {
  cues_.insert(cues_.end(), {kind, segment, position});
}

int NativeContainerWriter::AddPlaylist(std::int32_t mode, std::int32_t loopCount) {
  playlists_.emplace_back(mode, loopCount);
  // Both counter lists grow together with playlists_, as AddGroup and AddElement index them by
  // playlist.
  groupsPerPlaylist_.push_back(0);
  elementsPerPlaylist_.push_back(0);
  return static_cast<int>(playlists_.size()) - 1;
}

int NativeContainerWriter::AddGroup(std::int32_t playlist, std::uint32_t kind, std::int32_t loopCount,
                                    std::int32_t pickLimit, std::int32_t avoidRepeat) {
  // The stored order differs from the parameter order: avoidRepeat comes before loopCount and
  // pickLimit.
  groups_.push_back({playlist, kind, avoidRepeat, loopCount, pickLimit});
  // Returns the count before the increment, so numbering restarts at 0 in each playlist. A
  // playlist index that was never handed out makes at() throw.
  return groupsPerPlaylist_.at(static_cast<std::size_t>(playlist))++;
}

int NativeContainerWriter::AddElement(std::int32_t playlist, std::int32_t group, std::int32_t segment,
                                      std::int32_t loopCount, std::int32_t preEntry, std::int32_t postExit,
                                      std::int32_t weight) {
  // Elements are numbered through the whole playlist, not per group: after two elements in group
  // 0, the first one in group 1 is number 2. The group and segment indices are stored unchecked.
  const int element = elementsPerPlaylist_.at(static_cast<std::size_t>(playlist))++;
  elements_.push_back({playlist, element, group, segment, preEntry, postExit, loopCount, weight});
  return element;
}

int NativeContainerWriter::AddState(const std::string& name, std::int32_t playlist) {
  states_.emplace_back(playlist, name);
  return static_cast<int>(states_.size()) - 1;
}

int NativeContainerWriter::AddRule(const NativeRuleSpec& rule) {
  rules_.push_back(rule);
  return static_cast<int>(rules_.size()) - 1;
}

void NativeContainerWriter::AddTransition(std::int32_t from, std::int32_t to, std::int32_t rule, std::int32_t reset) {
  // Kept as a flat run of four numbers per transition, which Chunks() writes in this order and
  // divides by 4 for the count.
  transitions_.insert(transitions_.end(), {from, to, rule, reset});
}

int NativeContainerWriter::AddSequenceState(const std::string& name, const std::vector<int>& segments,
                                            std::int32_t loopCount) {
  // The loop count goes to the playlist, while each element plays once. Segments {2, 2, 5} make
  // three elements in one group, and the whole run of three is what repeats.
  const int playlist = AddPlaylist(0, loopCount);
  const int group = AddGroup(playlist);
  for (int segment : segments) AddElement(playlist, group, segment);
  return AddState(name, playlist);
}

std::vector<NativeChunk> NativeContainerWriter::Chunks() const {
  std::vector<NativeChunk> chunks;
  std::string format;
  Put16(format, formatTag);
  Put16(format, channels);
  Put32(format, sampleRate);
  Put16(format, blockAlign);
  Put16(format, 16);
  Put32(format, 0);
  chunks.push_back({"Afmt", format});
  // The coefficients follow the format directly. Seven pairs make a body of 2 + 2 + 7 x 4 = 32
  // bytes.
  if (!msCoefficients.empty()) {
    std::string body;
    Put16(body, msSamplesPerBlock);
    Put16(body, static_cast<std::uint32_t>(msCoefficients.size()));
    for (const auto& [c1, c2] : msCoefficients) {
      Put16(body, static_cast<std::uint16_t>(c1));
      Put16(body, static_cast<std::uint16_t>(c2));
    }
    chunks.push_back({"Msae", body});
  }
  // One buffer serves all the tables, so it has to be cleared before each new one.
  std::string entries;
  for (const Segment& s : segments_) {
    Put32(entries, static_cast<std::uint32_t>(s.offset));
    Put32(entries, static_cast<std::uint32_t>(s.size));
    Put32(entries, static_cast<std::uint32_t>(s.frames));
    entries += std::string(12, '\0');
  }
  chunks.push_back({"Segm", Table(segments_.size(), entries)});
  entries.clear();
  for (std::int32_t v : cues_) Put32(entries, static_cast<std::uint32_t>(v));
  // Cues and transitions are left out when there are none; the other tables are written even when
  // empty, with a count of 0.
  if (!cues_.empty()) chunks.push_back({"Cues", Table(cues_.size() / 3, entries)});
  entries.clear();
  for (const auto& [mode, loops] : playlists_) {
    Put32(entries, static_cast<std::uint32_t>(mode));
    Put32(entries, static_cast<std::uint32_t>(loops));
  }
  chunks.push_back({"Plst", Table(playlists_.size(), entries)});
  entries.clear();
  for (const Group& g : groups_) {
    Put32(entries, static_cast<std::uint32_t>(g.playlist));
    Put32(entries, 0);
    Put32(entries, g.kind);
    Put32(entries, static_cast<std::uint32_t>(g.avoidRepeat));
    Put32(entries, static_cast<std::uint32_t>(g.loopCount));
    Put32(entries, static_cast<std::uint32_t>(g.pickLimit));
  }
  chunks.push_back({"Grps", Table(groups_.size(), entries)});
  entries.clear();
  for (const Element& e : elements_) {
    // The order of this list is the file's order: eight words, 32 bytes for each element, with the
    // element's own number ahead of its group.
    for (std::int32_t v : {e.playlist, e.element, e.group, e.segment, e.preEntry, e.postExit, e.loopCount, e.weight}) {
      Put32(entries, static_cast<std::uint32_t>(v));
    }
  }
  chunks.push_back({"Grpe", Table(elements_.size(), entries)});
  entries.clear();
  for (const NativeRuleSpec& r : rules_) {
    Put32(entries, r.jumpMode);
    Put32(entries, r.syncType);
    Put32(entries, r.preEntry);
    Put32(entries, r.postExit);
    // Fade-in comes before fade-out, each as time and then offset. With the four words before and
    // the zero word after, a rule takes 36 bytes.
    const float times[] = {r.fadeInTime, r.fadeInOffset, r.fadeOutTime, r.fadeOutOffset};
    PutFloats(entries, times, 4);
    Put32(entries, 0);
  }
  chunks.push_back({"Rule", Table(rules_.size(), entries)});
  entries.clear();
  for (const auto& [playlist, name] : states_) {
    Put32(entries, static_cast<std::uint32_t>(playlist));
    // Names fill a fixed 28 bytes. Cutting at 27 characters leaves room for at least one closing
    // zero, so a 40-character name loses its last 13.
    std::string padded = name.substr(0, 27);
    padded.resize(28, '\0');
    entries += padded;
  }
  chunks.push_back({"Stat", Table(states_.size(), entries)});
  entries.clear();
  for (std::int32_t v : transitions_) Put32(entries, static_cast<std::uint32_t>(v));
  if (!transitions_.empty()) chunks.push_back({"Trsn", Table(transitions_.size() / 4, entries)});
  return chunks;
}

std::string NativeContainerWriter::SegmentData() const { return data_; }

std::string NativeContainerWriter::ChunkBytes(const NativeChunk& chunk, std::int64_t length) {
  // A longer id is cut to four characters but a shorter one isn't padded, so pass exactly four to
  // keep the length word in place.
  std::string out = chunk.id.substr(0, 4);
  // A false length changes this word alone; the body is still written whole. An override of 0
  // counts as one.
  Put32(out, static_cast<std::uint32_t>(length >= 0 ? length : static_cast<std::int64_t>(chunk.body.size())));
  return out + chunk.body;
}

std::string NativeContainerWriter::Assemble(const std::vector<NativeChunk>& chunks, const std::string& data,
                                            std::int64_t dataOffset, std::uint32_t headerLength) {
  std::string area;
  for (const NativeChunk& chunk : chunks) area += ChunkBytes(chunk);
  std::string out = "PelN";
  Put32(out, headerLength);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  // Counted from the start of the file: 8 bytes for the magic and header length, 16 for the four
  // words after them, the chunks, and the 8 zeros. Chunks of 100 bytes put the data at 132. An
  // override changes the stored word, while the data stays where it is.
  const std::int64_t offset = dataOffset >= 0 ? dataOffset : static_cast<std::int64_t>(8 + 16 + area.size() + 8);
  Put32(out, static_cast<std::uint32_t>(offset));
  out += area;
  out += std::string(8, '\0');
  return out + data;
}

WavParts ReadWavParts(const std::string& wav) {
  WavParts parts;
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(wav[at]) | static_cast<unsigned char>(wav[at + 1])
                                                                                << 8);
  };
  // Starts behind the 12-byte RIFF header, which isn't checked, and needs room for a whole chunk
  // header at each step.
  for (std::size_t at = 12; at + 8 <= wav.size();) {
    const std::string id = wav.substr(at, 4);
    const std::size_t size = Get32(wav, at + 4);
    const std::size_t body = at + 8;
    // A chunk that claims more bytes than are left ends the walk, and the parts found so far are
    // returned.
    if (body + size > wav.size()) break;
    if (id == "fmt " && size >= 16) {
      parts.tag = u16(body);
      parts.channels = u16(body + 2);
      parts.rate = Get32(wav, body + 4);
      parts.blockAlign = u16(body + 12);
      if (size >= 20) parts.samplesPerBlock = u16(body + 18);
      if (parts.tag == 2 && size >= 22) {
        // The second condition keeps every pair inside the chunk even if the stored count is too
        // high. Seven pairs need a size of 50: for i = 6 the pair ends at 26 + 24 = 50.
        for (std::size_t i = 0; i < u16(body + 20) && body + 26 + 4 * i <= body + size; ++i) {
          parts.coefficients.emplace_back(static_cast<std::int16_t>(u16(body + 22 + 4 * i)),
                                          static_cast<std::int16_t>(u16(body + 24 + 4 * i)));
        }
      }
    } else if (id == "data") {
      parts.data = wav.substr(body, size);
    }
    // RIFF pads odd chunks to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at = body + size + (size & 1);
  }
  return parts;
}

NativeContainerWriter NativeWriterFor(const WavParts& wav) {
  NativeContainerWriter w;
  w.formatTag = wav.tag;
  w.channels = wav.channels;
  w.sampleRate = wav.rate;
  w.blockAlign = wav.blockAlign;
  // For other codings the coefficients stay empty, and so no "Msae" chunk is written.
  if (wav.tag == 2) {
    w.msSamplesPerBlock = wav.samplesPerBlock;
    w.msCoefficients = wav.coefficients;
  }
  return w;
}

std::int16_t NativeCodedSample(int segment, std::int32_t frame, int channel) {
  // Segments 0 to 31 fit in 16 bits, the last as 32000. The modulo does the same for the frame
  // index, so frames 1 and 30001 carry the same value.
  return static_cast<std::int16_t>(channel == 0 ? 1000 * (segment + 1) : frame % 30000);
}

std::string NativeCodedPcm(int segment, std::int32_t frames, int channels) {
  std::string out;
  for (std::int32_t f = 0; f < frames; ++f) {
    // Channels are interleaved: 100 stereo frames make 400 bytes.
    for (int c = 0; c < channels; ++c) Put16(out, static_cast<std::uint16_t>(NativeCodedSample(segment, f, c)));
  }
  return out;
}

std::string NativeConstantPcm(std::int16_t value, std::int32_t frames, int channels) {
  std::string out;
  for (std::int32_t i = 0; i < frames * channels; ++i) Put16(out, static_cast<std::uint16_t>(value));
  return out;
}

}  // namespace testkit
