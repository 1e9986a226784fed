/*
 * Checks what the config store leaves on disk and which codes it gives when that goes wrong. The
 * blob and time tests call static functions and need no client; the rest run on the fixture, where
 * Store writes an encrypted configuration file and puts its entry into the store's memory. The
 * list of those entries reaches filesConfig.dat only through a save, so tests call
 * SaveFilesConfig, or a purge that writes it back, before they look at it on disk. A second
 * ConfigStore on the same client starts with an empty memory and so shows what was really written.
 */
#include "online-client/storage/ConfigStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraResult.h"
#include "core/PlatformConfig.h"
#include "online-client/identity/NyraDeviceId.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "testkit/LogCapture.h"
#include "vtwebtools/Codec.h"

#include "ConfigStoreFixture.h"

namespace {

class ConfigStoreTest : public online_test::ConfigStoreFixture {};

TEST(ConfigStoreBlob, SizesRoundTripAndDamage) {
  std::vector<std::uint8_t> blob;
  ASSERT_EQ(ConfigStore::EncryptBlob("", blob), 0);
  // A blob is a 4-byte length, the text and a 32-character digest, encrypted together: 4 + 0 + 32
  // = 36.
  EXPECT_EQ(blob.size(), 36u);
  std::int32_t code = 1;
  EXPECT_EQ(online_test::Decrypt(blob, &code), "");
  EXPECT_EQ(code, 0);

  ASSERT_EQ(ConfigStore::EncryptBlob("x", blob), 0);
  EXPECT_EQ(blob.size(), 40u);  // 37 plain bytes padded to a multiple of 4

  const std::string text = "{\"offline_store\":{}}";
  ASSERT_EQ(ConfigStore::EncryptBlob(text, blob), 0);
  EXPECT_EQ(online_test::Decrypt(blob, &code), text);
  EXPECT_EQ(code, 0);
  // The text is not readable in the file.
  EXPECT_EQ(std::string(blob.begin(), blob.end()).find("offline_store"), std::string::npos);
}

TEST(ConfigStoreBlob, DamagedBlobsAreRefused) {
  std::uint8_t key[16];
  NyraDeviceId::GetStoreKey(key);
  // Encrypts doctored plain bytes with the store's own key, so the blob decrypts correctly and it
  // is the length or digest check that has to refuse it.
  auto reseal = [&](std::vector<std::uint8_t> plain) {
    std::vector<std::uint8_t> out(plain.size());
    EXPECT_TRUE(vtwebtools::Codec::EncryptXXTEA(plain.data(), plain.size(), out.data(), out.size(), key));
    return out;
  };
  auto open = [&](const std::vector<std::uint8_t>& blob) {
    std::vector<std::uint8_t> plain(blob.size());
    EXPECT_TRUE(vtwebtools::Codec::DecryptXXTEA(blob.data(), blob.size(), plain.data(), plain.size(), key));
    return plain;
  };
  std::vector<std::uint8_t> blob;
  ASSERT_EQ(ConfigStore::EncryptBlob("abcd", blob), 0);
  std::vector<std::uint8_t> plain = open(blob);

  std::vector<std::uint8_t> digestChanged = plain;
  // Offset 39 is the last byte. Switching between A and B changes it whatever character was there.
  digestChanged[4 + 4 + 31] = digestChanged[4 + 4 + 31] == 'A' ? 'B' : 'A';
  std::vector<std::uint8_t> dataChanged = plain;
  // Offset 4 is the first byte after the length, so abcd becomes zbcd while the digest still
  // belongs to abcd.
  dataChanged[4] = 'z';
  std::vector<std::uint8_t> oversized = plain;
  // The length is little-endian: 04 00 00 00 becomes FF 00 00 FF, read as 0xFF0000FF.
  oversized[0] = 0xFF;
  oversized[3] = 0xFF;  // claims about 4 GiB
  std::vector<std::uint8_t> oneTooLong = plain;
  // Claims 4 + 5 + 32 = 41 bytes, one more than the 40 that abcd gives.
  oneTooLong[0] = 5;

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // -3 means that the size cannot be right, -4 that the digest does not match the text.
    std::int32_t code;
  } cases[] = {
      {"last digest character", reseal(digestChanged), -4},
      {"data byte", reseal(dataChanged), -4},
      {"oversized length", reseal(oversized), -3},
      {"length one past the data", reseal(oneTooLong), -3},
      {"not a multiple of 4", std::vector<std::uint8_t>(blob.begin(), blob.end() - 1), -3},
      {"empty", {}, -3},
  };
  for (const Case& c : cases) {
    std::string out = "kept";
    EXPECT_EQ(ConfigStore::DecryptBlob(c.bytes.data(), c.bytes.data() + c.bytes.size(), out), c.code) << c.what;
    EXPECT_EQ(out, "kept") << c.what;
  }
}

