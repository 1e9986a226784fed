// The record database's tree: typed stores by path, lookups that miss, names without regard to
// case, shared nested trees and references that stay valid while the tree grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirel/RecordDB.h"

namespace {

TEST(RecordDB, AStoreNeverChangesARecordsType) {
  RecordDB db;
  EXPECT_EQ(db.Set("speed", RecordDB::Record::Float(1.5f)).AsFloat(), 1.5f);
  // Another type under the same name: refused, nothing changes.
  const RecordDB::Record& refused = db.Set("SPEED", RecordDB::Record::Int32(7));
  EXPECT_EQ(refused.type, RecordDB::kNone);
  EXPECT_EQ(db.Find("speed").type, RecordDB::kFloat);
  EXPECT_EQ(db.Find("speed").AsFloat(), 1.5f);
  // The same type replaces the value.
  db.Set("speed", RecordDB::Record::Float(2.5f));
  EXPECT_EQ(db.Find("speed").AsFloat(), 2.5f);
  // GetOrAdd answers what is there, whatever its type.
  RecordDB::Record& got = db.GetOrAdd("speed", RecordDB::Record::Int32(3));
  EXPECT_EQ(got.type, RecordDB::kFloat);
  EXPECT_EQ(got.AsFloat(), 2.5f);
  EXPECT_EQ(db.GetOrAdd("count", RecordDB::Record::Int32(3)).AsInt32(), 3);
  EXPECT_EQ(db.GetRecords().size(), 2u);
}

TEST(RecordDB, PathsDescendIntoTreeRecords) {
  RecordDB db;
  db.Set("a/b", RecordDB::Record::Int32(1));
  ASSERT_EQ(db.Find("a").type, RecordDB::kTree);
  EXPECT_EQ(db.Find("a").tree->Find("b").AsInt32(), 1);
  for (const char* same : {"a/b", "a//b", "/a/b", "a/b/", "A\\B"}) {
    SCOPED_TRACE(same);
    EXPECT_TRUE(db.Exists(same));
    EXPECT_EQ(&db.Find(same), &db.Find("a/b"));
  }
  // Deeper stores create every missing tree; GetOrAdd creates them too.
  db.GetOrAdd("x/y/z", RecordDB::Record::String("deep"));
  EXPECT_EQ(db.Find("x/y/z").GetString(kiv::String()), kiv::String("deep"));

  // A scalar in the middle of a path stops stores, lookups and removals.
  db.Set("n", RecordDB::Record::Int32(5));
  EXPECT_EQ(db.Set("n/b", RecordDB::Record::Int32(1)).type, RecordDB::kNone);
  EXPECT_EQ(db.GetOrAdd("n/b", RecordDB::Record::Int32(1)).type, RecordDB::kNone);
  EXPECT_FALSE(db.Exists("n/b"));
  EXPECT_FALSE(db.Remove("n/b"));
  EXPECT_EQ(db.Find("n").AsInt32(), 5);

  // The empty path addresses nothing.
  for (const char* empty : {"", "/", "//"}) {
    SCOPED_TRACE(empty);
    EXPECT_EQ(db.Find(empty).type, RecordDB::kNone);
    EXPECT_FALSE(db.Exists(empty));
    EXPECT_FALSE(db.Remove(empty));
    EXPECT_EQ(db.Set(empty, RecordDB::Record::Int32(1)).type, RecordDB::kNone);
  }
  EXPECT_EQ(db.GetRecords().size(), 3u);

  EXPECT_TRUE(db.Remove("a/b"));
  EXPECT_FALSE(db.Exists("a/b"));
  EXPECT_TRUE(db.Exists("a"));
  EXPECT_FALSE(db.Remove("a/b"));
}

TEST(RecordDB, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  RecordDB db;
  db.Set("MusicVolume", RecordDB::Record::Float(0.5f));
  EXPECT_EQ(db.Find("musicvolume").AsFloat(), 0.5f);
  db.Set("MUSICVOLUME", RecordDB::Record::Float(0.25f));
  ASSERT_EQ(db.GetRecords().size(), 1u);
  EXPECT_STREQ(db.GetRecords().begin()->first.CStr(), "MusicVolume");
  EXPECT_EQ(db.Find("MusicVolume").AsFloat(), 0.25f);
}

TEST(RecordDB, AReferenceStaysValidWhileTheTreeGrows) {
  RecordDB db;
  RecordDB::Record& volume = db.GetOrAdd("SoundVolume", RecordDB::Record::Float(1.0f));
  for (int i = 0; i < 10000; ++i) db.Set(kiv::String::Format("r%d", i), RecordDB::Record::Int32(i));
  EXPECT_EQ(volume.AsFloat(), 1.0f);
  volume.SetFloat(0.3f);  // as a settings slider writes it
  EXPECT_EQ(db.Find("soundvolume").AsFloat(), 0.3f);
  EXPECT_EQ(&db.Find("SoundVolume"), &volume);
  EXPECT_EQ(db.Find("r9999").AsInt32(), 9999);
}

TEST(RecordDB, CopiesOfATreeRecordShareTheNestedTree) {
  RecordDB db;
  db.Set("list/first", RecordDB::Record::Int32(1));
  RecordDB::Record copy = db.Find("list");
  copy.tree->Set("second", RecordDB::Record::Int32(2));
  EXPECT_EQ(db.Find("list/second").AsInt32(), 2);
  db.Clear();
  EXPECT_TRUE(db.GetRecords().empty());
  // The copy still holds the nested tree, whole.
  EXPECT_EQ(copy.tree->Find("first").AsInt32(), 1);
  EXPECT_EQ(copy.tree->GetRecords().size(), 2u);
}

TEST(RecordDB, RecordValues) {
  EXPECT_EQ(RecordDB::Record::Int32(4).GetString(kiv::String("dflt")), kiv::String("dflt"));
  EXPECT_TRUE(RecordDB::Record::String("").GetString(kiv::String("dflt")).IsNull());
  EXPECT_EQ(RecordDB::Record::String("abc").GetString(kiv::String()), kiv::String("abc"));

  kiv::Buffer buffer;
  buffer.Append("xyz", 3);
  const RecordDB::Record binary(buffer);
  EXPECT_EQ(binary.type, RecordDB::kBinary);
  ASSERT_EQ(binary.bytes.size, 3u);
  EXPECT_NE(binary.bytes.data, buffer.data);
  const RecordDB::Record emptyBinary{kiv::Buffer()};
  EXPECT_EQ(emptyBinary.type, RecordDB::kBinary);
  EXPECT_EQ(emptyBinary.bytes.size, 0u);

  // A copy holds its own bytes; a move hands them over.
  RecordDB::Record copy = binary;
  copy.bytes.data[0] = 'X';
  EXPECT_EQ(binary.bytes.data[0], 'x');
  RecordDB::Record moved = std::move(copy);
  EXPECT_EQ(moved.bytes.data[0], 'X');
  moved = RecordDB::Record::Binary("q", 1);
  EXPECT_EQ(moved.bytes.data[0], 'q');

  EXPECT_TRUE(RecordDB::Record::Bool(true).AsBool());
  EXPECT_EQ(RecordDB::Record::Int64(-5).AsInt64(), -5);
  EXPECT_EQ(RecordDB::Record::Double(0.1).AsDouble(), 0.1);
  EXPECT_NE(RecordDB::Record::Typed(RecordDB::kTree).tree, nullptr);
  EXPECT_EQ(RecordDB::Record::Typed(12).type, 12u);
}

TEST(RecordDB, WhatACallerWritesIntoAMissDoesNotStick) {
  RecordDB db;
  RecordDB::Record& miss = db.Find("absent");
  miss.type = RecordDB::kInt32;
  miss.SetInt32(9);
  EXPECT_EQ(db.Find("other").type, RecordDB::kNone);
  EXPECT_FALSE(db.Exists("absent"));
}

}  // namespace
