// The animation state-set reader on arbitrary bytes: a refused file leaves the library empty; an
// accepted one holds sets whose states point at their set and whose branch targets are -1 or a
// state of that set with the target's name.
#include <cstddef>
#include <cstdint>

#include "Anim/StateSet.h"
#include "Anim/StateSetLibrary.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  kiv::MemoryViewStream stream(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  StateSetLibrary library;
  if (!library.LoadFromStream(stream)) {
    fuzz::Check(library.sets.empty());
    return 0;
  }
  for (const StateSetRecord& set : library.sets) {
    for (const StateRecord& state : set.states) {
      fuzz::Check(state.set == &set);
      fuzz::Check(state.branches.empty() || (state.clips.empty() && state.tags.empty()));
      for (const StateBranchRecord& branch : state.branches) {
        fuzz::Check(branch.targetIndex >= -1 && branch.targetIndex < static_cast<std::int32_t>(set.states.size()));
        if (branch.targetIndex >= 0)
          fuzz::Check(set.states[static_cast<std::size_t>(branch.targetIndex)].name == branch.target);
        fuzz::Check(branch.targetIndex >= 0 || StateSet::FindStateIndex(set, branch.target) == -1);
      }
    }
  }
  return 0;
}
