/*
 * Serialises state sets into one payload and packs it as an LZ4 block behind two sizes.
 * WriteStateSetPayload walks the sets and hands each entry and state to the helpers, which append
 * to the same string, so the order of the calls is the layout. WriteStateSets does both steps; the
 * two are also separate functions, so a payload can be inspected or altered before PackStateSets
 * compresses it.
 */
#include "testkit/StateSetWriter.h"

#include <lz4.h>

#include "testkit/LittleEndian.h"

namespace testkit {

namespace {

void PutParams16(std::string& out, const std::vector<StateSetParamSpec>& params) {
  Put16(out, static_cast<std::uint32_t>(params.size()));
  for (const StateSetParamSpec& param : params) {
    PutText(out, param.name);
    Put16(out, param.value);
  }
}

void PutEntry(std::string& out, const StateSetEntrySpec& entry) {
  Put16(out, entry.word1);
  out.push_back(static_cast<char>(entry.byte1));
  Put16(out, entry.word2);
  Put16(out, entry.word3);
  Put16(out, static_cast<std::uint32_t>(entry.elements.size()));
  // This byte exists only with two or more elements. For none or one it is left out, whatever the
  // spec holds.
  if (entry.elements.size() >= 2) out.push_back(static_cast<char>(entry.byte2));
  for (const StateSetElementSpec& element : entry.elements) {
    out.push_back(static_cast<char>(element.byte1));
    out.push_back(static_cast<char>(element.byte2));
    Put32(out, element.value);
  }
}

void PutClip(std::string& out, const StateSetClipSpec& clip) {
  PutText(out, clip.animation);
  // The six values are written in this order for every clip; subStart and subLength are there even
  // when hasSubRange is 0.
  for (std::uint16_t v :
       {clip.leadValue, clip.start, clip.frameCount, clip.extraValue, clip.subStart, clip.subLength}) {
    Put16(out, v);
  }
  out.push_back(static_cast<char>(clip.subValue));
  out.push_back(static_cast<char>(clip.hasSubRange));
  Put16(out, static_cast<std::uint32_t>(clip.tracks.size()));
  for (const StateSetTrackSpec& track : clip.tracks) {
    out.push_back(static_cast<char>(track.kind));
    // The length takes one byte, so a track can describe at most 255 bytes.
    out.push_back(static_cast<char>(track.bytes.size()));
    out += track.bytes;
    Put16(out, static_cast<std::uint32_t>(track.windows.size()));
    for (const StateSetWindowSpec& window : track.windows) {
      Put32(out, window.start);
      Put32(out, window.length);
      PutText(out, window.name);
    }
  }
}

// Writes one of two layouts, chosen by the branching byte. Both share the name, value, params and
// entry indices; branches come before the params, clips and tags after the indices.
void PutState(std::string& out, const StateSetStateSpec& state) {
  PutText(out, state.name);
  Put32(out, state.value);
  out.push_back(state.branching ? 1 : 0);
  if (state.branching) {
    Put16(out, static_cast<std::uint32_t>(state.branches.size()));
    for (const StateSetBranchSpec& branch : state.branches) {
      PutText(out, branch.target);
      Put32(out, branch.value);
      // The count is 32 bits wide here, while PutParams16 writes 16, so that helper cannot be used
      // for a branch.
      Put32(out, static_cast<std::uint32_t>(branch.params.size()));
      for (const StateSetParamSpec& param : branch.params) {
        PutText(out, param.name);
        Put16(out, param.value);
      }
    }
  }
  PutParams16(out, state.params);
  Put16(out, static_cast<std::uint32_t>(state.entryIndices.size()));
  for (std::uint16_t index : state.entryIndices) Put16(out, index);
  // A branching state ends here: clips and tags in its spec are not written, not even as zero
  // counts.
  if (state.branching) return;
  Put16(out, static_cast<std::uint32_t>(state.clips.size()));
  for (const StateSetClipSpec& clip : state.clips) PutClip(out, clip);
  Put16(out, static_cast<std::uint32_t>(state.tags.size()));
  for (const std::string& tag : state.tags) PutText(out, tag);
}

}  // namespace

std::string WriteStateSetPayload(const std::vector<StateSetSpec>& sets) {
  std::string out;
  Put16(out, static_cast<std::uint32_t>(sets.size()));
  for (const StateSetSpec& set : sets) {
    PutText(out, set.name);
    Put16(out, static_cast<std::uint32_t>(set.entries.size()));
    // A set's entries come before the states that refer to them by index. The indices are written
    // as given, without a check against the number of entries.
    for (const StateSetEntrySpec& entry : set.entries) PutEntry(out, entry);
    Put16(out, static_cast<std::uint32_t>(set.states.size()));
    for (const StateSetStateSpec& state : set.states) PutState(out, state);
  }
  return out;
}

std::string PackStateSets(const std::string& payload) {
  // LZ4_compressBound gives the worst-case size, so data that does not compress still fits. The
  // unused tail is cut off below.
  std::string block(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(payload.size()))), '\0');
  const int packed = LZ4_compress_default(payload.data(), block.data(), static_cast<int>(payload.size()),
                                          static_cast<int>(block.size()));
  // LZ4 returns 0 on failure, which leaves an empty block and a packed size of 0.
  block.resize(packed > 0 ? static_cast<std::size_t>(packed) : 0);
  std::string out;
  // The packed size comes first, then the unpacked one, which an LZ4 block does not record itself.
  // A 1000-byte payload packed to 300 gives 300, 1000 and the block, 308 bytes in all.
  Put32(out, static_cast<std::uint32_t>(block.size()));
  Put32(out, static_cast<std::uint32_t>(payload.size()));
  return out + block;
}

std::string WriteStateSets(const std::vector<StateSetSpec>& sets) { return PackStateSets(WriteStateSetPayload(sets)); }

}  // namespace testkit