TEST(ConfigStoreTime, ParseUtcTimeTable) {
  struct Case {
    // Accepted are exactly 20 characters with a real date and time in the years 1970 to 2038. The
    // rest gives kNoExpiry and not 0, since 0 is the valid result of the first row.
    const char* text;
    // Needs 64 bits: the last second of 2038, 2177452799, is past the signed 32-bit maximum of
    // 2147483647.
    std::int64_t seconds;  // from GNU date -u -d ... +%s
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2000-03-01T12:34:56Z", 951914096},
      {"2024-02-29T23:59:59Z", 1709251199},
      {"2038-01-01T06:00:00Z", 2145938400},
      {"2038-12-31T23:59:59Z", 2177452799},
      {"2038-12-31 23:59:59 ", 2177452799},               // separators are not checked
      {"1970-01-01T00:00:00", ConfigStore::kNoExpiry},    // 19 characters
      {"1970-01-01T00:00:00ZZ", ConfigStore::kNoExpiry},  // 21 characters
      {"2020-13-01T00:00:00Z", ConfigStore::kNoExpiry},
      {"2020-00-01T00:00:00Z", ConfigStore::kNoExpiry},
      {"2039-01-01T00:00:00Z", ConfigStore::kNoExpiry},
      {"1969-12-31T23:59:59Z", ConfigStore::kNoExpiry},
      {"2023-02-29T00:00:00Z", ConfigStore::kNoExpiry},  // not a leap year
      {"2100-02-29T00:00:00Z", ConfigStore::kNoExpiry},
      {"2020-04-31T00:00:00Z", ConfigStore::kNoExpiry},
      {"2020-01-00T00:00:00Z", ConfigStore::kNoExpiry},
      {"2020-01-01T24:00:00Z", ConfigStore::kNoExpiry},
      {"2020-01-01T00:60:00Z", ConfigStore::kNoExpiry},
      {"2020-01-01T00:00:60Z", ConfigStore::kNoExpiry},
      {"2020-0a-01T00:00:00Z", ConfigStore::kNoExpiry},
      {"", ConfigStore::kNoExpiry},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigStore::ParseUtcTime(c.text), c.seconds) << c.text;
}

TEST_F(ConfigStoreTest, ListFileIsTheStyledListByteForByte) {
  // Stored in reverse, with quotes inside the etags, to show that the list is ordered by key and
  // that its strings are escaped.
  Store(2145938400, "{\"late\":1}", "\"b\"");
  Store(1000, "{\"early\":1}", "\"a\"");
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  const std::string expected =
      "[\n"
      "   {\n"
      "      \"UTC\" : 0,\n"
      "      \"etag\" : \"\\\"a\\\"\",\n"
      "      \"fileName\" : \"config1000\",\n"
      "      \"key\" : \"1000\",\n"
      "      \"monotonic\" : 0.0\n"
      "   },\n"
      "   {\n"
      "      \"UTC\" : 0,\n"
      "      \"etag\" : \"\\\"b\\\"\",\n"
      "      \"fileName\" : \"config2145938400\",\n"
      "      \"key\" : \"2145938400\",\n"
      "      \"monotonic\" : 0.0\n"
      "   }\n"
      "]\n";
  EXPECT_EQ(online_test::Decrypt(online_test::ReadBytes(Doc("filesConfig.dat"))), expected);
  EXPECT_FALSE(std::filesystem::exists(Doc("filesConfig.dat.tmp")));

  // A second store reads it back, and the configuration in force is the lowest key.
  ConfigStore again(nyra_);
  EXPECT_EQ(again.GetStoredConfigCount(), 2);
  std::string text;
  EXPECT_EQ(again.ReadCachedConfig(text), 0);
  EXPECT_EQ(text, "{\"early\":1}");
  EXPECT_EQ(again.GetConfigTime(text), 0);
  EXPECT_EQ(text, "1970-01-01 00:16:40Z");
  EXPECT_EQ(again.GetStoredFiles().at(2145938400).etag, "\"b\"");
}

