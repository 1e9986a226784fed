/*
 * Reads and edits the table of contents that ParseToc turns from text into a JSON tree. ListToc
 * walks the tree to build the list of saves, while PlaceSave picks or creates the entry for an
 * upload and hands its key back through the save. Both work on a root that ParseToc has accepted,
 * and writing the changed tree out again is left to the caller. Stored dates go through ReadDate,
 * for the listing as for the choice of the oldest entry.
 */
#include "Online/SaveGame/SaveToc.h"

#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace savegame {

namespace {
constexpr const char* kSaveKeyPrefix = "$savegamelib.objects.key";
constexpr std::int64_t kSlots = 5;

std::string TextOf(const Json::Value& entry, const char* name) {
  const Json::Value& member = entry[name];
  return member.isString() ? member.asString() : std::string();
}
}  // namespace

// Unsigned arithmetic wraps, so the result is the number modulo 2^32: "4294967301" gives 5, "12ab"
// gives 12 and "-5" gives 0.
std::int64_t ReadDate(const Json::Value& value) {
  if (!value.isString()) return 0;
  const std::string text = value.asString();
  std::uint32_t date = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    date = date * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<std::int64_t>(date);
}

NyraDeviceId IdentifierOf(const std::string& base64) {
  std::uint8_t id[NyraDeviceId::kIdSize] = {};
  const std::uint64_t size = vtwebtools::Codec::GetDecodedBase64Size(base64, true);
  std::string bytes(size, '\0');
  if (size) {
    // The computed size only makes room; the string is then cut to the count the decoder returns,
    // so that no unused tail passes for identifier bytes.
    bytes.resize(vtwebtools::Codec::DecodeBase64(base64, reinterpret_cast<std::uint8_t*>(bytes.data()), size, true));
  }
  NyraDeviceId::ReadIdBytes(bytes, id);
  return NyraDeviceId(id);
}

std::int32_t ParseToc(std::string_view text, Json::Value& root) {
  Json::Value parsed;
  // The object test stands before isMember, which JsonCpp allows on an object or null only. The
  // tree is built in a local value, so root keeps its content on failure.
  if (vtwebtools::JsonReader::Parse(parsed, text) != 0 || !parsed.isObject() || !parsed.isMember("TOC")) return -13;
  // Entries are read by name: a "TOC" that is neither an object nor null has none to read.
  if (!parsed["TOC"].isObject() && !parsed["TOC"].isNull()) return -13;
  root = std::move(parsed);
  return 0;
}

void ListToc(const Json::Value& root, std::int32_t accountType, std::int32_t& count,
             std::vector<std::unique_ptr<CloudSave>>& list) {
  const Json::Value& toc = root["TOC"];
  if (!toc.isObject()) return;
  for (const std::string& name : toc.getMemberNames()) {
    // Adds to the caller's count and list, neither of which is cleared here.
    ++count;
    const Json::Value& entry = toc[name];
    if (!entry.isObject() || !entry["VTUID"].isString()) continue;
    auto save = std::make_unique<CloudSave>();
    save->accountType = accountType;
    save->version = "1";
    save->keys.push_back(TextOf(entry, "TavikFileKey"));
    save->description = TextOf(entry, "Description");
    save->date = ReadDate(entry["Date"]);
    save->uploader = IdentifierOf(entry["VTUID"].asString());
    list.push_back(std::move(save));
  }
}

std::int32_t PlaceSave(Json::Value& root, std::int64_t remaining, CloudSave& save) {
  Json::Value& toc = root["TOC"];
  const std::int64_t entries = toc.isObject() ? static_cast<std::int64_t>(toc.size()) : 0;
  if (entries == 0 && remaining < 1) return -126;
  std::string uploader;
  vtwebtools::Codec::EncodeBase64(save.uploader.id, NyraDeviceId::kIdSize, uploader, 0);
  const std::string date = std::to_string(save.date);
  std::string key;
  // Four entries still yield a new slot, ending in key5; with five, or a remaining of 0, one is
  // reused. A negative remaining passes this test once the table has an entry.
  if (entries <= kSlots - 1 && remaining != 0) {
    key = kSaveKeyPrefix + std::to_string(entries + 1);
    Json::Value entry(Json::objectValue);
    entry["Description"] = save.description;
    entry["TavikFileKey"] = key;
    entry["Date"] = date;
    entry["VTUID"] = uploader;
    entry["Version"] = save.version;
    toc[key] = entry;
  } else {
    // The oldest entry is reused; among equal dates the later one in key order. An entry with
    // neither a key text nor a name names no object to write over, so it is never chosen.
    std::string oldest;
    std::int64_t oldestDate = 0;
    bool found = false;
    for (const std::string& name : toc.getMemberNames()) {
      const Json::Value& candidate = toc[name];
      const bool keyed =
          candidate.isObject() && candidate["TavikFileKey"].isString() && !candidate["TavikFileKey"].asString().empty();
      if (name.empty() && !keyed) continue;
      // An entry without a readable date counts as 0 and so is reused early. With dates 100, 50
      // and 50 the third entry wins, since <= lets a later equal replace the earlier.
      const std::int64_t entryDate = candidate.isObject() ? ReadDate(candidate["Date"]) : 0;
      if (!found || entryDate <= oldestDate) {
        oldest = name;
        oldestDate = entryDate;
        found = true;
      }
    }
    if (!found) return -126;
    Json::Value& entry = toc[oldest];
    if (!entry.isObject()) entry = Json::Value(Json::objectValue);
    entry["Date"] = date;
    entry["Description"] = save.description;
    entry["Version"] = save.version;
    entry["VTUID"] = uploader;
    // An entry without its key text is stored under its own name.
    if (!entry["TavikFileKey"].isString() || entry["TavikFileKey"].asString().empty()) entry["TavikFileKey"] = oldest;
    key = entry["TavikFileKey"].asString();
  }
  save.keys.push_back(key);
  return 0;
}

}  // namespace savegame
