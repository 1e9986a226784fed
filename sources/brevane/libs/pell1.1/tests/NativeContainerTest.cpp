// The native music container: its tables as the reader builds them, the files it must refuse, and
// the cursor's state requests, descriptions, rewinds and resets.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PellNativeTest.h"
#include "testkit/LittleEndian.h"

namespace {

using pell_test::Code;
using pell_test::CodedRun;
using pell_test::FrameOf;
using pell_test::NativePlayer;
using pell_test::SegmentCode;
using testkit::NativeChunk;
using testkit::NativeCodedPcm;
using testkit::NativeContainerWriter;
using testkit::NativeRuleSpec;

// Three segments, two playlists, states "calm" and "fight" with a rule from calm to fight whose
// matrix cell resets the destination.
NativeContainerWriter TablesPiece() {
  // Segments hold 100, 200 and 50 frames of 16-bit stereo, so they take 400, 800 and 200 bytes.
  // The table checks and many of the damaged copies below count on these sizes, on the order of
  // the calls and on the indices they give, so a change here must be carried through to both.
  NativeContainerWriter w;
  w.AddSegment(NativeCodedPcm(0, 100), 100);
  w.AddSegment(NativeCodedPcm(1, 200), 200);
  w.AddSegment(NativeCodedPcm(2, 50), 50);
  // The arguments are the cue kind, the segment and the frame. Kind 1 is the entry, 2 the exit and
  // 3 a custom cue. Segment 1 gets an exit alone and segment 2 no cue, which leaves the reader to
  // fill in their defaults.
  w.AddCue(1, 0, 10);
  w.AddCue(2, 0, 80);
  w.AddCue(3, 0, 30);
  w.AddCue(3, 0, 50);
  w.AddCue(2, 1, 150);
  // Each sequence state brings its own playlist, so two states give two playlists. "calm" plays
  // segments 0 and 2 in turn and leaves segment 1 out.
  w.AddSequenceState("calm", {0, 2});
  w.AddSequenceState("fight", {1});
  NativeRuleSpec a;
  a.syncType = 6;
  a.fadeOutTime = 0.5f;
  w.AddRule(a);
  NativeRuleSpec b;
  b.jumpMode = 1;
  w.AddRule(b);
  // From state, to state, rule index, reset flag. The way back from "fight" uses rule 0 and leaves
  // the flag out.
  w.AddTransition(0, 1, 1, 1);
  w.AddTransition(1, 0, 0);
  return w;
}

// The fatal assertions on channels and table sizes come before the indexing they protect: a
// refused container would have empty tables, and reading an entry of one would run out of bounds.
TEST(NativeContainer, WrittenContainerGivesItsTables) {
  NativePlayer player(TablesPiece().Bytes());
  ASSERT_EQ(player.Channels(), 2);
  const pell::NativeContainer& c = player.Decoder()->Container();
  EXPECT_FALSE(player.Decoder()->NeedsParse());
  EXPECT_EQ(c.Format().formatTag, 1);
  EXPECT_EQ(c.Format().sampleRate, 44100u);
  EXPECT_EQ(c.Format().bitsPerSample, 16);
  ASSERT_EQ(c.SegmentCount(), 3);
  // Offsets count from the start of the segment data, not of the file: segment 1 begins right
  // after the 100 x 4 = 400 bytes of segment 0.
  EXPECT_EQ(c.segments[1].dataOffset, 400);
  EXPECT_EQ(c.segments[1].dataSize, 800);
  EXPECT_EQ(c.segments[2].sampleCount, 50);
  // start, entry, exit, custom cues, end; an exit cue alone gets entry 0; no cues: {0, 0, end, end}.
  const std::vector<std::vector<std::int32_t>> cues = {{0, 10, 80, 30, 50, 99}, {0, 0, 150, 199}, {0, 0, 49, 49}};
  for (std::size_t s = 0; s < cues.size(); ++s) {
    // The end is the last frame, not the frame count, so 100 frames end at 99. Custom cues stand
    // between the exit and the end, which makes the end's index depend on how many there are.
    EXPECT_EQ(std::vector<std::int32_t>(c.cues[s].begin(), c.cues[s].end()), cues[s]) << "segment " << s;
  }
  EXPECT_EQ(c.FindState("calm"), 0);
  EXPECT_EQ(c.FindState("fight"), 1);
  // State names are matched with their case, and a name that is not found gives -1.
  EXPECT_EQ(c.FindState("Fight"), -1);
  EXPECT_EQ(c.FindState("none"), -1);
  EXPECT_STREQ(c.StateName(1), "fight");
  ASSERT_EQ(c.StateCount(), 2);
  EXPECT_EQ(c.Transition(0, 1).rule, 1);
  EXPECT_EQ(c.Transition(0, 1).reset, 1);
  EXPECT_EQ(c.Transition(1, 0).rule, 0);
  // A pair of states that no transition names has rule -1, and a state has no implied transition
  // to itself.
  EXPECT_EQ(c.Transition(0, 0).rule, -1);
  EXPECT_EQ(c.Transition(1, 1).rule, -1);
  ASSERT_EQ(c.rules.Size(), 2u);
  EXPECT_EQ(c.rules[0].syncType, 6u);
  EXPECT_FLOAT_EQ(c.rules[0].fadeOutTime, 0.5f);
  EXPECT_EQ(c.rules[1].jumpMode, 1u);
  EXPECT_EQ(player.Decoder()->Playlists()->GetCount(), 2);
}

// Replaces the body of the first chunk with the id, or returns false.
bool EditChunk(std::vector<NativeChunk>& chunks, const std::string& id, const std::function<void(std::string&)>& edit) {
  for (NativeChunk& chunk : chunks) {
    if (chunk.id == id) {
      edit(chunk.body);
      return true;
    }
  }
  return false;
}

// Breaks the order in which chunks depend on each other and leaves their bodies as they were. The
// chunk is copied before the erase, since erasing shifts the ones behind it. An id that is not
// there changes nothing and is not reported.
void MoveChunkFirst(std::vector<NativeChunk>& chunks, const std::string& id) {
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i].id == id) {
      const NativeChunk chunk = chunks[i];
      chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(i));
      chunks.insert(chunks.begin(), chunk);
      return;
    }
  }
}

