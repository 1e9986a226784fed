// Animation state sets: every field of a file written by the state-set writer comes back in
// place (a branching state followed by a playing one stays in step), lookups by name, branch
// targets resolved within their set, the StateSet wrapper, and damaged files of every kind
// leaving an empty library.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Anim/StateSet.h"
#include "Anim/StateSetLibrary.h"
#include "stream/MemoryStream.h"
#include "testkit/LittleEndian.h"
#include "testkit/MountedDir.h"
#include "testkit/StateSetWriter.h"

namespace {

using testkit::StateSetSpec;
using testkit::StateSetStateSpec;

// "character_male": entries with 0, 1 and 2 elements; "run" branching (to "idle", to a state the
// set lacks, and to itself), then "idle" playing with a clip of two tracks, then "jump".
StateSetSpec MaleSet() {
  StateSetSpec set{"character_male", {}, {}};
  set.entries.push_back({1, 2, 3, 4, 99, {}});                      // no elements: byte2 not written
  set.entries.push_back({5, 6, 7, 8, 99, {{9, 10, 0xA0B0C0D0u}}});  // one element: byte2 not written
  set.entries.push_back({11, 12, 13, 14, 15, {{16, 17, 18}, {19, 20, 21}}});

  StateSetStateSpec run;
  run.name = "run";
  run.value = 0x01020304u;
  run.branching = true;
  run.branches = {{"idle", 7, {{"Weight", 3}, {"Blend", 4}}}, {"nowhere", 8, {}}, {"run", 9, {}}};
  run.params = {{"StateType", 2}};
  run.entryIndices = {2, 0};

  StateSetStateSpec idle;
  idle.name = "idle";
  idle.value = 77;
  idle.params = {{"StateLabel", 5}, {"AnimSpeed", 120}, {"AnimSpeed", 1}};
  idle.entryIndices = {1};
  testkit::StateSetClipSpec clip;
  clip.animation = "idle_anim";
  clip.leadValue = 1, clip.start = 10, clip.frameCount = 30, clip.extraValue = 2, clip.subStart = 12,
  clip.subLength = 4, clip.subValue = 6, clip.hasSubRange = 1;
  clip.tracks.push_back({3, std::string("\x00", 1), {{5, 10, "keyInput"}, {8, 0, "execute"}}});
  clip.tracks.push_back({8, "ab", {{20, 2, "Footstep,NoStop"}}});
  idle.clips = {clip};
  idle.tags = {"loop", "calm"};

  StateSetStateSpec jump;
  jump.name = "jump";
  jump.clips = {testkit::StateSetClipSpec{"jump_anim", 0, 0, 12, 0, 0, 0, 0, 0, {}}};
  set.states = {run, idle, jump};
  return set;
}

std::vector<StateSetSpec> ThreeSets() {
  StateSetSpec copy{"character_male", {}, {}};  // same name, read second
  copy.states.push_back(StateSetStateSpec{"other", 1, false, {}, {}, {}, {}, {}});
  StateSetSpec buddy{"buddy", {}, {}};
  return {MaleSet(), copy, buddy};
}

bool LoadBytes(StateSetLibrary& library, const std::string& bytes) {
  kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return library.LoadFromStream(stream);
}

TEST(StateSetLibraryTest, EveryFieldComesBackInPlace) {
  StateSetLibrary library;
  ASSERT_TRUE(LoadBytes(library, testkit::WriteStateSets(ThreeSets())));
  ASSERT_EQ(library.sets.size(), 3u);
  const StateSetRecord& set = library.sets[0];
  EXPECT_EQ(set.name, kiv::String("character_male"));

  ASSERT_EQ(set.entries.size(), 3u);
  EXPECT_EQ(set.entries[0].entryWord1, 1);
  EXPECT_EQ(set.entries[0].entryByte1, 2);
  EXPECT_EQ(set.entries[0].entryWord2, 3);
  EXPECT_EQ(set.entries[0].entryWord3, 4);
  EXPECT_EQ(set.entries[0].entryByte2, 0);  // not in the file with fewer than 2 elements
  EXPECT_TRUE(set.entries[0].elements.empty());
  EXPECT_EQ(set.entries[1].entryByte2, 0);
  ASSERT_EQ(set.entries[1].elements.size(), 1u);
  EXPECT_EQ(set.entries[1].elements[0].elementByte1, 9);
  EXPECT_EQ(set.entries[1].elements[0].elementByte2, 10);
  EXPECT_EQ(set.entries[1].elements[0].elementValue, 0xA0B0C0D0u);
  EXPECT_EQ(set.entries[2].entryByte2, 15);
  ASSERT_EQ(set.entries[2].elements.size(), 2u);
  EXPECT_EQ(set.entries[2].elements[1].elementValue, 21u);
  EXPECT_EQ(set.entries[2].keyInputStart + set.entries[2].keyInputEnd + set.entries[2].executeFrame, 0u);

  ASSERT_EQ(set.states.size(), 3u);
  const StateRecord& run = set.states[0];
  EXPECT_EQ(run.name, kiv::String("run"));
  EXPECT_EQ(run.value, 0x01020304u);
  EXPECT_EQ(run.set, &set);
  ASSERT_EQ(run.branches.size(), 3u);
  EXPECT_EQ(run.branches[0].target, kiv::String("idle"));
  EXPECT_EQ(run.branches[0].value, 7u);
  EXPECT_EQ(run.branches[0].targetIndex, 1);  // a state later in the set
  ASSERT_EQ(run.branches[0].params.size(), 2u);
  EXPECT_EQ(run.branches[0].params[1].name, kiv::String("Blend"));
  EXPECT_EQ(run.branches[0].params[1].value, 4);
  EXPECT_EQ(run.branches[1].targetIndex, -1);  // the set has no "nowhere"
  EXPECT_EQ(run.branches[2].targetIndex, 0);
  EXPECT_EQ(run.GetParam("StateType", 11), 2u);
  EXPECT_EQ(run.entryIndices, (std::vector<std::uint16_t>{2, 0}));
  EXPECT_TRUE(run.clips.empty());
  EXPECT_TRUE(run.tags.empty());

  // The playing state after the branching one is read from its own first byte.
  const StateRecord& idle = set.states[1];
  EXPECT_EQ(idle.name, kiv::String("idle"));
  EXPECT_EQ(idle.value, 77u);
  EXPECT_TRUE(idle.branches.empty());
  EXPECT_EQ(idle.GetParam("StateLabel", 1), 5u);
  EXPECT_EQ(idle.GetParam("AnimSpeed", 100), 120u);  // the first of two
  EXPECT_EQ(idle.entryIndices, (std::vector<std::uint16_t>{1}));
  ASSERT_EQ(idle.clips.size(), 1u);
  const StateClipRecord& clip = idle.clips[0];
  EXPECT_EQ(clip.animation, kiv::String("idle_anim"));
  EXPECT_EQ(clip.leadValue, 1);
  EXPECT_EQ(clip.start, 10);
  EXPECT_EQ(clip.frameCount, 30);
  EXPECT_EQ(clip.extraValue, 2);
  EXPECT_EQ(clip.subStart, 12);
  EXPECT_EQ(clip.subLength, 4);
  EXPECT_EQ(clip.subValue, 6);
  EXPECT_EQ(clip.hasSubRange, 1);
  ASSERT_EQ(clip.tracks.size(), 2u);
  EXPECT_EQ(clip.tracks[0].kind, 3);
  EXPECT_EQ(clip.tracks[0].bytes, (std::vector<std::uint8_t>{0}));
  ASSERT_EQ(clip.tracks[0].windows.size(), 2u);
  EXPECT_EQ(clip.tracks[0].windows[0].start, 5u);
  EXPECT_EQ(clip.tracks[0].windows[0].length, 10u);
  EXPECT_EQ(clip.tracks[0].windows[0].name, kiv::String("keyInput"));
  EXPECT_EQ(clip.tracks[0].windows[1].name, kiv::String("execute"));
  EXPECT_EQ(clip.tracks[0].windows[1].userData, nullptr);
  EXPECT_EQ(clip.tracks[1].bytes, (std::vector<std::uint8_t>{'a', 'b'}));
  EXPECT_EQ(clip.tracks[1].windows[0].name, kiv::String("Footstep,NoStop"));
  ASSERT_EQ(idle.tags.size(), 2u);
  EXPECT_EQ(idle.tags[1], kiv::String("calm"));
  EXPECT_EQ(set.states[2].clips[0].frameCount, 12);

  EXPECT_EQ(library.sets[1].states[0].name, kiv::String("other"));
  EXPECT_TRUE(library.sets[2].states.empty());
}

TEST(StateSetLibraryTest, LookupsByName) {
  StateSetLibrary library;
  EXPECT_EQ(library.FindSetIndex("character_male"), -1);  // nothing loaded
  ASSERT_TRUE(LoadBytes(library, testkit::WriteStateSets(ThreeSets())));
  EXPECT_EQ(library.FindSetIndex("character_male"), 0);  // the first of two
  EXPECT_EQ(library.FindSetIndex("buddy"), 2);
  EXPECT_EQ(library.FindSetIndex("character_female"), -1);
  EXPECT_EQ(library.FindSetIndex(kiv::String()), -1);
  const StateSetRecord& set = library.sets[0];
  EXPECT_EQ(StateSet::FindStateIndex(set, "jump"), 2);
  EXPECT_EQ(StateSet::FindStateIndex(set, "swim"), -1);
  EXPECT_EQ(set.states[2].GetParam("AnimSpeed", 100), 100u);  // absent: the default
}

TEST(StateSetLibraryTest, DamagedFilesLeaveTheLibraryEmpty) {
  const std::vector<StateSetSpec> sets = ThreeSets();
  const std::string payload = testkit::WriteStateSetPayload(sets);
  const std::string file = testkit::PackStateSets(payload);
  StateSetLibrary library;

  // Cut anywhere: the header, the block, or a payload that stops inside any record.
  for (std::size_t cut = 0; cut < file.size(); ++cut) {
    ASSERT_TRUE(LoadBytes(library, file));
    EXPECT_FALSE(LoadBytes(library, file.substr(0, cut))) << cut;
    EXPECT_TRUE(library.sets.empty()) << cut;
  }
  for (std::size_t cut = 0; cut < payload.size(); ++cut) {
    ASSERT_TRUE(LoadBytes(library, file));
    EXPECT_FALSE(LoadBytes(library, testkit::PackStateSets(payload.substr(0, cut)))) << cut;
    EXPECT_TRUE(library.sets.empty()) << cut;
  }

  std::string oversized = file;  // the block claims to unpack to more than it does
  testkit::Set32(oversized, 4, static_cast<std::uint32_t>(payload.size() + 1));
  std::string huge = file;  // more than any block of its size can unpack to
  testkit::Set32(huge, 4, 0xFFFFFFF0u);
  std::string beyond = file;  // a packed size past the end of the file
  testkit::Set32(beyond, 0, static_cast<std::uint32_t>(file.size()));
  std::string manySets;  // 65535 sets announced in a payload of four bytes
  testkit::Put16(manySets, 0xFFFF);
  testkit::Put16(manySets, 0);
  // One branch announcing 2^32 - 1 parameters.
  StateSetSpec lying{"s", {}, {}};
  StateSetStateSpec branching;
  branching.name = "b";
  branching.branching = true;
  branching.branches = {{"b", 0, {}}};
  lying.states = {branching};
  std::string lyingPayload = testkit::WriteStateSetPayload({lying});
  testkit::Set32(lyingPayload, 2 + 3 + 2 + 2 + 3 + 4 + 1 + 2 + 3 + 4, 0xFFFFFFFFu);
  std::string garbage;
  for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<char>((i * 73 + 11) & 0xFF));

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"oversized", oversized},
      {"huge", huge},
      {"packed size past the end", beyond},
      {"many sets", testkit::PackStateSets(manySets)},
      {"branch parameters", testkit::PackStateSets(lyingPayload)},
      {"garbage", garbage},
      {"garbage block", testkit::PackStateSets("") + garbage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadBytes(library, file));
    EXPECT_FALSE(LoadBytes(library, c.bytes));
    EXPECT_TRUE(library.sets.empty());
  }
  // Bytes after the last set are ignored.
  EXPECT_TRUE(LoadBytes(library, testkit::PackStateSets(payload + "tail")));
  EXPECT_EQ(library.sets.size(), 3u);
}

