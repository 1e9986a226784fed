// Segment mixing, as scenarios over coded PCM segments (channel 0 names the segment, channel 1 its
// frame): loops from the entry cue, transitions at once and at the exit cue, a pre-entry successor,
// three overlapping segments, saturation, a read failure in the middle of a buffer, and a rewind
// that skips back to exactly where uninterrupted decoding is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PellNativeTest.h"
#include "testkit/LittleEndian.h"

namespace {

using pell_test::Code;
using pell_test::CodedRun;
using pell_test::Concat;
using pell_test::FrameOf;
using pell_test::NativePlayer;
using pell_test::SegmentCode;
using testkit::NativeCodedPcm;
using testkit::NativeConstantPcm;
using testkit::NativeContainerWriter;
using testkit::NativeRuleSpec;

// 1000 frames a second, so fade times in seconds read as frames.
NativeContainerWriter Piece() {
  NativeContainerWriter w;
  w.sampleRate = 1000;
  return w;
}

TEST(NativeMixing, ElementsPlayFromTheirCuesAndLoopFromTheEntryCue) {
  struct Case {
    const char* name;
    bool cues;
    std::int32_t loops;
    std::int32_t preEntry;
    std::vector<std::int16_t> expected;
  };
  const Case cases[] = {
      {"pre-entry: first pass from 0, later passes from the entry cue", true, 3, 1,
       Concat({CodedRun(0, 0, 79), CodedRun(0, 20, 79), CodedRun(0, 20, 79), CodedRun(1, 0, 59)})},
      {"every pass from the entry cue", true, 2, 0,
       Concat({CodedRun(0, 20, 79), CodedRun(0, 20, 79), CodedRun(1, 0, 59)})},
      {"without cues, from frame 0 to the last frame", false, 2, 0,
       Concat({CodedRun(0, 0, 99), CodedRun(0, 0, 99), CodedRun(1, 0, 59)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeContainerWriter w = Piece();
    w.AddSegment(NativeCodedPcm(0, 100), 100);
    w.AddSegment(NativeCodedPcm(1, 60), 60);
    if (c.cues) {
      w.AddCue(1, 0, 20);
      w.AddCue(2, 0, 79);
    }
    const int playlist = w.AddPlaylist();
    const int group = w.AddGroup(playlist);
    w.AddElement(playlist, group, 0, c.loops, c.preEntry);
    w.AddElement(playlist, group, 1);
    w.AddState("only", playlist);
    NativePlayer player(w.Bytes());
    EXPECT_EQ(player.DecodeToEnd(37), c.expected);
    EXPECT_FALSE(player.cursor->HasData());
    EXPECT_FALSE(player.Sub()->HasError());
  }
}

// "a" plays segment 0 (1000 frames, exit cue 699) element after element for ever; "b" and "c"
// segments 1 and 2 the same way. Rules as given for a->b and b->c.
NativeContainerWriter ThreeStates(const NativeRuleSpec& ab, const NativeRuleSpec& bc, std::int32_t loopsA = 1) {
  NativeContainerWriter w = Piece();
  for (int s = 0; s < 3; ++s) {
    w.AddSegment(NativeCodedPcm(s, 1000), 1000);
    const int playlist = w.AddPlaylist(0, -1);
    w.AddElement(playlist, w.AddGroup(playlist), s, s == 0 ? loopsA : 1);
  }
  w.AddCue(2, 0, 699);
  w.AddState("a", 0);
  w.AddState("b", 1);
  w.AddState("c", 2);
  w.AddTransition(0, 1, w.AddRule(ab));
  w.AddTransition(1, 2, w.AddRule(bc));
  return w;
}

TEST(NativeMixing, SyncZeroStartsAtOnceAndFadesTheSourceAfterItsOffset) {
  NativeRuleSpec rule;
  rule.fadeOutTime = 0.1f;     // 100 frames
  rule.fadeOutOffset = 0.05f;  // after 50 frames
  NativePlayer player(ThreeStates(rule, {}, 0).Bytes());
  player.Call(10);
  player.Native()->RequestState("b");
  const auto out = player.Call(300);
  ASSERT_EQ(out.size(), 600u);
  for (int f = 0; f < 50; ++f) ASSERT_EQ(Code(out, f), SegmentCode(0) + SegmentCode(1)) << f;
  for (int f = 50; f < 150; ++f) {
    ASSERT_LE(Code(out, f), Code(out, f - 1)) << f;
    ASSERT_GT(Code(out, f), SegmentCode(1)) << f;
  }
  for (int f = 150; f < 300; ++f) ASSERT_EQ(Code(out, f), SegmentCode(1)) << f;
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 300, out.end()), CodedRun(1, 150, 299));
  EXPECT_EQ(player.Sub()->Music().activeCount, 1);
}

TEST(NativeMixing, EndlessElementNeverReachesANonzeroSync) {
  NativeRuleSpec rule;
  rule.syncType = 6;
  NativePlayer player(ThreeStates(rule, {}, 0).Bytes());
  player.Call(10);
  player.Native()->RequestState("b");
  for (int i = 0; i < 5; ++i) {
    const auto out = player.Call(500);
    for (std::size_t f = 0; f < 500; ++f) ASSERT_EQ(Code(out, f), SegmentCode(0));
  }
  EXPECT_EQ(player.Sub()->GetCurrentState(), 0);
}

TEST(NativeMixing, NonzeroSyncStartsTheDestinationAtTheExitCue) {
  NativeRuleSpec rule;
  rule.syncType = 6;
  NativePlayer player(ThreeStates(rule, {}).Bytes());
  EXPECT_EQ(player.Call(600), CodedRun(0, 0, 599));
  player.Native()->RequestState("b");
  EXPECT_EQ(player.Call(50), CodedRun(0, 600, 649));  // still before the exit cue
  const auto out = player.Call(100);                  // the exit cue (699) lies in this buffer
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 98), CodedRun(0, 650, 698));
  EXPECT_EQ(Code(out, 49), SegmentCode(0) + SegmentCode(1));  // a's exit frame meets b's first frame
  EXPECT_EQ(FrameOf(out, 49), 699);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 100, out.end()), CodedRun(1, 1, 50));
  EXPECT_EQ(player.Sub()->GetCurrentState(), 1);
  EXPECT_EQ(player.Call(10), CodedRun(1, 51, 60));
  EXPECT_EQ(player.Sub()->Music().activeCount, 1);
}

