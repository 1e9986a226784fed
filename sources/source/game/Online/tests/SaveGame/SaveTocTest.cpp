// Placing a save in the cloud table of contents when no new slot is left: the oldest entry that
// names an object is reused; an entry with neither a key text nor a name is never written over.
#include <gtest/gtest.h>

#include <json/value.h>

#include "Online/SaveGame/SaveToc.h"

namespace {

TEST(SaveTocTest, AnEntryThatNamesNoObjectIsNeverReused) {
  struct Case {
    const char* table;
    std::int32_t result;
    const char* key;
  };
  const Case cases[] = {
      // The only entry has an empty name and no key text: nothing can be written over.
      {R"({"TOC": {"": {"Date": "1"}}})", -126, ""},
      // Its key text names the object.
      {R"({"TOC": {"": {"Date": "1", "TavikFileKey": "k1"}}})", 0, "k1"},
      // The unnamed entry is older, but only the named one can be reused.
      {R"({"TOC": {"": {"Date": "1"}, "key2": {"Date": "9"}}})", 0, "key2"},
  };
  for (const Case& c : cases) {
    Json::Value root;
    ASSERT_EQ(savegame::ParseToc(c.table, root), 0) << c.table;
    const Json::Value before = root;
    CloudSave save;
    save.date = 20;
    EXPECT_EQ(savegame::PlaceSave(root, 0, save), c.result) << c.table;
    if (c.result != 0) {
      EXPECT_TRUE(save.keys.empty());
      EXPECT_EQ(root, before) << "nothing changed";
      continue;
    }
    ASSERT_EQ(save.keys.size(), 1u);
    EXPECT_EQ(save.GetKey(), c.key) << c.table;
  }
}

}  // namespace