// Removes every chunk with the id, where the two helpers above stop at the first one.
void DropChunk(std::vector<NativeChunk>& chunks, const std::string& id) {
  std::erase_if(chunks, [&](const NativeChunk& c) { return c.id == id; });
}

// The bytes come from a function, so each damaged file is built only when its case runs, and a
// failed expectation inside a helper shows up under that case's trace.
struct Malformed {
  const char* name;
  std::function<std::string()> bytes;
};

// Starts from a new copy of the piece each time, so edits never add up. The expectation catches an
// id that matches no chunk; without it the file would stay undamaged and the case would fail for a
// misleading reason.
std::string Edited(const std::string& id, const std::function<void(std::string&)>& edit) {
  const NativeContainerWriter w = TablesPiece();
  auto chunks = w.Chunks();
  EXPECT_TRUE(EditChunk(chunks, id, edit)) << id;
  return NativeContainerWriter::Assemble(chunks, w.SegmentData());
}

std::string Reordered(const std::string& id) {
  const NativeContainerWriter w = TablesPiece();
  auto chunks = w.Chunks();
  MoveChunkFirst(chunks, id);
  return NativeContainerWriter::Assemble(chunks, w.SegmentData());
}

std::string Without(const std::string& id) {
  const NativeContainerWriter w = TablesPiece();
  auto chunks = w.Chunks();
  DropChunk(chunks, id);
  return NativeContainerWriter::Assemble(chunks, w.SegmentData());
}

