#include "Profile/ProfileMarker.h"

#include <cstring>

#include "mirel/RecordDB.h"

const kiv::String ProfileMarker::kKey = "player";
const char* const ProfileMarker::kMarker = "6b1f3c2e-94a7-4d58-b0e2-71c9a8d45f13";

void ProfileMarker::Write(RecordDB& db) {
  // A record of another type under the key would keep Set from replacing it.
  db.Remove(kKey);
  db.Set(kKey, RecordDB::Record::String(kMarker));
}

bool ProfileMarker::Check(const RecordDB& db) {
  const RecordDB::Record& record = db.Find(kKey);
  return record.type == RecordDB::kString && record.text == kMarker;
}
