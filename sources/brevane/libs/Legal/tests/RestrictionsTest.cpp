// The restriction table's lookups and the restriction list's JSON text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Legal/Restrictions.h"

namespace {

// Checks name to id, id to name and id to base for the same row. The numbers inside a name are not
// ids: "forbid_ads_48" is 56 with base 55, and "forbid_gender_tracking_63_1" is 83 with base 81.
TEST(LegalRestrictions, LookupTable) {
  struct Case {
    std::string name;
    std::int32_t id;
    std::int32_t baseId;
  };
  const std::vector<Case> cases = {
      {"require_age_gate", 0, 0},       {"require_age_gate_1_1", 2, 0}, {"require_age_disclaimer", 3, 3},
      {"require_disclaimer", 4, 4},     {"forbid_ads", 55, 55},         {"forbid_ads_48", 56, 55},
      {"has_daily_time_limit", 67, 67}, {"forbid_didomi", 70, 70},      {"forbid_gender_tracking_63_1", 83, 81},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Legal::GetRestrictionId(c.name), c.id) << c.name;
    EXPECT_EQ(Legal::GetRestrictionName(c.id), c.name) << c.id;
    EXPECT_EQ(Legal::GetRestrictionBaseId(c.id), c.baseId) << c.name;
  }
  // Not in the table: a name differing in case only, an empty name, ids outside 0 to 83.
  EXPECT_EQ(Legal::GetRestrictionId("Require_Age_Gate"), Legal::kNoRestriction);
  EXPECT_EQ(Legal::GetRestrictionId(""), Legal::kNoRestriction);
  // 84 is the first value past the table and doubles as the "no restriction" id, so it has an
  // empty name and is its own base.
  for (const std::int32_t id : {84, -1, 1000}) {
    EXPECT_EQ(Legal::GetRestrictionName(id), "") << id;
    EXPECT_EQ(Legal::GetRestrictionBaseId(id), Legal::kNoRestriction) << id;
  }
}

TEST(LegalRestrictions, EveryIdHasOneNameAndABaseThatIsItsOwnBase) {
  std::set<std::string> names;
  for (std::int32_t id = 0; id < Legal::kNoRestriction; ++id) {
    const std::string& name = Legal::GetRestrictionName(id);
    ASSERT_FALSE(name.empty()) << id;
    // insert reports false for a name already seen, which catches two ids sharing one name.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(Legal::GetRestrictionId(name), id) << name;
    const std::int32_t base = Legal::GetRestrictionBaseId(id);
    // A base maps to itself, so a single lookup is enough: 83 gives 81, and 81 gives 81 again.
    EXPECT_EQ(Legal::GetRestrictionBaseId(base), base) << name;
    // A variant's name begins with its base's name.
    EXPECT_EQ(name.rfind(Legal::GetRestrictionName(base), 0), 0u) << name;
  }
}

// Entries keep the order given, and an id without a name, such as 200, keeps its place with an
// empty name.
TEST(LegalRestrictions, ListAsJson) {
  EXPECT_EQ(Legal::RestrictionListToJson({}), "{\"restrictionList\":[]}");
  EXPECT_EQ(Legal::RestrictionListToJson({0, 200, 67}),
            "{\"restrictionList\":[{\"name\":\"require_age_gate\"},{\"name\":\"\"},"
            "{\"name\":\"has_daily_time_limit\"}]}");
}

}  // namespace