TEST(NativeMixing, PreEntrySuccessorStartsEarlyBehindTheLateness) {
  NativeContainerWriter w = Piece();
  w.AddSegment(NativeCodedPcm(0, 100), 100);
  w.AddSegment(NativeCodedPcm(1, 100), 100);
  w.AddCue(2, 0, 80);
  w.AddCue(1, 1, 30);
  const int playlist = w.AddPlaylist();
  const int group = w.AddGroup(playlist);
  w.AddElement(playlist, group, 0);
  w.AddElement(playlist, group, 1, 1, 1);
  w.AddState("only", playlist);
  NativePlayer player(w.Bytes());
  // b's entry cue (30) must meet a's exit cue (80): b starts at a's frame 50, here 50 frames into
  // the first buffer.
  std::vector<std::int16_t> expected = CodedRun(0, 0, 49);
  for (int a = 50; a <= 80; ++a) {
    expected.push_back(static_cast<std::int16_t>(SegmentCode(0) + SegmentCode(1)));
    expected.push_back(static_cast<std::int16_t>(a + (a - 50)));
  }
  expected = Concat({expected, CodedRun(1, 31, 99)});
  const auto first = player.Call(64);
  const auto rest = player.DecodeToEnd(100);
  EXPECT_EQ(Concat({first, rest}), expected);
  EXPECT_FALSE(player.cursor->HasData());
}

TEST(NativeMixing, ThreeOverlappingSegmentsSilenceTheOldestWithinOneBuffer) {
  NativeRuleSpec ab;
  ab.fadeOutTime = 0.5f;
  NativeRuleSpec bc;
  bc.fadeOutTime = 2.0f;
  bc.fadeOutOffset = 1.0f;  // b stays at full gain for a second
  NativePlayer player(ThreeStates(ab, bc, 0).Bytes());
  player.Call(10);
  player.Native()->RequestState("b");
  player.Call(10);
  EXPECT_EQ(player.Sub()->Music().activeCount, 2);
  player.Native()->RequestState("c");
  const auto out = player.Call(100);
  const int bcCodes = SegmentCode(1) + SegmentCode(2);
  EXPECT_GT(Code(out, 0), bcCodes + 900);  // a is still almost at the gain its fade had
  for (int f = 1; f < 100; ++f) ASSERT_LE(Code(out, f), Code(out, f - 1)) << f;
  EXPECT_LE(Code(out, 99), bcCodes + 15);
  EXPECT_EQ(player.Sub()->Slot(pell::kRoleOldest).state, pell::kSlotIdle);
  EXPECT_EQ(player.Sub()->Music().activeCount, 2);
  const auto after = player.Call(10);
  for (int f = 0; f < 10; ++f) EXPECT_EQ(Code(after, f), bcCodes);
}

