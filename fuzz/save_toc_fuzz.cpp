// The cloud saves' table of contents: the reader, the listing and the placement of a new save over
// arbitrary text. A table that reads lists no more saves than it has entries; a placed save's
// table writes and reads back, lists the save (under its key, for UTF-8 text) and grows by at
// most one entry.
//
// Input: byte 0 picks the quota "remaining" (-1 to 6); the rest is the table's text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Online/SaveGame/SaveToc.h"
#include "fuzz_check.h"
#include "vtwebtools/Json.h"

namespace {
bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += length;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int64_t remaining = static_cast<std::int64_t>(data[0] % 8) - 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  Json::Value root;
  if (savegame::ParseToc(text, root) != 0) return 0;
  std::int32_t count = 0;
  std::vector<std::unique_ptr<CloudSave>> list;
  savegame::ListToc(root, 20, count, list);
  const Json::Value& toc = root["TOC"];
  const std::int32_t entries = toc.isObject() ? static_cast<std::int32_t>(toc.size()) : 0;
  fuzz::Check(count == entries);
  fuzz::Check(list.size() <= static_cast<std::size_t>(count));
  for (const auto& save : list) fuzz::Check(save->date >= 0 && save->date <= 0xffffffffLL);

  CloudSave save;
  save.date = 1767225600;
  save.description = "fuzz";
  const std::int32_t placed = savegame::PlaceSave(root, remaining, save);
  // No room: no entries and no quota left, or no entry that names an object to write over.
  bool addressable = false;
  for (const std::string& name : toc.getMemberNames()) {
    const Json::Value& entry = toc[name];
    addressable = addressable || !name.empty() ||
                  (entry.isObject() && entry["TavikFileKey"].isString() && !entry["TavikFileKey"].asString().empty());
  }
  const bool newSlot = entries <= 4 && remaining != 0;
  fuzz::Check(placed == 0 || (placed == -126 && ((entries == 0 && remaining < 1) || (!newSlot && !addressable))));
  if (placed != 0) return 0;
  fuzz::Check(save.keys.size() == 1 && !save.GetKey().empty());
  Json::Value again;
  fuzz::Check(savegame::ParseToc(vtwebtools::JsonWriter::CompactText(root), again) == 0);
  std::int32_t afterCount = 0;
  std::vector<std::unique_ptr<CloudSave>> after;
  savegame::ListToc(again, 20, afterCount, after);
  fuzz::Check(afterCount >= 1 && afterCount <= entries + 1);
  // Texts that are not UTF-8 do not come back from the writer as they went in; for the others the
  // placed save is listed under its key.
  if (!ValidUtf8(text)) return 0;
  bool found = false;
  for (const auto& listed : after)
    found = found || (listed->description == "fuzz" && listed->GetKey() == save.GetKey());
  fuzz::Check(found);
  return 0;
}
