// Native playlists as tables: the elements a playlist gives pick by pick for sequential, random and
// alternating groups, pick limits and loop counts; peeks that agree with the following pick;
// undoing a pick; copies that play on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "PellNativeTest.h"
#include "pell_native_playlists.h"

namespace {

using pell::NativePlaylistsManager;
using pell::PlaylistElementEntry;
using pell::PlaylistEntry;
using pell::PlaylistGroupEntry;

struct GroupSpec {
  std::uint32_t kind = 0;  // 0 sequential, else random
  std::int32_t loops = 1;
  std::int32_t pickLimit = -1;
  std::int32_t avoidRepeat = 0;
  std::vector<int> segments;  // one element each
  std::vector<int> weights;   // random groups; 1 when missing
};

struct PlaylistSpec {
  std::int32_t mode = 0;
  std::int32_t loops = 1;
  std::vector<GroupSpec> groups;
};

// A manager with one playlist, as the container reader builds it; the copy is what a cursor plays.
pell::PellUnique<NativePlaylistsManager> Build(const PlaylistSpec& spec) {
  NativePlaylistsManager parsed;
  EXPECT_TRUE(parsed.Init(1));
  EXPECT_TRUE(parsed.AddPlaylist(0, PlaylistEntry{spec.mode, spec.loops}));
  int element = 0;
  for (std::size_t g = 0; g < spec.groups.size(); ++g) {
    const GroupSpec& group = spec.groups[g];
    EXPECT_TRUE(parsed.AddGroup(PlaylistGroupEntry{0, 0, group.kind, group.avoidRepeat, group.loops, group.pickLimit}));
  }
  for (std::size_t g = 0; g < spec.groups.size(); ++g) {
    const GroupSpec& group = spec.groups[g];
    for (std::size_t i = 0; i < group.segments.size(); ++i) {
      const int weight = i < group.weights.size() ? group.weights[i] : 1;
      EXPECT_TRUE(parsed.AddPlaylistElement(
          PlaylistElementEntry{0, element++, static_cast<std::int32_t>(g), group.segments[i], 0, 0, 1, weight}));
    }
  }
  return pell::PellMakeUnique<NativePlaylistsManager>(PELL_SITE("test", "Build"), parsed);
}

int Segment(const pell::PlaylistElement* e) { return e ? e->segment : -1; }

std::vector<int> Picks(NativePlaylistsManager& m, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(Segment(m.Pick(0, 0)));
  return out;
}

TEST(NativePlaylists, SequentialAndAlternatingPicks) {
  struct Case {
    const char* name;
    PlaylistSpec spec;
    int picks;
    std::vector<int> expected;
  };
  const GroupSpec seq012{0, 2, -1, 0, {0, 1, 2}, {}};
  const Case cases[] = {
      {"group looping twice", {0, 1, {seq012}}, 9, {0, 1, 2, 0, 1, 2, -1, -1, -1}},
      {"pick limit across playlist passes", {0, 3, {{0, 2, 4, 0, {0, 1, 2}, {}}}}, 8, {0, 1, 2, 0, -1, -1, -1, -1}},
      {"playlist looping twice", {0, 2, {{0, 1, -1, 0, {0, 1}, {}}}}, 5, {0, 1, 0, 1, -1}},
      {"mode 1 alternates groups", {1, 1, {{0, 1, -1, 0, {0, 1}, {}}, {0, 1, -1, 0, {2, 3}, {}}}}, 5, {0, 2, 1, 3, -1}},
      {"other modes drain a group first",
       {0, 1, {{0, 1, -1, 0, {0, 1}, {}}, {0, 1, -1, 0, {2, 3}, {}}}},
       5,
       {0, 1, 2, 3, -1}},
      {"playlist loop count 0 gives nothing", {0, 0, {{0, 1, -1, 0, {0, 1}, {}}}}, 3, {-1, -1, -1}},
      {"group loop count 0 gives nothing", {0, 1, {{0, 0, -1, 0, {0, 1}, {}}}}, 2, {-1, -1}},
      {"negative playlist loops never end", {0, -1, {{0, 1, -1, 0, {4, 5}, {}}}}, 9, {4, 5, 4, 5, 4, 5, 4, 5, 4}},
      {"negative group loops never end", {0, 1, {{0, -3, -1, 0, {7}, {}}}}, 4, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Build(c.spec);
    ASSERT_TRUE(m->IsSound());
    EXPECT_EQ(Picks(*m, c.picks), c.expected);
  }
  // The pick limit comes back only with a full reset.
  auto limited = Build(cases[1].spec);
  Picks(*limited, 8);
  limited->Reset(0);
  EXPECT_EQ(Picks(*limited, 5), (std::vector<int>{0, 1, 2, 0, -1}));
}

TEST(NativePlaylists, RandomGroupsSeededFromTheClock) {
  pell_test::FixedPellClock clock(12.345);
  // Window of every element but one: a random order, then that order again and again.
  auto m = Build({0, 1, {{1, 3, -1, -1, {0, 1, 2, 3}, {}}}});
  const std::vector<int> order = Picks(*m, 4);
  EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(Picks(*m, 8),
            (std::vector<int>{order[0], order[1], order[2], order[3], order[0], order[1], order[2], order[3]}));
  EXPECT_EQ(Segment(m->Pick(0, 0)), -1);  // three loops of four picks
  // The same clock gives the same order in another copy.
  auto again = Build({0, 1, {{1, 3, -1, -1, {0, 1, 2, 3}, {}}}});
  EXPECT_EQ(Picks(*again, 4), order);

  // Window 1 never repeats an element twice in a row; weights bias the draw.
  auto window = Build({0, -1, {{1, -1, -1, 1, {0, 1, 2}, {1, 1, 8}}}});
  const std::vector<int> run = Picks(*window, 300);
  int twos = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    ASSERT_NE(run[i], -1);
    if (i > 0) {
      ASSERT_NE(run[i], run[i - 1]) << "pick " << i;
    }
    twos += run[i] == 2;
  }
  EXPECT_GT(twos, 100);

  // Weights that are all 0 give nothing.
  auto weightless = Build({0, 1, {{1, 1, -1, 0, {0, 1}, {0, 0}}}});
  EXPECT_EQ(Picks(*weightless, 2), (std::vector<int>{-1, -1}));
}

TEST(NativePlaylists, PeekAgreesWithTheFollowingPick) {
  pell_test::FixedPellClock clock(3.0);
  const PlaylistSpec specs[] = {
      {0, 3, {{0, 2, -1, 0, {0, 1, 2}, {}}}},
      {1, 2, {{0, 1, -1, 0, {0, 1}, {}}, {1, 2, -1, 1, {2, 3, 4}, {3, 1, 2}}}},
      {0, -1, {{1, 1, 5, -1, {0, 1, 2}, {}}, {0, 2, 3, 0, {3, 4}, {}}}},
      {0, 4, {{1, 2, -1, 2, {5, 6, 7, 8}, {1, 2, 3, 4}}}},
  };
  for (const PlaylistSpec& spec : specs) {
    auto m = Build(spec);
    for (int i = 0; i < 40; ++i) {
      const int peeked = Segment(m->PeekNext(0));
      const int picked = Segment(m->Pick(0, 0));
      ASSERT_EQ(peeked, picked) << "pick " << i;
    }
  }
}

TEST(NativePlaylists, UndoPickGivesThePickBack) {
  pell_test::FixedPellClock clock(7.0);
  // Sequential: undoing a pick that did not end a loop keeps the loop the earlier pick used up.
  auto seq = Build({0, 1, {{0, 2, -1, 0, {0, 1, 2}, {}}}});
  EXPECT_EQ(Picks(*seq, 4), (std::vector<int>{0, 1, 2, 0}));
  seq->UndoPick(0);
  EXPECT_EQ(Segment(seq->Pick(0, 1)), 2);  // the current element is the one before the undone pick
  EXPECT_EQ(Picks(*seq, 4), (std::vector<int>{0, 1, 2, -1}));

  // Random: the undone element returns to the pool and the playlist's current element steps back.
  auto random = Build({0, 1, {{1, 1, -1, -1, {0, 1, 2}, {}}}});
  const int first = Segment(random->Pick(0, 0));
  const int second = Segment(random->Pick(0, 0));
  random->UndoPick(0);
  EXPECT_EQ(Segment(random->Pick(0, 1)), first);
  const std::vector<int> rest = Picks(*random, 3);
  EXPECT_EQ(rest[2], -1);  // one loop of three elements: two more picks, then nothing
  EXPECT_EQ((std::set<int>{first, rest[0], rest[1]}), (std::set<int>{0, 1, 2}));
  EXPECT_TRUE(rest[0] == second || rest[1] == second);
}

TEST(NativePlaylists, CopiesPlayOnTheirOwnAndPositionsMoveOnlyBetweenSameShapes) {
  NativePlaylistsManager parsed;
  ASSERT_TRUE(parsed.Init(3));
  for (int p = 0; p < 3; ++p) ASSERT_TRUE(parsed.AddPlaylist(p, {0, 1}));
  ASSERT_TRUE(parsed.AddGroup({0, 0, 0, 0, 1, -1}));
  ASSERT_TRUE(parsed.AddGroup({1, 0, 0, 0, 1, -1}));
  ASSERT_TRUE(parsed.AddGroup({2, 0, 1, 0, 1, -1}));
  for (int p = 0; p < 3; ++p) {
    for (int e = 0; e < 3; ++e) ASSERT_TRUE(parsed.AddPlaylistElement({p, e, 0, 10 * p + e, 0, 0, 1, 1}));
  }
  NativePlaylistsManager a(parsed);
  NativePlaylistsManager b(parsed);
  EXPECT_EQ(Segment(a.Pick(0, 0)), 0);
  EXPECT_EQ(Segment(a.Pick(0, 0)), 1);
  EXPECT_EQ(Segment(b.Pick(0, 0)), 0);  // b is not moved by a's picks
  // Playlist 1 has the shape of playlist 0 and takes over its position; 2 (a random group) does not.
  EXPECT_TRUE(a.TransferPosition(0, 1));
  EXPECT_EQ(Segment(a.Pick(1, 1)), 11);
  EXPECT_EQ(Segment(a.Pick(1, 0)), 12);
  EXPECT_FALSE(a.TransferPosition(0, 2));
  EXPECT_FALSE(a.TransferPosition(0, 7));
  EXPECT_EQ(a.Pick(5, 0), nullptr);
  EXPECT_EQ(a.PeekNext(-1), nullptr);
  // A snapshot copy takes the dynamic state back.
  NativePlaylistsManager snapshot(parsed);
  ASSERT_TRUE(snapshot.CopyFrom(a));
  EXPECT_EQ(Segment(a.Pick(0, 0)), 2);
  ASSERT_TRUE(a.CopyFrom(snapshot));
  EXPECT_EQ(Segment(a.Pick(0, 0)), 2);
}

TEST(NativePlaylists, ElementsMustFitTheirPlaylist) {
  NativePlaylistsManager m;
  ASSERT_TRUE(m.Init(1));
  ASSERT_TRUE(m.AddPlaylist(0, {0, 1}));
  EXPECT_FALSE(m.AddPlaylist(0, {0, 1}));  // created twice
  NativePlaylistsManager n;
  ASSERT_TRUE(n.Init(1));
  ASSERT_TRUE(n.AddPlaylist(0, {0, 1}));
  ASSERT_TRUE(n.AddGroup({0, 0, 0, 0, 1, -1}));
  EXPECT_FALSE(n.AddPlaylistElement({0, 0, 1, 0, 0, 0, 1, 1}));  // no group 1
  EXPECT_FALSE(n.IsSound());
  NativePlaylistsManager copy(n);
  EXPECT_FALSE(copy.IsSound());
}

}  // namespace
