// The marker is written over whatever the key held and recognised only as the exact string.
#include <gtest/gtest.h>

#include "Profile/ProfileMarker.h"
#include "mirel/RecordDB.h"

TEST(ProfileMarker, WriteReplacesAnyRecordAndCheckWantsTheExactText) {
  RecordDB db;
  EXPECT_FALSE(ProfileMarker::Check(db));
  db.Set("player", RecordDB::Record::Int32(7));  // a record of another type under the key
  EXPECT_FALSE(ProfileMarker::Check(db));
  ProfileMarker::Write(db);
  EXPECT_TRUE(ProfileMarker::Check(db));
  EXPECT_EQ(std::string(ProfileMarker::kMarker).size(), 36u);
  EXPECT_EQ(db.GetRecords().size(), 1u);

  db.Set("PLAYER", RecordDB::Record::String(std::string(ProfileMarker::kMarker) + " "));
  EXPECT_FALSE(ProfileMarker::Check(db));
  db.Remove("player");
  db.Set("player", RecordDB::Record::String("6B1F3C2E-94A7-4D58-B0E2-71C9A8D45F13"));  // other letter case
  EXPECT_FALSE(ProfileMarker::Check(db));
}
