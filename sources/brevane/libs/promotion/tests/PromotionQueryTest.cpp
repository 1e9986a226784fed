// The promotion server's query encryption, base address and language table.
#include <gtest/gtest.h>

#include <string>

#include "core/PlatformConfig.h"
#include "promotion/PromotionQuery.h"
#include "sdkutils/Base64.h"
#include "testkit/PromotionQueries.h"

namespace {

TEST(PromotionQueryTest, QueriesRoundTripWithTheKeyAndNonAsciiGivesThePaddingBlockAlone) {
  const std::string query = "from=ZRQN&country=FR&lg=SP&udid=02:00:00:00:00:00&age=13&gender=";
  ASSERT_EQ(query.size() % 8, 0u);  // a whole block of padding follows
  const std::string encoded = EncryptPromotionQuery(query);
  EXPECT_EQ(testkit::DecryptPromotionQuery(encoded), query);
  std::string bytes;
  ASSERT_EQ(sdkutils::Base64Decode(encoded, bytes), sdkutils::kBase64Done);
  EXPECT_EQ(bytes.size(), (query.size() / 8 + 1) * 8);  // PKCS7 always adds padding

  // A byte outside ASCII turns the query into no bytes: one block of padding.
  const std::string accented = EncryptPromotionQuery("lg=FR&city=Besan\xc3\xa7on");
  EXPECT_EQ(accented, EncryptPromotionQuery(""));
  ASSERT_EQ(sdkutils::Base64Decode(accented, bytes), sdkutils::kBase64Done);
  EXPECT_EQ(bytes.size(), 8u);
  EXPECT_EQ(testkit::DecryptPromotionQuery(accented), "");

  // A short key is zero-filled; only the first eight characters count.
  EXPECT_EQ(DesEncryptParams("abc", "k"), DesEncryptParams("abc", std::string("k\0\0\0\0\0\0\0", 8)));
  EXPECT_EQ(DesEncryptParams("abc", "12345678"), DesEncryptParams("abc", "123456789"));
  EXPECT_NE(DesEncryptParams("abc", "12345678"), DesEncryptParams("abc", "22345678"));
  EXPECT_EQ(Base64EncodeParams(""), "");
}

TEST(PromotionQueryTest, TheBaseAddressIsHttpsOrPlainHttpToLoopback) {
  const struct {
    const char* url;
    const char* base;  // empty: refused
  } cases[] = {
      {"https://portal.vantorel.com/", "https://portal.vantorel.com/"},
      {"https://portal.vantorel.com", "https://portal.vantorel.com/"},
      {"https://portal.vantorel.com:8443/promo", "https://portal.vantorel.com:8443/promo/"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
      {"http://127.1.2.3", "http://127.1.2.3/"},
      {"http://localhost:9/", "http://localhost:9/"},
      {"http://[::1]:9/", "http://[::1]:9/"},
      {"http://portal.vantorel.com/", ""},
      {"http://127.0.0.1.example.test/", ""},
      {"http://127.0.0.1@evil.test/", ""},
      {"http://10.0.0.1/", ""},
      {"ftp://127.0.0.1/", ""},
      {"file:///tmp/", ""},
      {"https://", ""},
      {"https://portal.test/?x=1", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PromotionBaseUrl(c.url), c.base) << c.url;
  EXPECT_EQ(kiv::PlatformConfig().promotionBaseUrl, "https://portal.vantorel.com/");
  EXPECT_EQ(kiv::PlatformConfig().promotionQueryKey.size(), 8u);
}

TEST(PromotionQueryTest, LanguageCodesMatchIgnoringCase) {
  EXPECT_EQ(PromotionLanguageIndex("EN"), 0);
  EXPECT_EQ(PromotionLanguageIndex("sp"), 17);
  EXPECT_EQ(PromotionLanguageIndex("es"), 4);
  EXPECT_EQ(PromotionLanguageIndex("zh-hant"), 23);
  EXPECT_EQ(PromotionLanguageIndex("XX"), -1);
  EXPECT_EQ(PromotionLanguageIndex(""), -1);
}

}  // namespace
