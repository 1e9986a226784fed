#pragma once
// The animation state sets of the characters, read once from the packed file "states".
//
// File: compressed size (u32), payload size (u32), then one LZ4 block that unpacks to exactly the
// payload. Payload (little-endian; a text is a u16 byte count and the bytes):
//   set count (u16), per set: name, entry count (u16) and the entries, state count (u16) and the
//   states.
//   entry: word1 (u16), byte1 (u8), word2 (u16), word3 (u16), element count (u16), byte2 (u8, only
//     with 2 or more elements), the elements: byte1 (u8), byte2 (u8), value (u32).
//   state: name, value (u32), has-branches (u8), then
//     branching: branch count (u16) and the branches (target name, value u32, parameter count u32
//       and the pairs name + u16), parameter count (u16) and the parameters (name + u16), index
//       count (u16) and the u16 entry indices;
//     playing: the parameters and the indices as above, clip count (u16) and the clips (animation
//       name, leadValue, start, frameCount, extraValue, subStart, subLength as u16, subValue (u8),
//       hasSubRange (u8), track count (u16) and the tracks: kind (u8), byte count (u8) and the
//       bytes, window count (u16) and the windows: start (u32), length (u32), name), tag count
//       (u16) and the tag names.
// Trailing bytes are ignored.
//
// The file comes from outside: every count is checked against the bytes left before anything is
// sized by it, and any fault leaves the library empty rather than half read.
#include <cstdint>
#include <vector>

#include "core/KivString.h"

namespace kiv {
class IStream;
}

struct StateSetRecord;

struct StateEntryElement {
  std::uint8_t elementByte1 = 0;
  std::uint8_t elementByte2 = 0;
  std::uint32_t elementValue = 0;
};

// An action entry of a set. The three fields between entryWord2 and entryWord3 are not in the
// file: the actor states fill them (key-input window start and end, execute frame).
struct StateEntryRecord {
  std::uint16_t entryWord1 = 0;
  std::uint8_t entryByte1 = 0;
  std::uint16_t entryWord2 = 0;
  std::uint32_t keyInputStart = 0;
  std::uint32_t keyInputEnd = 0;
  std::uint32_t executeFrame = 0;
  std::uint16_t entryWord3 = 0;
  std::uint8_t entryByte2 = 0;
  std::vector<StateEntryElement> elements;
};

// A named 16-bit parameter of a state or a branch.
struct StateParam {
  kiv::String name;
  std::uint16_t value = 0;
};

struct StateBranchRecord {
  kiv::String target;
  std::uint32_t value = 0;
  // The index of the target state in the same set, -1 when the set has no state of that name.
  std::int32_t targetIndex = -1;
  std::vector<StateParam> params;
};

struct ClipWindowRecord {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  void* userData = nullptr;  // not in the file; for the actor states
  kiv::String name;
};

struct ClipTrackRecord {
  std::uint8_t kind = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<ClipWindowRecord> windows;
};

struct StateClipRecord {
  kiv::String animation;
  std::uint16_t leadValue = 0;
  std::uint16_t start = 0;
  std::uint16_t frameCount = 0;
  std::uint16_t extraValue = 0;
  std::uint16_t subStart = 0;
  std::uint16_t subLength = 0;
  std::uint8_t subValue = 0;
  std::uint8_t hasSubRange = 0;
  std::vector<ClipTrackRecord> tracks;
};

// A state: a branching state has branches and no clips or tags; a playing state the reverse.
struct StateRecord {
  // The value of the first parameter of that name, or fallback.
  std::uint32_t GetParam(const kiv::String& paramName, std::uint32_t fallback) const;

  kiv::String name;
  std::uint32_t value = 0;
  std::vector<std::uint16_t> entryIndices;
  std::vector<StateParam> params;
  std::vector<StateClipRecord> clips;
  std::vector<kiv::String> tags;
  std::vector<StateBranchRecord> branches;
  const StateSetRecord* set = nullptr;
};

struct StateSetRecord {
  kiv::String name;
  std::vector<StateRecord> states;
  std::vector<StateEntryRecord> entries;
};

// The loaded sets, in file order. Names are kiv::Strings, interned by the process-wide string
// pool, so every later lookup by name compares pool entries.
class StateSetLibrary {
 public:
  // The newest library becomes the process-wide one; its destructor clears that again.
  StateSetLibrary();
  ~StateSetLibrary();
  StateSetLibrary(const StateSetLibrary&) = delete;
  StateSetLibrary& operator=(const StateSetLibrary&) = delete;

  // The process-wide library, or null.
  static StateSetLibrary* Instance();

  // Reads the named stream through the stream registry. False (and an empty library) when the
  // stream is missing or its content is damaged anywhere.
  bool Load(const kiv::String& streamName);
  // The same from a stream at its position.
  bool LoadFromStream(kiv::IStream& stream);

  // The first set of that name, -1 when none.
  std::int32_t FindSetIndex(const kiv::String& setName) const;

  std::vector<StateSetRecord> sets;
};
