// Tournament event definitions read from arbitrary record trees: reading never takes more list
// entries than a record holds, and what a read gives saves and reads back the same, through the
// record database's file.
//
// Input: byte 0 even: the rest is a record database file, and the root and each nested record of
// its first level are read as definitions. Odd: the rest builds a tree, an operation at a time:
// a byte (low 3 bits: 0 bool, 1 int32, 2 int64, 3 string, 4 open a nested record, 5 close it,
// 6 float), a key byte (an index into the definitions' key names), then the value (1, 4, 8 bytes,
// or a length byte and the text).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Profile/TournamentEventDef.h"
#include "fuzz_check.h"
#include "mirel/RecordDB.h"
#include "stream/MemoryStream.h"

namespace {

const char* const kKeys[] = {"isValid",
                             "id",
                             "name",
                             "version",
                             "eventDef",
                             "carFilter",
                             "freeCarFilter",
                             "textsSize",
                             "text_0",
                             "text_1",
                             "text_2",
                             "loc",
                             "text",
                             "gameModeType",
                             "energyAmount",
                             "vipPassLevel",
                             "startDate",
                             "endDate",
                             "tournamentInfo",
                             "awardsSize",
                             "milestoneAward_0",
                             "milestoneAward_1",
                             "leaderboardName",
                             "leaderboardType",
                             "delivery",
                             "leaderboardGroupSize",
                             "isLeaderboardAscending",
                             "tournamentAward_0",
                             "tournamentAward_1",
                             "rankMin",
                             "rankMax",
                             "percentile",
                             "awardingMethod",
                             "giftsSize",
                             "tournamentGift_0",
                             "tournamentGift_1",
                             "awardType",
                             "giftValue",
                             "value",
                             "consumable",
                             "category",
                             "note",
                             "awardReason",
                             "eventsSize",
                             "tournamentEvent_0"};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

std::shared_ptr<RecordDB> Build(const std::uint8_t* data, std::size_t size) {
  auto root = std::make_shared<RecordDB>();
  std::vector<std::shared_ptr<RecordDB>> open = {root};
  std::size_t at = 0;
  auto take = [&](void* out, std::size_t n) {
    if (size - at < n) return false;
    std::memcpy(out, data + at, n);
    at += n;
    return true;
  };
  while (at + 2 <= size) {
    const std::uint8_t op = data[at] & 7;
    const kiv::String key(kKeys[data[at + 1] % kKeyCount]);
    at += 2;
    RecordDB& here = *open.back();
    if (op == 0) {
      std::uint8_t v = 0;
      if (!take(&v, 1)) break;
      here.Set(key, RecordDB::Record::Bool(v & 1));
    } else if (op == 1) {
      std::int32_t v = 0;
      if (!take(&v, 4)) break;
      here.Set(key, RecordDB::Record::Int32(v));
    } else if (op == 2) {
      std::int64_t v = 0;
      if (!take(&v, 8)) break;
      here.Set(key, RecordDB::Record::Int64(v));
    } else if (op == 3) {
      std::uint8_t n = 0;
      if (!take(&n, 1) || size - at < n) break;
      // Texts without zero bytes: a record database file keeps a text up to its first one.
      std::string text(reinterpret_cast<const char*>(data + at), n);
      for (char& c : text) c = c ? c : ' ';
      here.Set(key, RecordDB::Record::String(text));
      at += n;
    } else if (op == 4) {
      if (open.size() >= 8) continue;
      auto nested = std::make_shared<RecordDB>();
      here.Set(key, RecordDB::Record::Tree(nested));
      open.push_back(nested);
    } else if (op == 5) {
      if (open.size() > 1) open.pop_back();
    } else {
      float v = 0;
      if (!take(&v, 4)) break;
      here.Set(key, RecordDB::Record::Float(v));
    }
  }
  return root;
}

bool SameTiers(const std::vector<TournamentAwards>& a, const std::vector<TournamentAwards>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].rankMin != b[i].rankMin || a[i].rankMax != b[i].rankMax || a[i].percentile != b[i].percentile ||
        a[i].awardingMethod != b[i].awardingMethod || a[i].gifts.size() != b[i].gifts.size())
      return false;
    for (std::size_t g = 0; g < a[i].gifts.size(); ++g) {
      if (a[i].gifts[g].type != b[i].gifts[g].type || a[i].gifts[g].value != b[i].gifts[g].value) return false;
    }
  }
  return true;
}

