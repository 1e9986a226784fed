#pragma once
// Builds animation state-set files ("states") in memory: the payload of sets, entries and states
// in the file's field order, packed as one LZ4 block behind its packed and unpacked sizes.
//
//   testkit::StateSetSpec set{"character_male"};
//   set.states.push_back(testkit::PlayingState("idle"));
//   std::string file = testkit::WriteStateSets({set});
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct StateSetElementSpec {
  std::uint8_t byte1 = 0, byte2 = 0;
  std::uint32_t value = 0;
};

struct StateSetEntrySpec {
  std::uint16_t word1 = 0;
  std::uint8_t byte1 = 0;
  std::uint16_t word2 = 0, word3 = 0;
  std::uint8_t byte2 = 0;  // written only with 2 or more elements
  std::vector<StateSetElementSpec> elements;
};

struct StateSetParamSpec {
  std::string name;
  std::uint16_t value = 0;
};

struct StateSetBranchSpec {
  std::string target;
  std::uint32_t value = 0;
  std::vector<StateSetParamSpec> params;  // count written as u32
};

struct StateSetWindowSpec {
  std::uint32_t start = 0, length = 0;
  std::string name;
};

struct StateSetTrackSpec {
  std::uint8_t kind = 0;
  std::string bytes;  // at most 255
  std::vector<StateSetWindowSpec> windows;
};

struct StateSetClipSpec {
  std::string animation;
  std::uint16_t leadValue = 0, start = 0, frameCount = 0, extraValue = 0, subStart = 0, subLength = 0;
  std::uint8_t subValue = 0, hasSubRange = 0;
  std::vector<StateSetTrackSpec> tracks;
};

struct StateSetStateSpec {
  std::string name;
  std::uint32_t value = 0;
  bool branching = false;
  std::vector<StateSetBranchSpec> branches;  // branching states only
  std::vector<StateSetParamSpec> params;
  std::vector<std::uint16_t> entryIndices;
  std::vector<StateSetClipSpec> clips;  // playing states only
  std::vector<std::string> tags;        // playing states only
};

struct StateSetSpec {
  std::string name;
  std::vector<StateSetEntrySpec> entries;
  std::vector<StateSetStateSpec> states;
};

// The unpacked payload of the sets.
std::string WriteStateSetPayload(const std::vector<StateSetSpec>& sets);
// A payload packed as the file: packed size (u32), payload size (u32), one LZ4 block
// (LZ4_compress_default).
std::string PackStateSets(const std::string& payload);
// Both steps.
std::string WriteStateSets(const std::vector<StateSetSpec>& sets);

}  // namespace testkit