class StateSetFileTest : public testkit::MountedDirTest {};

TEST_F(StateSetFileTest, LoadsTheNamedStreamAndIsTheProcessWideLibrary) {
  EXPECT_EQ(StateSetLibrary::Instance(), nullptr);
  {
    StateSetLibrary library;
    EXPECT_EQ(StateSetLibrary::Instance(), &library);
    EXPECT_FALSE(library.Load("states"));  // not there
    File("states", testkit::WriteStateSets(ThreeSets()));
    EXPECT_TRUE(library.Load("states"));
    EXPECT_EQ(library.sets.size(), 3u);
  }
  EXPECT_EQ(StateSetLibrary::Instance(), nullptr);
}

// A state object that writes down its destruction.
class CountedState : public StateBase {
  DECLARE_TYPE_IDENTITY(CountedState, "CountedState", StateBase)
 public:
  CountedState(std::vector<int>& order, int index) : order_(order), index_(index) {}
  ~CountedState() override { order_.push_back(index_); }

 private:
  std::vector<int>& order_;
  int index_;
};

class CountedSet : public StateSet {
  DECLARE_TYPE_IDENTITY(CountedSet, "CountedSet", StateSet)
 public:
  CountedSet(const StateSetRecord* record, std::vector<int>& order) : StateSet(record), order_(order) {}
  void Init() override {
    for (std::uint32_t i = 0; i < stateCount; ++i)
      states[i] = std::make_unique<CountedState>(order_, static_cast<int>(i));
  }