bool Same(const TournamentEventDef& a, const TournamentEventDef& b) {
  const TournamentLeaderboardConfig &x = a.tournamentInfo, &y = b.tournamentInfo;
  if (a.isValid != b.isValid || a.id.View() != b.id.View() || a.name.View() != b.name.View() ||
      a.version.View() != b.version.View() || a.eventDef.View() != b.eventDef.View() ||
      a.carFilter.View() != b.carFilter.View() || a.freeCarFilter.View() != b.freeCarFilter.View() ||
      a.gameModeType != b.gameModeType || a.energyAmount != b.energyAmount || a.vipPassLevel != b.vipPassLevel ||
      a.startDate != b.startDate || a.endDate != b.endDate || b.texts.size() > a.texts.size() ||
      x.leaderboardName.View() != y.leaderboardName.View() || x.leaderboardType.View() != y.leaderboardType.View() ||
      x.delivery.View() != y.delivery.View() || x.leaderboardGroupSize != y.leaderboardGroupSize ||
      x.isLeaderboardAscending != y.isLeaderboardAscending || !SameTiers(x.awards, y.awards) ||
      a.milestoneAwards.size() != b.milestoneAwards.size())
    return false;
  // Texts are kept by locale, and a locale read from a tag with parts that are not letters need not
  // read back as itself: only the count is compared (it never grows).
  for (std::size_t i = 0; i < a.milestoneAwards.size(); ++i) {
    const EventAward &m = a.milestoneAwards[i], &n = b.milestoneAwards[i];
    if (m.value != n.value || m.consumable != n.consumable || m.isValid != n.isValid || m.awardType != n.awardType ||
        m.awardReason != n.awardReason || m.category.View() != n.category.View() || m.note.View() != n.note.View())
      return false;
  }
  return true;
}

std::string Saved(const TournamentEventDef& def) {
  RecordDB record;
  def.Save(record);
  kiv::MemoryStream stream;
  stream.Open();
  record.Save(stream);
  return std::string(reinterpret_cast<const char*>(stream.Content().data), stream.Content().size);
}

void Check(const RecordDB& record) {
  TournamentEventDef def;
  def.Load(record);
  const std::size_t entries = record.GetRecords().size();
  fuzz::Check(def.texts.size() <= entries && def.milestoneAwards.size() <= entries);
  for (const TournamentAwards& tier : def.tournamentInfo.awards) fuzz::Check(tier.gifts.size() <= 64 * 1024);
  // What a read gives writes and reads back the same.
  const std::string first = Saved(def);
  RecordDB again;
  kiv::MemoryStream stream(first.data(), static_cast<std::uint32_t>(first.size()));
  stream.Open();
  fuzz::Check(again.Load(stream));
  TournamentEventDef reread;
  reread.Load(again);
  fuzz::Check(Same(def, reread));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::shared_ptr<RecordDB> root;
  if (data[0] % 2 == 0) {
    root = std::make_shared<RecordDB>();
    kiv::MemoryStream stream(data + 1, static_cast<std::uint32_t>(size - 1));
    stream.Open();
    root->Load(stream);
  } else {
    root = Build(data + 1, size - 1);
  }
  Check(*root);
  for (const auto& [name, record] : root->GetRecords()) {
    if (record.type == RecordDB::kTree && record.tree) Check(*record.tree);
  }
  return 0;
}
