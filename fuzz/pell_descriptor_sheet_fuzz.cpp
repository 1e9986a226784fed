// The descriptor sheet on arbitrary input: loading (every section, offset, count and item checked
// against the file), then every item read through a target that wants every field and reads each
// by its kind, and through the generic '#' target. No crash and no read outside the input.
#include <cstddef>
#include <cstdint>

#include "pell_descriptor_sheet.h"

namespace {

void ReadAny(pell::DescriptorCursor& c, void* destination, const pell::DescriptorField& field,
             const pell::DescriptorFieldMapping& entry) {
  auto* sum = static_cast<std::uint64_t*>(destination);
  switch (field.kind) {
    case pell::kKindVarint:
      *sum += static_cast<std::uint32_t>(entry.values ? c.ReadEnum(entry) : c.ReadLink(entry));
      break;
    case pell::kKindString:
      *sum += static_cast<unsigned char>(c.ReadString()[0]);
      break;
    case pell::kKindNumber:
      *sum += static_cast<std::uint32_t>(c.ReadInteger()) + (c.ReadFloat() > 0);
      break;
    default:
      c.Skip(field);
      break;
  }
}

const char* const kNames[] = {"label", "gain", "mode", "target", "friends", "set_members", "volume", "loop"};
const pell::DescriptorValueName kValues[] = {{"no", 0}, {"yes", 1}, {nullptr, 7}};
const pell::DescriptorValueName* const kTables[] = {nullptr, nullptr, kValues, nullptr,
                                                    nullptr, nullptr, nullptr, kValues};
const pell::DescriptorTarget kTargets[] = {{ReadAny, kNames, 8, kTables}, {ReadAny, nullptr, 0, nullptr}, {}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pell::DescriptorSheet sheet(kTargets);
  if (sheet.LoadBytes(data, size) != 0) return 0;
  std::uint64_t sum = 0;
  for (std::int32_t p = 0; p < sheet.GetItemCount(); ++p) {
    sheet.ReadItem(p, &sum, 0);
    sheet.ReadItem(p, &sum, 1);
    sheet.GetItemParent(p);
    sheet.GetPosition(sheet.GetUid(p), sheet.GetItemType(p));
  }
  for (std::size_t t = 0; t < sheet.GetTypeCount(); ++t) sheet.FindType(sheet.GetTypeAt(t).name);
  sheet.FindPosition(sheet.FindNameTable("sounds"), "boom");
  return 0;
}