 private:
  std::vector<int>& order_;
};

TEST(StateSetTest, WrapsASetRecordAndDeletesItsStatesLastFirst) {
  StateSetLibrary library;
  ASSERT_TRUE(LoadBytes(library, testkit::WriteStateSets(ThreeSets())));
  std::vector<int> order;
  {
    CountedSet set(&library.sets[0], order);
    EXPECT_EQ(set.name, kiv::String("character_male"));
    EXPECT_EQ(set.stateCount, 3u);
    ASSERT_EQ(set.states.size(), 3u);
    EXPECT_EQ(set.states[0], nullptr);  // empty until Init
    set.Init();
    EXPECT_TRUE(set.states[2]->IsKindOf(StateBase::StaticTypeId()));
    EXPECT_STREQ(static_cast<StateSet&>(set).GetTypeName(), "CountedSet");
    EXPECT_EQ(kiv::Cast<StateSet>(&set), &set);
    set.ClearStates();
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(set.states.empty());
    set.states.resize(set.stateCount);
    set.Init();
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0, 2, 1, 0}));  // the destructor clears too
  StateSet plain(&library.sets[2]);
  EXPECT_STREQ(plain.GetTypeName(), "StateSet");
  EXPECT_EQ(plain.stateCount, 0u);
}

}  // namespace