TEST_F(ConfigStoreTest, EmptyListKeepsTheOldFile) {
  Store(5000, "{}");
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  const std::vector<std::uint8_t> before = online_test::ReadBytes(Doc("filesConfig.dat"));
  // Removes the file and its entry, then returns -12, as the attempt to save an empty list does.
  // The list file therefore stays as it was and still names config5000, which is gone.
  EXPECT_EQ(store_->TrimStoredFiles(0), -12);
  EXPECT_EQ(store_->SaveFilesConfig(), -12);
  EXPECT_EQ(online_test::ReadBytes(Doc("filesConfig.dat")), before);
  EXPECT_FALSE(std::filesystem::exists(Doc("config5000")));
  std::string text;
  EXPECT_EQ(store_->ReadCachedConfig(text), -12);
}

TEST_F(ConfigStoreTest, InterruptedSaveLeavesTheOldFileWhole) {
  Store(5000, "{}");
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  const std::vector<std::uint8_t> before = online_test::ReadBytes(Doc("filesConfig.dat"));
  // A writer stopped mid-save leaves only its temporary file; the list file is untouched and still
  // reads, and the next save replaces the leftover.
  online_test::WriteBytes(Doc("filesConfig.dat.tmp"), {1, 2, 3});
  EXPECT_EQ(online_test::ReadBytes(Doc("filesConfig.dat")), before);
  ConfigStore reader(nyra_);
  EXPECT_EQ(reader.GetStoredConfigCount(), 1);
  Store(6000, "{}");
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  EXPECT_FALSE(std::filesystem::exists(Doc("filesConfig.dat.tmp")));
  ConfigStore after(nyra_);
  EXPECT_EQ(after.GetStoredConfigCount(), 2);
  // A save that cannot write (the temporary name is taken by a folder) keeps the old file too.
  const std::vector<std::uint8_t> saved = online_test::ReadBytes(Doc("filesConfig.dat"));
  // A folder of that name cannot be opened as a file for writing, which makes the save fail before
  // it touches the list file.
  std::filesystem::create_directory(Doc("filesConfig.dat.tmp"));
  EXPECT_EQ(store_->SaveFilesConfig(), -12);
  EXPECT_EQ(online_test::ReadBytes(Doc("filesConfig.dat")), saved);
}