TEST(NativeContainer, MalformedFilesGiveZeroTrackParams) {
  const std::string good = TablesPiece().Bytes();
  // A table body is a 32-bit entry count followed by the entries, and fields are counted in 32-bit
  // words. Entry 2, size 24, field 1 is written at 4 + 2 x 24 + 1 x 4 = byte 56. The entry size
  // must be that of the edited table, or the value lands in another field.
  const auto entry = [](std::string& body, std::size_t index, std::size_t entrySize, std::size_t field,
                        std::uint32_t value) { testkit::Set32(body, 4 + index * entrySize + field * 4, value); };
  const std::vector<Malformed> cases = {
      {"empty", [] { return std::string(); }},
      {"seven bytes", [&] { return good.substr(0, 7); }},
      {"wrong magic", [&] { return "Peln" + good.substr(4); }},
      {"header length 12",
       [&] {
         // The header is 24 bytes long, with its own length at byte 4 and the offset of the
         // segment data at byte 20. The cases that follow overwrite one of these two and leave the
         // rest of the file intact.
         std::string s = good;
         testkit::Set32(s, 4, 12);
         return s;
       }},
      {"data offset inside the header",
       [&] {
         std::string s = good;
         // An offset of 20 points at the offset field itself, before the chunk area that begins at
         // byte 24.
         testkit::Set32(s, 20, 20);
         return s;
       }},
      {"data offset past the file",
       [&] {
         std::string s = good;
         testkit::Set32(s, 20, static_cast<std::uint32_t>(s.size() + 100));
         return s;
       }},
      {"data offset beyond 2 GiB",
       [&] {
         std::string s = good;
         // As a signed 32-bit number this offset would be negative, so it also covers a reader
         // that compares it only after such a conversion.
         testkit::Set32(s, 20, 0x90000000u);
         return s;
       }},
      {"truncated chunk area", [&] { return good.substr(0, 60); }},
      {"chunk past the chunk area",
       [&] {
         const NativeContainerWriter w = TablesPiece();
         auto chunks = w.Chunks();
         std::string area;
         for (std::size_t i = 0; i + 1 < chunks.size(); ++i) area += NativeContainerWriter::ChunkBytes(chunks[i]);
         area += NativeContainerWriter::ChunkBytes(chunks.back(), chunks.back().body.size() + 4);
         // Assemble gets no chunks here and serves only for the 24 header bytes. Its last argument
         // is the data offset to declare: header, hand-built area and eight zero bytes, which is
         // where the segment data is then appended.
         std::string s = NativeContainerWriter::Assemble({}, "", 24 + area.size() + 8);
         return s.substr(0, 24) + area + std::string(8, '\0') + w.SegmentData();
       }},
      {"chunk header cut by the area's end",
       [&] {
         const NativeContainerWriter w = TablesPiece();
         auto chunks = w.Chunks();
         chunks.push_back({"Xtra", ""});
         std::string s = NativeContainerWriter::Assemble(chunks, w.SegmentData());
         // Declare an area four bytes shorter: the last chunk header no longer fits.
         testkit::Set32(s, 20, testkit::Get32(s, 20) - 4);
         return s;
       }},
      {"format body of 20 bytes", [&] { return Edited("Afmt", [](std::string& b) { b += "abcd"; }); }},
      {"segment entries of 20 bytes",
       [&] {
         return Edited("Segm", [](std::string& b) {
           // The count says one entry and the body is 4 + 20 bytes, so count and length agree with
           // each other and only the entry size is wrong. The state table case further down does
           // the same with 36 bytes in place of 32.
           std::string e;
           testkit::Put32(e, 1);
           b = e + b.substr(4, 20);
         });
       }},
      {"segment table with a stray byte", [&] { return Edited("Segm", [](std::string& b) { b += "x"; }); }},
      {"negative segment offset",
       [&] { return Edited("Segm", [&](std::string& b) { entry(b, 1, 24, 0, 0xFFFFFFF0u); }); }},
      {"segment size past 2 GiB",
       [&] { return Edited("Segm", [&](std::string& b) { entry(b, 2, 24, 1, 0x7FFFFFF0u); }); }},
      {"cue of a missing segment", [&] { return Edited("Cues", [&](std::string& b) { entry(b, 0, 12, 1, 3); }); }},
      {"negative cue position",
       [&] { return Edited("Cues", [&](std::string& b) { entry(b, 0, 12, 2, 0xFFFFFFFFu); }); }},
      {"unterminated state name",
       [&] { return Edited("Stat", [](std::string& b) { std::fill(b.begin() + 8, b.begin() + 36, 'x'); }); }},
      {"state entries of 36 bytes",
       [&] {
         return Edited("Stat", [](std::string& b) {
           std::string e;
           testkit::Put32(e, 1);
           b = e + b.substr(4, 32) + std::string(4, '\0');
         });
       }},
      {"state of a missing playlist", [&] { return Edited("Stat", [&](std::string& b) { entry(b, 1, 32, 0, 7); }); }},
      {"transition from a missing state",
       [&] { return Edited("Trsn", [&](std::string& b) { entry(b, 0, 16, 0, 2); }); }},
      {"transition to a negative state",
       [&] { return Edited("Trsn", [&](std::string& b) { entry(b, 0, 16, 1, 0xFFFFFFFFu); }); }},
      {"transition with a missing rule",
       [&] { return Edited("Trsn", [&](std::string& b) { entry(b, 1, 16, 2, 2); }); }},
      {"group of a missing playlist", [&] { return Edited("Grps", [&](std::string& b) { entry(b, 0, 24, 0, 5); }); }},
      {"element of a missing playlist", [&] { return Edited("Grpe", [&](std::string& b) { entry(b, 0, 32, 0, 9); }); }},
      {"element of a missing group", [&] { return Edited("Grpe", [&](std::string& b) { entry(b, 0, 32, 2, 1); }); }},
      {"element index out of order", [&] { return Edited("Grpe", [&](std::string& b) { entry(b, 1, 32, 1, 5); }); }},
      {"element of a missing segment", [&] { return Edited("Grpe", [&](std::string& b) { entry(b, 2, 32, 3, 3); }); }},
      {"negative weight", [&] { return Edited("Grpe", [&](std::string& b) { entry(b, 0, 32, 7, 0xFFFFFFFFu); }); }},
      {"cues before segments", [&] { return Reordered("Cues"); }},
      {"groups before playlists", [&] { return Reordered("Grps"); }},
      {"elements before groups", [&] { return Reordered("Grpe"); }},
      {"transitions before states", [&] { return Reordered("Trsn"); }},
      {"no format", [&] { return Without("Afmt"); }},
      {"no states", [&] { return Without("Stat"); }},
      {"no playlists", [&] { return Without("Plst"); }},
      {"two segment tables",
       [&] {
         const NativeContainerWriter w = TablesPiece();
         auto chunks = w.Chunks();
         // Counts on the writer placing the segment table second. If that order changes, this
         // would double some other chunk and no longer be the case it is named after.
         chunks.push_back(chunks[1]);
         return NativeContainerWriter::Assemble(chunks, w.SegmentData());
       }},
      {"257 coefficient pairs",
       [&] {
         NativeContainerWriter w = TablesPiece();
         w.formatTag = 2;
         w.blockAlign = 256;
         w.msSamplesPerBlock = 500;
         w.msCoefficients.assign(257, {256, 0});
         return w.Bytes();
       }},
      {"coefficient chunk longer than its pairs",
       [&] {
         NativeContainerWriter w = TablesPiece();
         w.formatTag = 2;
         w.blockAlign = 256;
         w.msSamplesPerBlock = 500;
         w.msCoefficients.assign(7, {256, 0});
         auto chunks = w.Chunks();
         // The pairs and their count stay as they are; only the chunk grows by four bytes.
         EditChunk(chunks, "Msae", [](std::string& b) { b += "abcd"; });
         return NativeContainerWriter::Assemble(chunks, w.SegmentData());
       }},
      {"MS ADPCM without coefficients",
       [&] {
         NativeContainerWriter w = TablesPiece();
         w.formatTag = 2;
         w.blockAlign = 256;
         return w.Bytes();
       }},
  };
  // Every refusal has to look alike from outside: there is a cursor, but it reports zeros, has no
  // data and decodes 0 bytes. The decoder still asks for a parse afterwards, so a failed one is
  // not recorded as done.
  for (const Malformed& m : cases) {
    SCOPED_TRACE(m.name);
    NativePlayer player(m.bytes());
    ASSERT_NE(player.cursor, nullptr);
    EXPECT_EQ(player.Channels(), 0);
    EXPECT_EQ(player.cursor->GetTrackParams().sampleRate, 0);
    EXPECT_TRUE(player.Decoder()->NeedsParse());
    EXPECT_FALSE(player.cursor->HasData());
    std::int16_t out[64];
    EXPECT_EQ(player.cursor->Decode(out, sizeof(out)), 0);
  }
}

