/*
 * Unpacks an LZ4 stream into memory and parses it into nested set, entry, state, branch and clip
 * records. Control runs from Load through LoadFromStream and ReadSet down to the smaller readers,
 * which share one CheckedReader cursor and so must run in file order. A reader gives up at its
 * first failed read and passes false upwards, leaving its record half filled; LoadFromStream then
 * discards the sets. Branch targets become indices only after the states of their set have been
 * read.
 */
#include "Anim/StateSetLibrary.h"

#include <memory>

#include "Anim/StateSet.h"
#include "core/Memory.h"
#include "scene/CheckedReader.h"
#include "stream/MemoryStream.h"
#include "stream/StreamLz4.h"
#include "stream/StreamManager.h"

namespace {

StateSetLibrary* g_instance = nullptr;

using kiv::scene::CheckedReader;

// Fewest bytes each record can take in the file: a count is refused when even that many records
// cannot follow, before anything is sized by it.
constexpr std::uint64_t kSetBytes = 6, kEntryBytes = 9, kElementBytes = 6, kStateBytes = 7, kBranchBytes = 10,
                        kParamBytes = 4, kIndexBytes = 2, kClipBytes = 18, kTrackBytes = 4, kWindowBytes = 10,
                        kTagBytes = 2;

// A count read from the file and checked against what is left.
bool Count16(CheckedReader& in, std::uint64_t recordBytes, std::uint32_t& count) {
  std::uint16_t n = 0;
  // recordBytes is 64-bit, so the product cannot wrap. A clip count of 100 needs 18 * 100 = 1800
  // bytes left; a count of 0 needs none and passes.
  if (!in.U16(n) || !in.Has(recordBytes * n)) return false;
  count = n;
  return true;
}

bool ReadParams(CheckedReader& in, std::uint32_t count, std::vector<StateParam>& out) {
  // Sizes the vector straight from count, so callers must first have checked count against the
  // bytes left.
  out.resize(count);
  for (StateParam& param : out) {
    if (!in.Str(param.name) || !in.U16(param.value)) return false;
  }
  return true;
}

bool ReadEntry(CheckedReader& in, StateEntryRecord& entry) {
  std::uint32_t elements = 0;
  if (!in.U16(entry.entryWord1) || !in.U8(entry.entryByte1) || !in.U16(entry.entryWord2) || !in.U16(entry.entryWord3) ||
      !Count16(in, kElementBytes, elements)) {
    return false;
  }
  // Entries with 0 or 1 elements have no such byte and keep 0. When present it lies between the
  // element count and the elements, so it must be consumed before the loop or the element reads
  // would start one byte early.
  entry.entryByte2 = 0;
  if (elements >= 2 && !in.U8(entry.entryByte2)) return false;
  entry.elements.resize(elements);
  for (StateEntryElement& element : entry.elements) {
    if (!in.U8(element.elementByte1) || !in.U8(element.elementByte2) || !in.U32(element.elementValue)) return false;
  }
  return true;
}

bool ReadParamsAndIndices(CheckedReader& in, StateRecord& state) {
  std::uint32_t n = 0;
  if (!Count16(in, kParamBytes, n) || !ReadParams(in, n, state.params)) return false;
  if (!Count16(in, kIndexBytes, n)) return false;
  state.entryIndices.resize(n);
  for (std::uint16_t& index : state.entryIndices) {
    if (!in.U16(index)) return false;
  }
  return true;
}

bool ReadTrack(CheckedReader& in, ClipTrackRecord& track) {
  std::uint8_t byteCount = 0;
  if (!in.U8(track.kind) || !in.U8(byteCount) || !in.Has(byteCount)) return false;
  track.bytes.resize(byteCount);
  if (!in.Bytes(track.bytes.data(), byteCount)) return false;
  std::uint32_t windows = 0;
  if (!Count16(in, kWindowBytes, windows)) return false;
  track.windows.resize(windows);
  for (ClipWindowRecord& window : track.windows) {
    if (!in.U32(window.start) || !in.U32(window.length) || !in.Str(window.name)) return false;
  }
  return true;
}

bool ReadClip(CheckedReader& in, StateClipRecord& clip) {
  if (!in.Str(clip.animation) || !in.U16(clip.leadValue) || !in.U16(clip.start) || !in.U16(clip.frameCount) ||
      !in.U16(clip.extraValue) || !in.U16(clip.subStart) || !in.U16(clip.subLength) || !in.U8(clip.subValue) ||
      !in.U8(clip.hasSubRange)) {
    return false;
  }
  std::uint32_t tracks = 0;
  if (!Count16(in, kTrackBytes, tracks)) return false;
  clip.tracks.resize(tracks);
  for (ClipTrackRecord& track : clip.tracks) {
    if (!ReadTrack(in, track)) return false;
  }
  return true;
}

bool ReadState(CheckedReader& in, StateRecord& state) {
  std::uint8_t hasBranches = 0;
  if (!in.Str(state.name) || !in.U32(state.value) || !in.U8(hasBranches)) return false;
  if (hasBranches != 0) {
    std::uint32_t branches = 0;
    if (!Count16(in, kBranchBytes, branches)) return false;
    state.branches.resize(branches);
    for (StateBranchRecord& branch : state.branches) {
      std::uint32_t params = 0;
      // This count is 32-bit, so Count16 does not fit and the check is made here. kParamBytes
      // widens the product to 64 bits: a count of 0x40000001 asks for 0x100000004 bytes, where
      // 32-bit arithmetic would wrap to 4 and let the huge resize through.
      if (!in.Str(branch.target) || !in.U32(branch.value) || !in.U32(params) || !in.Has(kParamBytes * params) ||
          !ReadParams(in, params, branch.params)) {
        return false;
      }
    }
    // A branching state ends after its entry indices, so no clip or tag count may be read for it;
    // the next bytes belong to the following state or set.
    state.clips.clear();
    state.tags.clear();
    return ReadParamsAndIndices(in, state);
  }
  state.branches.clear();
  if (!ReadParamsAndIndices(in, state)) return false;
  std::uint32_t n = 0;
  if (!Count16(in, kClipBytes, n)) return false;
  state.clips.resize(n);
  for (StateClipRecord& clip : state.clips) {
    if (!ReadClip(in, clip)) return false;
  }
  if (!Count16(in, kTagBytes, n)) return false;
  state.tags.resize(n);
  for (kiv::String& tag : state.tags) {
    if (!in.Str(tag)) return false;
  }
  return true;
}

bool ReadSet(CheckedReader& in, StateSetRecord& set) {
  std::uint32_t n = 0;
  if (!in.Str(set.name) || !Count16(in, kEntryBytes, n)) return false;
  set.entries.resize(n);
  for (StateEntryRecord& entry : set.entries) {
    if (!ReadEntry(in, entry)) return false;
  }
  if (!Count16(in, kStateBytes, n)) return false;
  set.states.resize(n);
  for (StateRecord& state : set.states) {
    // Points at the element inside the library's vector. It stays valid because LoadFromStream
    // sizes that vector once before reading; growing or reordering the sets afterwards would break
    // these back pointers.
    state.set = &set;
    if (!ReadState(in, state)) return false;
  }
  // A second pass is needed because a branch may name a state that comes later in the set, whose
  // name is not known while the branch is being read.
  for (StateRecord& state : set.states) {
    for (StateBranchRecord& branch : state.branches) branch.targetIndex = StateSet::FindStateIndex(set, branch.target);
  }
  return true;
}

}  // namespace

