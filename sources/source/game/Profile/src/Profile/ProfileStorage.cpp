#include "Profile/ProfileStorage.h"

#include "online-client/identity/NyraDeviceId.h"
#include "ios/PlatformQueries.h"
#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "Profile/ProfileMarker.h"

void ProfileStorage::Configure(RecordDB& db, const kiv::String& name, std::uint32_t copies) {
  db.name = name;
  // Written straight in: the layout setter's checks are for files that may be XML.
  db.storageType = RecordDB::kStorageBinary;
  db.redundancyCount = copies;
  db.cipherMode = RecordDB::kCipherXtea;
  db.cipherKey = KeyText();
}

bool ProfileStorage::Write(RecordDB& db) {
  ProfileMarker::Write(db);
  if (ios::GetFreeDiskSpace() <= kMinFreeSpace) return false;
  return db.GetStorage().Save(db);
}

bool ProfileStorage::Read(RecordDB& db, bool forced) {
  db.Clear();
  const bool loaded = db.GetStorage().Load(db);
  if (forced) return loaded;
  if (!loaded || !ProfileMarker::Check(db)) {
    // A foreign or damaged file leaves nothing behind, not even the records read before the fault.
    db.Clear();
    return false;
  }
  return true;
}

kiv::String ProfileStorage::KeyText() {
  // The online client's device-identifier record (the per-installation user id), as its four words
  // in decimal: taken anew at every load and save, never stored.
  return kiv::String(std::string_view(NyraDeviceId::GetUserId().ToString()));
}
