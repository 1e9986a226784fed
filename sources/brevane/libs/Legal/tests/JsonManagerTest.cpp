// The configuration cache: stored compactly and enciphered on the first start, read back on the
// next, rewritten when damaged, and refused when it cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "Legal/JsonManager.h"
#include "LegalTestSupport.h"
#include "core/PlatformConfig.h"
#include "testkit/TempDir.h"

namespace {

using Legal::CACHE_WRITE_FAILED;
using Legal::INVALID_JSON;
using Legal::SUCCESS;

class LegalConfigCache : public testkit::TempDirTest {
 protected:
  std::string Root() const { return dir_.Str() + "/legal"; }
  std::string CacheFile() const { return Root() + "/" + kiv::PlatformConfig::Instance().legalCacheFileName; }
  std::string FileText() const { return dir_.Read("legal/" + kiv::PlatformConfig::Instance().legalCacheFileName); }

  legaltest::CapturedLog log_;
  std::unique_ptr<Legal::FileStorage> storage_ = std::make_unique<Legal::FileStorage>(Root());
};

TEST_F(LegalConfigCache, TheFirstStartStoresTheCompactTextAndTheNextLoadsIt) {
  const std::string given =
      "{\n  \"LegislationVersion\": \"21.0.0\",\n  \"list\": [1, 2,\n 3],\n  \"s\": \"a\\u00e9\"\n}\n";
  const std::string compact = "{\"LegislationVersion\":\"21.0.0\",\"list\":[1,2,3],\"s\":\"a\xc3\xa9\"}";
  {
    Legal::JsonManager manager(storage_);
    std::string cached;
    EXPECT_FALSE(manager.HasCachedConfigJson(cached));
    EXPECT_TRUE(cached.empty());
    EXPECT_TRUE(log_.Sink().Contains(
        "[Legal] LoadConfigJsonFromCache - Failed to open read stream for file: " + CacheFile() + " error: 3"));
    EXPECT_TRUE(log_.Sink().Contains("[Legal] - HasCachedConfigJson empty json!"));
    EXPECT_EQ(manager.CacheConfigJson(given), SUCCESS);
  }
  // The file: one base64 line of the enciphered compact text, readable by its owner only.
  const std::string file = FileText();
  EXPECT_EQ(file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  std::string plain;
  ASSERT_EQ(
      Legal::Crypto::Decrypt(file, plain, Legal::Encoding::kBase64, Legal::Crypto::kXxtea, Legal::Crypto::CacheKey()),
      Legal::Crypto::kDone);
  EXPECT_EQ(plain.substr(0, plain.find('\0')), compact);
  struct stat info {};
  ASSERT_EQ(stat(CacheFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The next start.
  Legal::JsonManager next(storage_);
  std::string cached;
  EXPECT_TRUE(next.HasCachedConfigJson(cached));
  EXPECT_EQ(cached, compact);
  EXPECT_TRUE(log_.Sink().Contains("[Legal] LoadConfigJsonFromCache - Loaded data from cache: " + compact));
}

TEST_F(LegalConfigCache, EmptyAndNonObjectTextsAreRefusedAndWriteNothing) {
  Legal::JsonManager manager(storage_);
  for (const std::string text : {"", "[1,2]", "{\"a\":", "\"text\"", "{} trailing"}) {
    EXPECT_EQ(manager.CacheConfigJson(text), INVALID_JSON) << text;
  }
  EXPECT_TRUE(log_.Sink().Contains("[Legal] - CacheConfigJson Received empty json!"));
  EXPECT_TRUE(log_.Sink().Contains("[Legal] - CacheConfigJson invalid json! JSON: [1,2]!"));
  EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

// Caching the text read back from the cache keeps every number as it is: a long number that the
// fast parse rounds one unit off would otherwise drift with each rewrite.
TEST_F(LegalConfigCache, RewritingTheCachedTextKeepsLongNumbers) {
  Legal::JsonManager manager(storage_);
  for (const std::string text : {"{\"Lrs\":[0,29999999999999999999999999999999999]}",
                                 "{\"v\":0.1000000000000000055511151231257827}", "{\"v\":1.7976931348623157e308}"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(manager.CacheConfigJson(text), SUCCESS);
    std::string first;
    ASSERT_TRUE(manager.HasCachedConfigJson(first));
    ASSERT_EQ(manager.CacheConfigJson(first), SUCCESS);
    std::string second;
    ASSERT_TRUE(manager.HasCachedConfigJson(second));
    EXPECT_EQ(second, first);
  }
}

TEST_F(LegalConfigCache, ADamagedCacheIsLoggedAndOverwritten) {
  Legal::JsonManager manager(storage_);
  struct Case {
    std::string content;
    std::string logged;
  };
  std::string arrayText;
  ASSERT_EQ(Legal::Crypto::Encrypt("[1,2,3]", arrayText, Legal::Encoding::kBase64, Legal::Crypto::kXxtea,
                                   Legal::Crypto::CacheKey()),
            Legal::Crypto::kDone);
  const std::vector<Case> cases = {
      {"this is not base64!", "Failed to decode& decrypt data!"},
      {"QUJDREVG", "Failed to decode& decrypt data!"},  // 6 bytes: no XXTEA output is that long
      {arrayText, "HasCachedConfigJson invalid json! JSON: [1,2,3]!"},
      {"", "HasCachedConfigJson empty json!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    ASSERT_TRUE(storage_->Write(CacheFile(), c.content).success);
    std::string cached;
    EXPECT_FALSE(manager.HasCachedConfigJson(cached));
    EXPECT_TRUE(log_.Sink().Contains(c.logged));
    ASSERT_EQ(manager.CacheConfigJson("{\"fresh\":true}"), SUCCESS);
    EXPECT_TRUE(manager.HasCachedConfigJson(cached));
    EXPECT_EQ(cached, "{\"fresh\":true}");
  }
}

TEST_F(LegalConfigCache, AFileOverTheCapCountsAsMissing) {
  Legal::JsonManager manager(storage_);
  ASSERT_EQ(manager.CacheConfigJson("{\"big\":\"" + std::string(3000, 'x') + "\"}"), SUCCESS);
  auto& config = kiv::PlatformConfig::Instance();
  const std::uint64_t saved = config.legalFileMaxBytes;
  config.legalFileMaxBytes = 1024;
  std::string cached;
  const bool found = manager.HasCachedConfigJson(cached);
  config.legalFileMaxBytes = saved;
  EXPECT_FALSE(found);
  EXPECT_TRUE(cached.empty());
  EXPECT_TRUE(log_.Sink().Contains("more than the 1024 allowed"));
}

// A document under the cap whose stored form (enciphered and Base64) is over it is refused, not
// cached: a copy the next start could not read would let the next document replace the first one.
TEST_F(LegalConfigCache, ADocumentWhoseStoredFormPassesTheCapIsNotCached) {
  auto& config = kiv::PlatformConfig::Instance();
  const std::uint64_t saved = config.legalFileMaxBytes;
  config.legalFileMaxBytes = 4096;
  const std::string big = "{\"big\":\"" + std::string(3500, 'x') + "\"}";
  const std::string first = "{\"first\":\"" + std::string(2000, 'y') + "\"}";
  std::int32_t bigResult = 0, firstResult = 0;
  std::string inUse;
  {
    Legal::JsonManager manager(storage_);
    bigResult = manager.Initialize(big);
  }
  const bool cachedAfterBig = std::filesystem::exists(CacheFile());
  {
    Legal::JsonManager manager(storage_);
    firstResult = manager.Initialize(first);
  }
  {
    Legal::JsonManager next(storage_);
    next.Initialize("{\"later\":1}");
    inUse = next.ConfigText();
  }
  config.legalFileMaxBytes = saved;
  EXPECT_EQ(bigResult, INVALID_JSON);
  EXPECT_FALSE(cachedAfterBig);
  EXPECT_TRUE(log_.Sink().Contains("more than the 4096 allowed"));
  EXPECT_EQ(firstResult, SUCCESS);
  EXPECT_EQ(inUse, first) << "the first document stored stays in use";
}

TEST_F(LegalConfigCache, AFailedWriteGivesCacheWriteFailed) {
  // The root lies below a plain file, so no folder and no file can be made there.
  dir_.Write("blocker", "a file");
  const std::unique_ptr<Legal::FileStorage> blocked =
      std::make_unique<Legal::FileStorage>(dir_.Str() + "/blocker/legal");
  Legal::JsonManager manager(blocked);
  EXPECT_EQ(manager.CacheConfigJson("{\"a\":1}"), CACHE_WRITE_FAILED);
  EXPECT_TRUE(log_.Sink().Contains("[Legal] CacheConfigJson - Failed to write file " + dir_.Str() + "/blocker/legal/" +
                                   kiv::PlatformConfig::Instance().legalCacheFileName + ", error 3"));
  // Without a storage at all.
  const std::unique_ptr<Legal::FileStorage> none;
  Legal::JsonManager without(none);
  EXPECT_EQ(without.CacheConfigJson("{\"a\":1}"), CACHE_WRITE_FAILED);
  std::string cached;
  EXPECT_FALSE(without.HasCachedConfigJson(cached));
}

TEST_F(LegalConfigCache, ACiphertextWhoseLengthIsAMultipleOfThreeRoundTrips) {
  Legal::JsonManager manager(storage_);
  // 11 bytes of compact JSON: 12 enciphered bytes, 16 base64 characters without "=".
  const std::string document = "{\"a\":12345}";
  ASSERT_EQ(manager.CacheConfigJson(document), SUCCESS);
  const std::string file = FileText();
  EXPECT_EQ(file.size(), 16u);
  EXPECT_EQ(file.find('='), std::string::npos);
  std::string cached;
  EXPECT_TRUE(manager.HasCachedConfigJson(cached));
  EXPECT_EQ(cached, document);
}

TEST_F(LegalConfigCache, AByteOrderMarkIsLeftOutOfTheStoredText) {
  Legal::JsonManager manager(storage_);
  ASSERT_EQ(manager.CacheConfigJson("\xef\xbb\xbf{\"a\": 1}"), SUCCESS);
  std::string cached;
  EXPECT_TRUE(manager.HasCachedConfigJson(cached));
  EXPECT_EQ(cached, "{\"a\":1}");
}

TEST_F(LegalConfigCache, DeepNestingIsReadWithoutRecursion) {
  Legal::JsonManager manager(storage_);
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  ASSERT_EQ(manager.CacheConfigJson(deep), SUCCESS);
  std::string cached;
  EXPECT_TRUE(manager.HasCachedConfigJson(cached));
  EXPECT_EQ(cached, deep);
}

}  // namespace