// Unlike the malformed files, these have sound tables, and the refusal comes one step later, when
// a reader for the segments is to be made. That is why the parse counts as done while there is no
// inner cursor.
TEST(NativeContainer, CodingsTheReadersCannotServeGiveZeroTrackParams) {
  struct Case {
    const char* name;
    std::uint16_t tag, channels, blockAlign;
    std::uint32_t rate;
  };
  // Most rows miss a limit closely. An IMA block header takes 4 bytes a channel, 8 for stereo, and
  // the row gives 7; an MS one takes 7 bytes a channel, 14 for stereo, and the row gives 13. Nine
  // channels come with a matching frame of 9 x 2 = 18 bytes, so only the channel count stands out.
  const Case cases[] = {
      {"no channels", 1, 0, 0, 44100},
      {"nine channels", 1, 9, 18, 44100},
      {"PCM frame of 3 bytes", 1, 1, 3, 44100},
      {"no sample rate", 1, 2, 4, 0},
      {"IMA block below its header", 17, 2, 7, 44100},
      {"IMA without channels", 17, 0, 36, 44100},
      {"MS block below its header", 2, 2, 13, 44100},
      {"unknown coding", 3, 2, 4, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeContainerWriter w = TablesPiece();
    w.formatTag = c.tag;
    w.channels = c.channels;
    w.blockAlign = c.blockAlign;
    w.sampleRate = c.rate;
    // MS ADPCM without coefficients is refused while the file is parsed, as a case above shows.
    // They are supplied here so that the block size is what stops this row.
    if (c.tag == 2) {
      w.msSamplesPerBlock = 2;
      w.msCoefficients.assign(7, {256, 0});
    }
    NativePlayer player(w.Bytes());
    EXPECT_FALSE(player.Decoder()->NeedsParse());  // the file itself was sound
    EXPECT_EQ(player.Channels(), 0);
    EXPECT_EQ(player.Sub(), nullptr);
    EXPECT_FALSE(player.cursor->HasData());
  }
}

TEST(NativeContainer, DescriptionNamesCodingAndState) {
  NativePlayer player(TablesPiece().Bytes());
  // Some frames are played first so that a state is current when the description names it.
  player.Call(10);
  pell::JsonDebugWriter writer;
  ASSERT_EQ(player.cursor->Describe(&writer, ~0ull), 0);
  EXPECT_STREQ(writer.Text(),
               "{\"type\":\"PLN\",\"compression\":\"PCM\",\"channel\":2,\"sample_rate\":44100,\"sample_count\":-1,"
               "\"bit_per_sample\":16,\"state\":\"calm\"}");
  NativeContainerWriter mpc = TablesPiece();
  mpc.formatTag = 2048;
  NativePlayer musepack(mpc.Bytes());
  pell::JsonDebugWriter only;
  // The type is written although neither flag asks for it; the other fields follow the flags, so
  // channels and rate are absent here. The sample count is -1 in both texts, as the container's
  // music has no fixed length.
  ASSERT_EQ(musepack.cursor->Describe(&only, pell::kDescribeCompression | pell::kDescribeSampleCount), 0);
  EXPECT_STREQ(only.Text(), "{\"type\":\"PLN\",\"compression\":\"Unsupported\",\"sample_count\":-1}");
}

TEST(NativeContainer, SecondCursorParsesNothingAndStartsItsPlaylistsOver) {
  const std::string bytes = TablesPiece().Bytes();
  NativePlayer player(bytes);
  // 71 frames of segment 0 (both ends count) and 50 of segment 2 make 121, fewer than the 130
  // asked for, so the same call also meets the end of the playlist.
  const auto first = player.Call(130);  // segment 0 (frames 10..80), then segment 2, then the end
  EXPECT_EQ(first, pell_test::Concat({CodedRun(0, 10, 80), CodedRun(2, 0, 49)}));
  EXPECT_FALSE(player.cursor->HasData());
  // The second stream's header is damaged: a second parse would refuse it.
  std::string damaged = bytes;
  // Only the magic changes and the length stays the same, so the offsets from the first parse
  // still point at the right segment data in this stream.
  damaged.replace(0, 4, "XXXX");
  pell::StreamMemoryBufferParams params{damaged.data(), static_cast<std::int32_t>(damaged.size()), false, false};
  auto stream = pell::StreamMemoryBufferFactory(&params);
  pell::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
  pell::DecoderCursorInterface* second = player.decoder->CreateNewCursor(streamCursor);
  ASSERT_EQ(second->GetTrackParams().channels, 2);
  std::vector<std::int16_t> out(2 * 130);
  // Decode answers in bytes: 121 frames x 4 = 484, halved to 242 samples. The buffer is cut to
  // that before comparing, or its unused tail would count as a difference.
  out.resize(static_cast<std::size_t>(second->Decode(out.data(), 130 * 4) / 2));
  EXPECT_EQ(out, first);
  // The decoder cursor reads from the stream cursor, so it goes first.
  player.decoder->DestroyCursor(second);
  stream->DestroyCursor(streamCursor);
}

// "a" plays segment 0 for ever; "b" and "c" segments 1 and 2 for ever. Rules: a->b and b->c cut
// at once (sync 0, no fades); c->a has none.
NativeContainerWriter StatesPiece() {
  // State, playlist and segment share one index, so the segment heard in a coded run tells which
  // state is playing. The -1 makes a playlist repeat without end, and with no cues set each round
  // covers all 1000 frames.
  NativeContainerWriter w;
  for (int s = 0; s < 3; ++s) {
    w.AddSegment(NativeCodedPcm(s, 1000), 1000);
    const int playlist = w.AddPlaylist(0, -1);
    w.AddElement(playlist, w.AddGroup(playlist), s, 0);
  }
  w.AddState("a", 0);
  w.AddState("b", 1);
  w.AddState("c", 2);
  const int cut = w.AddRule({});
  w.AddTransition(0, 1, cut);
  w.AddTransition(1, 2, cut);
  return w;
}

TEST(NativeContainer, StateRequestsBeforeAndDuringPlayback) {
  {
    NativePlayer player(StatesPiece().Bytes());
    player.Native()->RequestState("b");
    player.Native()->RequestState("unknown");  // ignored
    const auto out = player.Call(50);
    EXPECT_EQ(out, CodedRun(1, 0, 49));  // the request replaces the start in state 0
  }
  NativePlayer player(StatesPiece().Bytes());
  EXPECT_EQ(player.Call(100), CodedRun(0, 0, 99));
  // Playback going on at frame 100 shows that the refused request neither moved the position nor
  // stayed queued. The same request succeeds at the end of the test, because "b" is playing by
  // then and has a rule to "c".
  player.Native()->RequestState("c");  // no rule from a: dropped
  EXPECT_EQ(player.Call(50), CodedRun(0, 100, 149));
  EXPECT_EQ(player.Sub()->GetCurrentState(), 0);
  player.Native()->RequestState("b");
  EXPECT_EQ(player.Call(50), CodedRun(1, 0, 49));  // cut over at once
  EXPECT_EQ(player.Sub()->GetCurrentState(), 1);
  player.Native()->RequestState("c");
  EXPECT_EQ(player.Call(20), CodedRun(2, 0, 19));
}

TEST(NativeContainer, TransitionAllowedJudgesTheOldestQueuedRequest) {
  NativePlayer player(StatesPiece().Bytes());
  pell::InteractiveMusicInterface* music = kiv::Cast<pell::InteractiveMusicInterface>(player.cursor);
  ASSERT_NE(music, nullptr);
  // Nothing plays yet: every name is allowed.
  EXPECT_TRUE(music->IsStateTransitionAllowed("c"));
  EXPECT_TRUE(music->IsStateTransitionAllowed("unknown"));
  player.Call(10);
  EXPECT_TRUE(music->IsStateTransitionAllowed("b"));
  EXPECT_FALSE(music->IsStateTransitionAllowed("c"));
  // The playing state itself is refused too, as no rule leads from "a" to "a".
  EXPECT_FALSE(music->IsStateTransitionAllowed("a"));
  EXPECT_FALSE(music->IsStateTransitionAllowed("unknown"));
  music->RequestState("b");
  music->RequestState("c");
  // Judged from "b", the oldest request, not from the playing "a".
  EXPECT_TRUE(music->IsStateTransitionAllowed("c"));
  EXPECT_FALSE(music->IsStateTransitionAllowed("b"));
  // One call takes one request off the queue, so "c" needs the next call. While it waits, asking
  // for "c" gives false, though the playing "b" has a rule to it.
  player.Call(10);  // serves "b"
  EXPECT_EQ(player.Sub()->GetCurrentState(), 1);
  EXPECT_FALSE(music->IsStateTransitionAllowed("c"));  // judged from "c", still queued
  player.Call(10);
  EXPECT_EQ(player.Sub()->GetCurrentState(), 2);
  EXPECT_FALSE(music->IsStateTransitionAllowed("a"));
}

// Three units meet here: calls take frames, rewinds take bytes (4 a frame), and the vectors hold
// samples (2 a frame).
TEST(NativeContainer, RewindReplaysTheSameBytesAndResetStartsOver) {
  NativePlayer player(StatesPiece().Bytes());
  constexpr std::int32_t kCall = 4410;  // 0.1 s
  std::vector<std::int16_t> played;
  for (int i = 0; i < 16; ++i) {
    const auto out = player.Call(kCall);
    played.insert(played.end(), out.begin(), out.end());
  }
  const std::int32_t rewindable = player.cursor->GetRewindableBytes();
  ASSERT_GT(rewindable, 0);
  ASSERT_LE(rewindable, 2 * 44100 * 4);
  // Dividing by 4 first keeps the result on a frame boundary. With 100000 rewindable bytes: 25000
  // frames, a third is 8333, so 33332 bytes go back, and the replay is compared with the last
  // 16666 samples.
  const std::int32_t back = (rewindable / 4 / 3) * 4;  // a third of it, whole frames
  player.cursor->Rewind(back);
  const auto again = player.Call(back / 4);
  EXPECT_EQ(again, std::vector<std::int16_t>(played.end() - back / 2, played.end()));
  // A rewind longer than both snapshots reach does nothing.
  player.cursor->Rewind(INT32_MAX);
  // The replay has brought the position back to 16 x 4410 = 70560 frames, which is frame 560 of
  // the 1000-frame loop. Going on from there shows that the oversized rewind was dropped, not
  // shortened to what was possible.
  EXPECT_EQ(player.Call(10), CodedRun(0, (16 * kCall) % 1000, (16 * kCall) % 1000 + 9));

  // After an accepted state change nothing is rewindable until a snapshot was taken after it.
  player.Native()->RequestState("b");
  player.Call(kCall);
  EXPECT_EQ(player.cursor->GetRewindableBytes(), 0);
  player.Call(kCall);
  // Just the second call counts: 4410 frames x 4 = 17640 bytes. What was played in the call that
  // changed the state stays out of reach.
  EXPECT_EQ(player.cursor->GetRewindableBytes(), kCall * 4);

  // The reset also undoes the state change: "b" was playing, and the output is again the first
  // call's, from the start of "a".
  player.cursor->Reset();
  EXPECT_EQ(player.Call(kCall), std::vector<std::int16_t>(played.begin(), played.begin() + 2 * kCall));
}

TEST(NativeContainer, RequestsFromAnotherThreadWhileDecoding) {
  NativePlayer player(StatesPiece().Bytes());
  pell::InteractiveMusicInterface* music = kiv::Cast<pell::InteractiveMusicInterface>(player.cursor);
  std::atomic<bool> finished{false};
  std::atomic<int> allowed{0};
  // The lambda holds references to locals of the test, so the thread must be joined before they
  // go. No fatal assertion may stand between here and the join: its early return would destroy a
  // running thread object, which ends the program.
  std::thread requester([&] {
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 2000; ++i) {
      if (music->IsStateTransitionAllowed(names[i % 3])) allowed.fetch_add(1);
      music->RequestState(names[i % 3]);
    }
    finished.store(true);
  });
  std::size_t produced = 0;
  int calls = 0;
  // At least 400 calls, and more for as long as the requester runs, so no request is made without
  // decoding going on. Whichever state is reached loops for ever, so each call must fill its 256
  // stereo frames, 512 samples.
  for (; calls < 400 || !finished.load(); ++calls) produced += player.Call(256).size();
  requester.join();
  EXPECT_EQ(produced, static_cast<std::size_t>(calls) * 512u);
  // Which requests are accepted depends on how the threads interleave, so only what holds for
  // every timing is checked, not a count or a final state.
  EXPECT_GT(allowed.load(), 0);
  EXPECT_GE(player.Sub()->GetCurrentState(), 0);
  EXPECT_TRUE(player.cursor->HasData());
}

}  // namespace
