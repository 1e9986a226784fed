// The save game's records from outside (a damaged or foreign file, a cloud tree): the bytes are the
// body of a record database file in the plain binary layout (the target adds the file's marker,
// mode and checksum, so every mutation reaches the record reader), and its tree is read as the
// save-game record
// (PlayerProfile::Load, with its currencies under "Currencies" and the run statistics' lifetime
// totals as a saved part), as the inventory ("ItemsCurrent", "ItemsUsed"), as the currencies alone,
// as the local settings (LocalSettings::Load), as the missions' records ("MissionsData",
// MissionManager::LoadFromRecord over a fixed level data) and as a stored summary
// (SaveSummary::FromRecord). Nothing read may break a reader, and what a read gives must save and
// read back to the same bytes.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Profile/CurrencyManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/LocalSettings.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileClock.h"
#include "Profile/ProfileRoles.h"
#include "Profile/SaveSummary.h"
#include "core/Crc32.h"
#include "fuzz_check.h"
#include "mirel/RecordDB.h"
#include "stream/MemoryStream.h"

namespace {

// A server clock that exists, so the "ServerTime" record is read and written.
class StubClock final : public ServerClock {
 public:
  bool Exists() const override { return true; }
  std::int64_t SynchronisedNow() const override { return word != 0 ? 1767225600 + offset : 0; }
  std::int64_t Now() const override { return 1767225600; }
  void GetState(std::int64_t& w, std::int64_t& o) const override {
    w = word;
    o = offset;
  }
  void SetState(std::int64_t w, std::int64_t o) override {
    word = w;
    offset = o;
  }
  std::int64_t word = 0;
  std::int64_t offset = 0;
};

std::string Bytes(RecordDB& tree) {
  tree.storageType = RecordDB::kStorageBinary;
  kiv::MemoryStream stream;
  tree.Save(stream);
  return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Content().size);
}

// Four missions over two locations: 1, 2 after 1, 3 needing 2 stars, 7 in the second location.
const pugi::xml_document& LevelData() {
  static const pugi::xml_document* document = [] {
    auto* made = new pugi::xml_document();
    made->load_string(
        "<LevelData><Locations><Location id='mvl'/><Location id='dnw' starsToUnlock='3'/></Locations>"
        "<StoryMode><Level index='1' location='mvl' type='Finite'/>"
        "<Level index='2' location='mvl' type='Finite' unlock_after_level='1'/>"
        "<Level index='3' location='mvl' type='Boss' stars_to_unlock='2'/>"
        "<Level index='7' location='dnw' type='Finite'/></StoryMode></LevelData>");
    return made;
  }();
  return *document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool pinned = [] {
    ProfileClock::SetSource([] { return std::int64_t{1767225600000}; });
    return true;
  }();
  (void)pinned;
  std::vector<std::uint8_t> file(9 + size);
  file[0] = 0xED;  // the binary layout, plain, then the body's checksum
  const std::uint32_t crc = kiv::Crc32(data, size);
  std::memcpy(file.data() + 5, &crc, 4);
  if (size != 0) std::memcpy(file.data() + 9, data, size);
  RecordDB tree;
  tree.storageType = RecordDB::kStorageBinary;
  kiv::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
  tree.Load(stream);  // what a damaged body brings before the damage is read too

  const SaveSummary summary = SaveSummary::FromRecord(tree);
  fuzz::Check(summary.characters == 0 && summary.buddies == 0);

  StubClock clock;
  PlayerProfile profile(&clock);
  MgrStatistics statistics;
  profile.AddSavedPart(&statistics);
  if (profile.Load(tree)) {
    fuzz::Check(statistics.Totals().size() <= MgrStatistics::kTotalCount);
    RecordDB first;
    profile.Save(first);
    PlayerProfile again(&clock);
    MgrStatistics statisticsAgain;
    again.AddSavedPart(&statisticsAgain);
    fuzz::Check(again.Load(first));
    for (std::int32_t index = 0; index < MgrStatistics::kTotalCount; ++index)
      fuzz::Check(statisticsAgain.GetTotal(index) == statistics.GetTotal(index));
    RecordDB second;
    again.Save(second);
    fuzz::Check(Bytes(first) == Bytes(second));
    again.RemoveSavedPart(&statisticsAgain);
  }
  profile.RemoveSavedPart(&statistics);

  {
    InventoryMgr inventory;
    inventory.LoadFromRecord(tree);
    RecordDB first;
    inventory.SaveToRecord(first);
    InventoryMgr again;
    again.LoadFromRecord(first);
    RecordDB second;
    again.SaveToRecord(second);
    fuzz::Check(Bytes(first) == Bytes(second));
  }
  {
    // Read even when the profile refused the tree's version.
    CurrencyManager currencies;
    currencies.LoadFromRecord(tree);
    RecordDB first;
    currencies.SaveToRecord(first);
    fuzz::Check(CurrencyManager::ReadSavedSoftCurrency(first) == currencies.GetAmount(CurrencyManager::kSoftCurrency));
    CurrencyManager again;
    again.LoadFromRecord(first);
    RecordDB second;
    again.SaveToRecord(second);
    fuzz::Check(Bytes(first) == Bytes(second));
  }

  {
    MissionManager missions;
    missions.LoadLevelData(LevelData());
    missions.LoadFromRecord(tree);
    fuzz::Check(missions.GetTotalStars() >= 0 && missions.GetTotalStars() <= 12);
    RecordDB first;
    missions.SaveToRecord(first);
    MissionManager again;
    again.LoadLevelData(LevelData());
    again.LoadFromRecord(first);
    RecordDB second;
    again.SaveToRecord(second);
    fuzz::Check(Bytes(first) == Bytes(second));
  }

  BoosterInventory boosters;
  LocalSettings settings;
  settings.SetServerClock(&clock);
  settings.SetBoosterInventory(&boosters);
  settings.Load(tree);
  fuzz::Check(boosters.entries.size() == BoosterInventory::kSlots);
  fuzz::Check(settings.hintOrder.size() == LocalSettings::kHintCount);
  RecordDB first;
  settings.Save(first);
  BoosterInventory boostersAgain;
  LocalSettings again;
  again.SetServerClock(&clock);
  again.SetBoosterInventory(&boostersAgain);
  fuzz::Check(again.Load(first));
  RecordDB second;
  again.Save(second);
  fuzz::Check(Bytes(first) == Bytes(second));
  return 0;
}