TEST_F(ConfigStoreTest, DoctoredNamesNeverReachTheFileSystem) {
  // A file outside the documents folder that the list tries to reach.
  const std::filesystem::path outside = dir_.Path().parent_path() / ("outside-" + dir_.Path().filename().string());
  // Lies beside the temporary folder and not in it, so the test has to remove it itself. Its name
  // includes the folder's, which keeps it apart from other runs.
  online_test::WriteBytes(outside, {1, 2, 3, 4});
  // With this folder present, config1/../../x is a path that resolves, so a check of the prefix
  // alone would let it leave the documents folder.
  std::filesystem::create_directory(Doc("config1"));
  online_test::WriteBytes(Doc("x"), {5});
  // Keys 100 to 400 carry names that are not "config" plus digits, 4x0 is not a number, and the
  // second 500 is a duplicate. That leaves 500 and +600, which with key 50 already in memory make
  // the three files expected.
  WriteList("[{\"key\":\"100\",\"fileName\":\"../" + outside.filename().string() +
            "\"},"
            "{\"key\":\"200\",\"fileName\":\"" +
            outside.string() +
            "\"},"
            "{\"key\":\"300\",\"fileName\":\"config1/../../x\"},"
            "{\"key\":\"400\",\"fileName\":\"x\"},"
            "{\"key\":\"4x0\",\"fileName\":\"config450\"},"
            "{\"key\":\"500\",\"fileName\":\"config500\",\"UTC\":true,\"monotonic\":2.5},"
            "{\"key\":\"500\",\"fileName\":\"config5000\"},"
            "{\"key\":\"+600\",\"fileName\":\"config600\",\"UTC\":\"7\"}]");
  store_->PutStoredFile(50, StoredConfigFile{"config50", "kept", 0, 0.0});
  ASSERT_EQ(store_->LoadFilesConfig(), 0);
  const auto files = store_->GetStoredFiles();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at(50).etag, "kept");            // entries already in memory stay
  EXPECT_EQ(files.at(500).fileName, "config500");  // the first of a repeated key
  EXPECT_EQ(files.at(500).UTC, 1u);
  EXPECT_EQ(files.at(500).monotonic, 2.5);
  // UTC came as the string "7", which is not converted; the boolean true of key 500 became 1.
  EXPECT_EQ(files.at(600).UTC, 0u);

  // Purging and trimming everything removes only the store's own names.
  store_->SetTimeSource([] { return std::int64_t{1} << 40; });
  // The clock stands at 2^40 seconds, later than all three keys, so they all count as expired. The
  // purge still spares the last one, and trimming from position 0 takes that as well.
  EXPECT_EQ(store_->PurgeExpiredFiles(), 0);
  EXPECT_EQ(store_->TrimStoredFiles(0), -12);
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(Doc("x")));
  std::filesystem::remove(outside);

  for (const char* name : {"../x", "/tmp/x", "config1/../../x", "config", "configs1", ""}) {
    // Even config1/../../x, which begins correctly, is refused, and so are "config" without digits
    // and the empty name.
    EXPECT_EQ(store_->WriteFile({1}, name), 250) << name;
  }
  EXPECT_EQ(online_test::ReadBytes(Doc("x")), std::vector<std::uint8_t>{5});
}

TEST_F(ConfigStoreTest, RefusalsLeaveALineNamingTheKeyOrFile) {
  testkit::LogCapture log;
  // A damaged list: one entry names a file the store never writes; its other members stay unlogged.
  WriteList(R"([{"key":"700","fileName":"../notes","etag":"private-tag"},
                {"key":"800","fileName":"config800","etag":"kept-tag"}])");
  ASSERT_EQ(store_->LoadFilesConfig(), 0);
  ASSERT_EQ(log.Count("[ConfigStore]"), 1u);
  std::string line;
  for (const std::string& logged : log.Lines()) {
    if (logged.find("[ConfigStore]") != std::string::npos) line = logged;
  }
  EXPECT_NE(line.find("700"), std::string::npos) << line;
  EXPECT_NE(line.find("../notes"), std::string::npos) << line;
  EXPECT_EQ(line.find("private-tag"), std::string::npos) << line;
  EXPECT_EQ(store_->GetStoredFiles().size(), 1u);

  // A name the store refuses to write: one more line, naming it, without the bytes.
  log.Clear();
  EXPECT_EQ(store_->WriteFile({'s', 'e', 'c', 'r', 'e', 't'}, "../outside"), 250);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[ConfigStore]"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("../outside"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("secret"), std::string::npos) << lines[0];
}

TEST_F(ConfigStoreTest, PurgeKeepsTheLastExpiredConfiguration) {
  Store(1000, "{\"a\":1}");
  Store(2000, "{\"b\":1}");
  // Both keys lie before 3000. The purge removes 1000 but spares 2000, the latest expired one, so
  // that a configuration remains to run on.
  store_->SetTimeSource([] { return std::int64_t{3000}; });
  EXPECT_EQ(store_->PurgeExpiredFiles(), 0);
  const auto files = store_->GetStoredFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, 2000);
  EXPECT_FALSE(std::filesystem::exists(Doc("config1000")));
  EXPECT_TRUE(std::filesystem::exists(Doc("config2000")));

  // A future configuration is never purged; the expired one before it is.
  Store(ConfigStore::kNoExpiry, "{\"c\":1}");
  // kNoExpiry works as a key later than the clock. Once such a configuration exists, the spared
  // 2000 is no longer needed and goes too.
  EXPECT_EQ(store_->PurgeExpiredFiles(), 0);
  std::string text;
  EXPECT_EQ(store_->ReadCachedConfig(text), 0);
  EXPECT_EQ(text, "{\"c\":1}");
  EXPECT_EQ(ConfigStore(nyra_).GetStoredConfigCount(), 1);  // written back
}