// Stored values are 16-bit and widened on return, so a fallback above 65535 cannot be mistaken for
// one of them.
std::uint32_t StateRecord::GetParam(const kiv::String& paramName, std::uint32_t fallback) const {
  for (const StateParam& param : params) {
    if (param.name == paramName) return param.value;
  }
  return fallback;
}

StateSetLibrary::StateSetLibrary() { g_instance = this; }

StateSetLibrary::~StateSetLibrary() {
  // A newer library may have taken the slot; destroying an older one must leave that registration
  // alone.
  if (g_instance == this) g_instance = nullptr;
}

StateSetLibrary* StateSetLibrary::Instance() { return g_instance; }

bool StateSetLibrary::Load(const kiv::String& streamName) {
  // Cleared here as well as in LoadFromStream, so that a stream that is missing or does not open
  // also leaves no old sets behind.
  sets.clear();
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(streamName);
  if (!stream || !stream->Open()) return false;
  // The result is kept rather than returned at once, so that the stream is closed after a failed
  // parse too.
  const bool ok = LoadFromStream(*stream);
  stream->Close();
  return ok;
}

bool StateSetLibrary::LoadFromStream(kiv::IStream& stream) {
  sets.clear();
  kiv::Buffer payload;
  if (!kiv::ReadLz4Buffer(stream, payload)) return false;
  kiv::MemoryViewStream view(static_cast<const void*>(payload.data), static_cast<std::uint32_t>(payload.size));
  CheckedReader in(view);
  std::uint32_t n = 0;
  bool ok = Count16(in, kSetBytes, n);
  if (ok) {
    sets.resize(n);
    for (std::size_t i = 0; ok && i < sets.size(); ++i) ok = ReadSet(in, sets[i]);
  }
  // Sets read before the fault go as well: damage in the third of three sets also discards the
  // first two.
  if (!ok) sets.clear();
  return ok;
}

std::int32_t StateSetLibrary::FindSetIndex(const kiv::String& setName) const {
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (sets[i].name == setName) return static_cast<std::int32_t>(i);
  }
  return -1;
}
