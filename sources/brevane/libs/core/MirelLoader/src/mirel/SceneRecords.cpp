#include "mirel/SceneRecords.h"

#include <vector>

#include "core/Log.h"

namespace mirel {

bool StopDamaged(kiv::scene::CheckedReader& reader, const kiv::String& holder, const char* what) {
  KIV_LOG(kiv::kLogError, "Devs: Damaged scene data in '%s' at byte %u: %s", holder.CStr(), reader.Tell(), what);
  reader.Fail();
  return false;
}

void LogOnlyEntity(const kiv::String& holder, std::uint8_t type) {
  KIV_LOG(kiv::kLogError, "Devs: Illegal node type found in folder '%s' - '%c'. Only entity must be as child",
          holder.CStr(), static_cast<char>(type));
}

bool SkipChildrenBlock(kiv::scene::CheckedReader& reader, const kiv::String& holder) {
  // The counts still to step over, one per open block; every child takes at least nine bytes, so
  // the stack stays small next to the data however deep the blocks nest.
  std::vector<std::uint16_t> open;
  std::uint16_t count = 0;
  if (!reader.U16(count)) return StopDamaged(reader, holder, "the data ends early");
  open.push_back(count);
  while (!open.empty()) {
    if (open.back() == 0) {
      open.pop_back();
      continue;
    }
    --open.back();
    std::uint8_t type = 0;
    if (!reader.U8(type)) return StopDamaged(reader, holder, "the data ends early");
    if (type != 'e') {
      LogOnlyEntity(holder, type);
      continue;
    }
    std::uint16_t nameLength = 0;
    std::uint32_t bodySize = 0;
    if (!reader.U16(nameLength) || !reader.Skip(nameLength) || !reader.U32(bodySize) || !reader.Skip(bodySize) ||
        !reader.U16(count)) {
      return StopDamaged(reader, holder, "the data ends early");
    }
    open.push_back(count);
  }
  return true;
}

}  // namespace mirel
