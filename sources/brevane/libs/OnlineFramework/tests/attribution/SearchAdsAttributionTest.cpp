// The search-ads attribution: the answer's mapping to the document, its refusals, and the request
// on a platform without an advertising client.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

#include "attribution/SearchAdsAttribution.h"

namespace {

class SearchAdsAttributionTest : public ::testing::Test {
 protected:
  SearchAdsAttributionTest() {
    SearchAdsAttribution::SetCallback(
        [this](const std::string& json, const std::string& error) { answers_.emplace_back(json, error); });
  }
  ~SearchAdsAttributionTest() override { SearchAdsAttribution::SetCallback(nullptr); }

  static SearchAdsAttribution::Details Full() {
    return {{"Version3.1",
             {{"iad-adgroup-name", "Runners"},
              {"iad-attribution", "true"},
              {"iad-campaign-id", "123"},
              {"iad-campaign-name", "Spring"},
              {"iad-click-date", "2026-03-01T10:00:00Z"},
              {"iad-conversion-date", "2026-03-01T10:05:00Z"},
              {"iad-adgroup-id", "77"},
              {"iad-keyword", "runner"}}}};
  }

  std::vector<std::pair<std::string, std::string>> answers_;
};

TEST_F(SearchAdsAttributionTest, TheAnswerBecomesTheDocumentOrOneFixedError) {
  SearchAdsAttribution::Details placeholder = Full();
  placeholder["Version3.1"]["iad-adgroup-name"] = "AdGroupName";
  SearchAdsAttribution::Details noKeyword = Full();
  noKeyword["Version3.1"].erase("iad-keyword");
  SearchAdsAttribution::Details notAttributed = Full();
  notAttributed["Version3.1"]["iad-attribution"] = "false";
  SearchAdsAttribution::Details badId = Full();
  badId["Version3.1"]["iad-campaign-id"] = "12x";
  const struct {
    SearchAdsAttribution::Details details;
    const char* error;  // null: a document
  } cases[] = {{placeholder, SearchAdsAttribution::kDefaultData},
               {noKeyword, SearchAdsAttribution::kBadFormat},
               {notAttributed, SearchAdsAttribution::kNotAttributed},
               {badId, SearchAdsAttribution::kBadFormat},
               {{}, SearchAdsAttribution::kBadFormat},
               {Full(), nullptr}};
  for (const auto& c : cases) {
    answers_.clear();
    SearchAdsAttribution::OnAttributionAnswer(c.details, std::nullopt);
    ASSERT_EQ(answers_.size(), 1u);
    if (c.error) {
      EXPECT_EQ(answers_[0], (std::pair<std::string, std::string>{"", c.error}));
      continue;
    }
    EXPECT_EQ(answers_[0].second, "");
    rapidjson::Document document;
    document.Parse(answers_[0].first.c_str());
    ASSERT_TRUE(document.IsObject()) << answers_[0].first;
    EXPECT_EQ(document.MemberCount(), 8u);
    ASSERT_TRUE(document["campaign_id"].IsInt64());
    EXPECT_EQ(document["campaign_id"].GetInt64(), 123);
    EXPECT_EQ(document["ad_group_id"].GetInt64(), 77);
    EXPECT_STREQ(document["keyword"].GetString(), "runner");
    EXPECT_STREQ(document["attribution"].GetString(), "true");
  }
  // A platform error reaches the callback as its description.
  answers_.clear();
  testing::internal::CaptureStderr();  // the system log
  SearchAdsAttribution::OnAttributionAnswer(std::nullopt, std::string("network down"));
  EXPECT_EQ(answers_, (std::vector<std::pair<std::string, std::string>>{{"", "network down"}}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: network down"), std::string::npos);
}

TEST_F(SearchAdsAttributionTest, WithoutAClientOrACallbackTheRequestAnswersFalse) {
  testing::internal::CaptureStderr();  // the system log
  EXPECT_FALSE(SearchAdsAttribution::Request());
  SearchAdsAttribution::SetCallback(nullptr);
  EXPECT_FALSE(SearchAdsAttribution::Request());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[ERROR] attribution client API is missing from device SDK!\n"
            "[ERROR]There is no callback for sending the attribution data!\n");
  EXPECT_TRUE(answers_.empty());
}

}  // namespace
