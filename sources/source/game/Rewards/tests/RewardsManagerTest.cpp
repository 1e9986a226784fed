// The reward packs and pools read from the rewards database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rewards/RewardsManager.h"

namespace {

TEST(RewardsManager, PacksAndPoolsAreReadByNameInDocumentOrder) {
  struct Case {
    const char* xml;
    std::vector<std::string> packs;
    std::vector<std::string> pools;
  };
  const Case cases[] = {
      {"<rewards><packs><pack name=\"b\"/><pack name=\"a\"/></packs><pools><pool name=\"p\"/></pools></rewards>",
       {"b", "a"},
       {"p"}},
      // Elements without a name, or of another kind, are passed over.
      {"<rewards><packs><pack/><item name=\"x\"/><pack name=\"c\"/></packs></rewards>", {"c"}, {}},
      // Sections must sit right under the root.
      {"<rewards><other><packs><pack name=\"d\"/></packs></other></rewards>", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    pugi::xml_document document;
    document.load_string(c.xml);
    RewardsManager rewards;
    EXPECT_EQ(RewardsManager::Instance(), &rewards);
    rewards.LoadXml(document);
    EXPECT_EQ(rewards.PackNames(), c.packs) << c.xml;
    EXPECT_EQ(rewards.PoolNames(), c.pools) << c.xml;
  }
  EXPECT_EQ(RewardsManager::Instance(), nullptr);
}

TEST(RewardsManager, ASecondReadReplacesTheFirst) {
  pugi::xml_document first, second;
  first.load_string("<r><packs><pack name=\"a\"/></packs><pools><pool name=\"p\"/></pools></r>");
  second.load_string("<r><packs><pack name=\"b\"/></packs></r>");
  RewardsManager rewards;
  rewards.LoadXml(first);
  rewards.LoadXml(second);
  EXPECT_EQ(rewards.PackNames(), std::vector<std::string>{"b"});
  EXPECT_TRUE(rewards.PoolNames().empty());
}

}  // namespace