TEST_F(ConfigStoreTest, TrimDropsFromThePosition) {
  Store(1000, "a");
  Store(2000, "b");
  Store(3000, "c");
  // The argument is a position in key order, not a key: from position 1 on means that 2000 and
  // 3000 go.
  EXPECT_EQ(store_->TrimStoredFiles(1), 0);
  EXPECT_EQ(store_->GetStoredFiles().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(Doc("config1000")));
  EXPECT_FALSE(std::filesystem::exists(Doc("config2000")));
  EXPECT_FALSE(std::filesystem::exists(Doc("config3000")));
}

TEST_F(ConfigStoreTest, DamagedAndMissingFilesGiveTheirCodes) {
  // The load tells a missing file (249), an empty one (251), a damaged blob (253) and broken JSON
  // (241) apart.
  EXPECT_EQ(store_->LoadFilesConfig(), 249);
  EXPECT_EQ(store_->GetStoredConfigCount(), 0);
  std::string text;
  EXPECT_EQ(store_->GetConfigTime(text), -12);

  online_test::WriteBytes(Doc("filesConfig.dat"), {});
  EXPECT_EQ(store_->LoadFilesConfig(), 251);
  online_test::WriteBytes(Doc("filesConfig.dat"), {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(store_->LoadFilesConfig(), 253);
  WriteList("[{\"key\":");
  EXPECT_EQ(store_->LoadFilesConfig(), 241);
  WriteList("\"text\"");
  // Valid JSON that is not a list is taken as an empty one.
  EXPECT_EQ(store_->LoadFilesConfig(), 0);
  EXPECT_TRUE(store_->GetStoredFiles().empty());

  // A list that failed to load is tried again by the next reader.
  WriteList("[{\"key\":\"7\",\"fileName\":\"config7\"}]");
  EXPECT_EQ(store_->GetStoredConfigCount(), 1);

  // The configuration file itself: missing, empty, damaged.
  EXPECT_EQ(store_->ReadCachedConfig(text), -12);
  online_test::WriteBytes(Doc("config7"), {});
  EXPECT_EQ(store_->ReadCachedConfig(text), -5);
  online_test::WriteBytes(Doc("config7"), {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_NE(store_->ReadCachedConfig(text), 0);

  // While a download runs, the game thread's readers wait.
  store_->downloadFinished = false;
  EXPECT_EQ(store_->GetStoredConfigCount(), -11);
  EXPECT_EQ(store_->GetConfigTime(text), -11);
}

TEST_F(ConfigStoreTest, WithoutClientOrPlatform) {
  // A store of its own, which outlives the client.
  const auto own = std::make_unique<ConfigStore>(nyra_);
  // Store and the checks below go through store_, so it must point at this store; the client's own
  // would be destroyed with the client.
  store_ = own.get();
  Store(1000, "a");
  // The platform goes first, while the client still lives. Once the client is gone too,
  // kClientGone takes the place of the codes 240 and -16.
  platform_.reset();
  std::string text;
  EXPECT_EQ(store_->WriteFile({1}, "config1"), 240);
  EXPECT_EQ(store_->SaveFilesConfig(), -16);
  EXPECT_EQ(store_->LoadFilesConfig(), 240);
  EXPECT_EQ(store_->PurgeExpiredFiles(), -16);
  EXPECT_EQ(store_->ReadCachedConfig(text), -16);
  nyra_.reset();
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(store_->WriteFile({1}, "config1"), NyraResult::kClientGone);
  EXPECT_EQ(store_->SaveFilesConfig(), NyraResult::kClientGone);
  EXPECT_EQ(store_->LoadFilesConfig(), NyraResult::kClientGone);
  EXPECT_EQ(store_->PurgeExpiredFiles(), NyraResult::kClientGone);
  EXPECT_EQ(store_->ReadCachedConfig(text), NyraResult::kClientGone);
}

}  // namespace