TEST(NativeMixing, OverlappingSegmentsSaturate) {
  for (const std::int16_t value : {std::int16_t{30000}, std::int16_t{-30000}}) {
    NativeContainerWriter w = Piece();
    w.AddSegment(NativeConstantPcm(value, 100), 100);
    w.AddSegment(NativeConstantPcm(value, 100), 100);
    w.AddCue(1, 1, 50);
    const int playlist = w.AddPlaylist();
    const int group = w.AddGroup(playlist);
    w.AddElement(playlist, group, 0);
    w.AddElement(playlist, group, 1, 1, 1);
    w.AddState("only", playlist);
    NativePlayer player(w.Bytes());
    const auto out = player.Call(100);
    const std::int16_t clipped = value > 0 ? 32767 : -32768;
    EXPECT_EQ(out[2 * 48], value);
    EXPECT_EQ(out[2 * 49], clipped);  // b starts at a's frame 99 - 50
    EXPECT_EQ(out[2 * 99 + 1], clipped);
  }
}

TEST(NativeMixing, ReadFailureMidBufferEndsTheMusic) {
  NativeContainerWriter w = Piece();
  w.AddSegment(NativeCodedPcm(0, 50), 50);
  w.AddSegment(NativeCodedPcm(1, 100), 200);  // declares 200 frames, the file holds 100
  w.AddSequenceState("only", {0, 1});
  auto chunks = w.Chunks();
  for (auto& chunk : chunks) {
    if (chunk.id == "Segm") testkit::Set32(chunk.body, 4 + 24 + 4, 200 * 4);
  }
  NativePlayer player(NativeContainerWriter::Assemble(chunks, w.SegmentData()));
  const auto out = player.Call(400);
  EXPECT_EQ(out, Concat({CodedRun(0, 0, 49), CodedRun(1, 0, 99)}));
  EXPECT_TRUE(player.Sub()->HasError());
  EXPECT_FALSE(player.cursor->HasData());
  EXPECT_TRUE(player.Call(10).empty());
  EXPECT_EQ(player.cursor->Seek(0), -1);
  pell::JsonDebugWriter writer;
  EXPECT_EQ(player.cursor->Describe(&writer, 0), -1);
  EXPECT_EQ(player.cursor->GetRewindableBytes(), 0);
  EXPECT_FALSE(player.Native()->IsStateTransitionAllowed("only"));
}

TEST(NativeMixing, SkipAfterARestoredSnapshotContinuesAsUninterruptedDecoding) {
  // Segments with loops from the entry cue, a pre-entry successor and a state change that fades.
  NativeContainerWriter w = Piece();
  w.AddSegment(NativeCodedPcm(0, 700), 700);
  w.AddSegment(NativeCodedPcm(1, 500), 500);
  w.AddSegment(NativeCodedPcm(2, 900), 900);
  w.AddCue(1, 0, 100);
  w.AddCue(2, 0, 600);
  w.AddCue(1, 1, 120);
  const int a = w.AddPlaylist(0, -1);
  const int ga = w.AddGroup(a);
  w.AddElement(a, ga, 0, 2);
  w.AddElement(a, ga, 1, 1, 1);
  const int b = w.AddPlaylist(0, -1);
  w.AddElement(b, w.AddGroup(b), 2, 2, 0, 1);
  w.AddState("a", a);
  w.AddState("b", b);
  NativeRuleSpec rule;
  rule.fadeOutTime = 0.3f;
  rule.fadeOutOffset = 0.1f;
  rule.fadeInTime = 0.2f;
  w.AddTransition(0, 1, w.AddRule(rule));
  pell_test::ExpectRewindsReplayExactly(w.Bytes(), 60, 97, {{31, "b"}}, {18, 29, 45, 50, 59});
}

}  // namespace
