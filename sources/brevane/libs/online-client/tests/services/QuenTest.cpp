// The asset service's reads against the loopback back end: the e-tag query (4509), whole and ranged
// downloads (4501) and conditional ones (4502), and the download into the local cache (4510) with
// its files, its refreshes, its failed writes and the names it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testkit/AssetService.h"
#include "LiveServiceFixture.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Nyra_Quen.h"
#include "online-client/services/Quen.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace {

using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class QuenTest : public online_test::LiveServiceTest {
 protected:
  void BeforeStart() override { assets_ = std::make_unique<online_test::AssetService>(backend_); }
  Nyra_Quen& Asset() { return *nyra_->GetServices().Get<Nyra_Quen>(); }
  NyraRequest Request(const std::string& json) {
    NyraRequest request;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(request.State().params, json), 0) << json;
    return request;
  }
  // The requests for the asset, as "METHOD If-None-Match" texts, since the last call.
  std::vector<std::string> Exchanges(const std::string& name) {
    std::vector<std::string> out;
    const std::vector<HttpRecord> all = backend_.RequestsTo("/assets/game/" + name);
    for (std::size_t i = seen_[name]; i < all.size(); ++i)
      out.push_back(all[i].method + " " + all[i].Header("If-None-Match"));
    seen_[name] = all.size();
    return out;
  }
  // The e-tag the cache holds for the place ("<none>" without a readable e-tag file).
  std::string CachedEtag(const fs::path& file) {
    std::string etag, version;
    if (!fs::exists(file)) return "<none>";
    if (Nyra_Quen::DecodeCachedAssetEtag(ReadText(file), etag, version) != 0) return "<invalid>";
    EXPECT_EQ(version, "v1");
    return etag;
  }
  std::int32_t DownloadToFile(const std::string& json, std::string* answer = nullptr) {
    NyraRequest request = Request(json);
    const std::int32_t result = Asset().HandleDownloadAssetToFile(request);
    EXPECT_EQ(request.State().error, result);
    if (answer) {
      answer->clear();
      request.GetResponseAsString(*answer);
    }
    return result;
  }
  // Makes writes into the folder fail: read-only for a user; for root, whom modes do not stop, a
  // folder where the data file's temporary copy would go.
  void BlockWrites(const fs::path& folder, const std::string& file) {
    fs::create_directories(folder);
    if (::geteuid() == 0) {
      fs::create_directories(folder / (file + ".data.tmp"));
    } else {
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
  }
  void UnblockWrites(const fs::path& folder, const std::string& file) {
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder / (file + ".data.tmp"));
  }

  std::unique_ptr<online_test::AssetService> assets_;
  std::map<std::string, std::size_t> seen_;
};

TEST_F(QuenTest, TheRangeHeader) {
  struct Case {
    std::int32_t from, to;
    const char* header;
    std::int32_t result;
    const char* bytes;
  };
  assets_->Set("digits", {"0123456789", "d1"});
  for (const Case& c :
       {Case{0, 3, "bytes=0-3", 206, "0123"}, Case{4, 2, "bytes=4-", 206, "456789"},
        Case{6, -1, "bytes=6-", 206, "6789"}, Case{-1, 2, "bytes=-2", 206, "89"}, Case{-1, -1, "", 0, "0123456789"}}) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(Quen::RangeHeader(c.from, c.to), c.header);
    std::uint8_t* data = nullptr;
    std::int32_t size = -1;
    EXPECT_EQ(Asset().GetAsset("digits", &data, &size, c.from, c.to, false, NyraCallback(), nullptr), c.result);
    const std::unique_ptr<std::uint8_t[]> owned(data);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(size)), c.bytes);
    EXPECT_EQ(backend_.RequestsTo("/assets/game/digits").back().Header("Range"), c.header);
  }
  EXPECT_EQ(Quen::RangeHeader(100, 199), "bytes=100-199");
  EXPECT_EQ(Asset().GetAsset("", nullptr, nullptr, -1, -1, false, NyraCallback(), nullptr), NyraResult::kBadParameter);
}

TEST_F(QuenTest, TheEtagQueryAndTheDownloadsByRequest) {
  assets_->Set("a b", {std::string("bytes\0inside", 12), "\"e1\""});
  // 4509: a HEAD; its e-tag as the text answer.
  NyraRequest query = Request(R"({"asset_name": "a b"})");
  std::string out;
  query.SetOutText(&out);
  EXPECT_EQ(Asset().HandleGetAssetETag(query), 0);
  EXPECT_EQ(out, "\"e1\"");
  const HttpRecord head = backend_.RequestsTo("/assets/game/a%20b").back();
  EXPECT_EQ(head.method, "HEAD");
  EXPECT_EQ(head.query, "");
  // A 302 answers the query itself.
  backend_.OnOpenUnder("/assets/game/moved", [](const HttpRecord&) {
    HttpReply reply = HttpReply::Redirect("https://elsewhere.invalid/x");
    reply.headers.push_back({"Etag", "moved-tag"});
    return reply;
  });
  NyraRequest moved = Request(R"({"asset_name": "moved"})");
  EXPECT_EQ(Asset().HandleGetAssetETag(moved), 0);
  EXPECT_EQ(moved.State().text, "moved-tag");
  // An unknown asset: 404, an empty text answer.
  NyraRequest missing = Request(R"({"asset_name": "none"})");
  EXPECT_EQ(Asset().HandleGetAssetETag(missing), 404);
  EXPECT_EQ(missing.State().error, 404);
  std::string text = "x";
  EXPECT_EQ(missing.GetResponseAsString(text), 0);
  EXPECT_EQ(text, "");
  std::string publicEtag;
  EXPECT_EQ(Asset().GetAssetETag("a b", &publicEtag, false, NyraCallback(), nullptr), 0);
  EXPECT_EQ(publicEtag, "\"e1\"");

  // 4501: the bytes as they are, into the caller's buffer.
  NyraRequest get = Request(R"({"asset_name": "a b", "from_offset": 1, "to_offset": 3})");
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  get.SetOutBytes(&data, &size);
  EXPECT_EQ(Asset().HandleGetAsset(get), 206);
  std::unique_ptr<std::uint8_t[]> owned(data);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(size)), "yte");
  EXPECT_EQ(get.GetResultKind(), NyraRequest::kResultBytes);
  // 4502: conditional on the e-tag; the current one gives 304 and no body.
  NyraRequest range = Request(R"({"asset_name": "a b", "Etag": "\"e1\""})");
  EXPECT_EQ(Asset().HandleGetAssetRange(range), 304);
  EXPECT_EQ(backend_.RequestsTo("/assets/game/a%20b").back().Header("If-None-Match"), "\"e1\"");
  NyraRequest stale = Request(R"({"asset_name": "a b", "Etag": "old"})");
  EXPECT_EQ(Asset().HandleGetAssetRange(stale), 0);
  EXPECT_EQ(stale.State().rawLength, 12);
  NyraRequest unconditional = Request(R"({"asset_name": "a b", "Etag": ""})");
  EXPECT_EQ(Asset().HandleGetAssetRange(unconditional), 0);
  EXPECT_FALSE(backend_.RequestsTo("/assets/game/a%20b").back().HasHeader("If-None-Match"));
}

TEST_F(QuenTest, HandlersRefuseParametersOfTheWrongKind) {
  const std::size_t before = RequestsUnder("/assets/");
  struct Case {
    std::int32_t (Nyra_Quen::*handler)(NyraRequest&);
    const char* params;
  };
  const Case cases[] = {
      {&Nyra_Quen::HandleGetAssetRange, R"({"asset_name": "a"})"},
      {&Nyra_Quen::HandleGetAssetRange, R"({"asset_name": "a", "Etag": 5})"},
      {&Nyra_Quen::HandleGetAssetRange, R"({"asset_name": "a", "Etag": "", "fromOffset": 1.5})"},
      {&Nyra_Quen::HandleGetAsset, R"({"asset_name": 7})"},
      {&Nyra_Quen::HandleGetAsset, R"({"asset_name": "a", "to_offset": "9"})"},
      {&Nyra_Quen::HandleGetAsset, R"({"asset_name": "a", "from_offset": 5000000000})"},
      {&Nyra_Quen::HandleGetAssetETag, R"({})"},
      {&Nyra_Quen::HandleDownloadAssetToFile, R"({"asset_name": ""})"},
      {&Nyra_Quen::HandleDownloadAssetToFile, R"({"asset_name": "a", "file_name": 1})"},
  };
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    EXPECT_EQ((Asset().*c.handler)(request), NyraResult::kBadParameter) << c.params;
    EXPECT_FALSE(request.IsParamsValid()) << c.params;
  }
  // An unsigned offset is of another kind than the signed one asked for.
  NyraRequest unsignedOffset;
  unsignedOffset.State().params["asset_name"] = "a";
  unsignedOffset.State().params["Etag"] = "";
  unsignedOffset.State().params["fromOffset"] = Json::Value(5u);
  EXPECT_EQ(Asset().HandleGetAssetRange(unsignedOffset), NyraResult::kBadParameter);
  EXPECT_EQ(RequestsUnder("/assets/"), before);
}

TEST_F(QuenTest, TheCacheFreshThenCurrentThenLostEtagThenChanged) {
  assets_->Set("A", {"first", "t1"});
  const fs::path data = Caches() / "A" / "A.data";
  const fs::path etag = Caches() / "A" / "A_etag.data";

  // Fresh: one GET; its e-tag is kept without a HEAD.
  std::string answer;
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "A"})", &answer), 0);
  EXPECT_EQ(answer, "first");
  EXPECT_EQ(Exchanges("A"), std::vector<std::string>{"GET "});
  EXPECT_EQ(ReadText(data), "first");
  EXPECT_EQ(CachedEtag(etag), "t1");

  // Current: one conditional GET, 304, the file served and neither file written.
  const auto dataTime = fs::last_write_time(data);
  const auto etagTime = fs::last_write_time(etag);
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "A"})", &answer), 0);
  EXPECT_EQ(answer, "first");
  EXPECT_EQ(Exchanges("A"), std::vector<std::string>{"GET t1"});
  EXPECT_EQ(fs::last_write_time(data), dataTime);
  EXPECT_EQ(fs::last_write_time(etag), etagTime);

  // The e-tag file lost: one HEAD, the file written again, then the 304.
  fs::remove(etag);
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "A"})", &answer), 0);
  EXPECT_EQ(answer, "first");
  EXPECT_EQ(Exchanges("A"), (std::vector<std::string>{"HEAD ", "GET t1"}));
  EXPECT_EQ(CachedEtag(etag), "t1");
  // An e-tag file that does not decipher to a document with "etag" counts as lost.
  for (const std::string& damaged :
       {std::string("short"), std::string(64, 'x'), Nyra_Quen::EncodeCachedAssetEtag("t1").substr(0, 8)}) {
    std::ofstream(etag, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(DownloadToFile(R"({"asset_name": "A"})"), 0);
    EXPECT_EQ(Exchanges("A"), (std::vector<std::string>{"HEAD ", "GET t1"}));
    EXPECT_EQ(CachedEtag(etag), "t1");
  }

  // Changed: both files replaced, the new content answered.
  assets_->Set("A", {"second, longer", "t2"});
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "A"})", &answer), 0);
  EXPECT_EQ(answer, "second, longer");
  EXPECT_EQ(Exchanges("A"), std::vector<std::string>{"GET t1"});
  EXPECT_EQ(ReadText(data), "second, longer");
  EXPECT_EQ(CachedEtag(etag), "t2");
  // The conditional read's offsets are checked as its handler checks them.
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "A", "fromOffset": "1"})"), NyraResult::kBadParameter);
  EXPECT_EQ(Exchanges("A"), std::vector<std::string>{});
  // No temporary copy stays behind.
  for (const auto& entry : fs::directory_iterator(Caches() / "A"))
    EXPECT_EQ(entry.path().extension(), ".data") << entry.path();
}

TEST_F(QuenTest, AnAnswerWithoutEtagIsFollowedByAHead) {
  assets_->Set("plain", {"bytes", ""});
  backend_.OnOpenUnder("/assets/game/headonly", [](const HttpRecord& record) {
    HttpReply reply = HttpReply::Text(200, record.method == "GET" ? "body" : "");
    if (record.method == "HEAD") reply.headers.push_back({"ETag", "from-head"});
    return reply;
  });
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "headonly"})"), 0);
  EXPECT_EQ(Exchanges("headonly"), (std::vector<std::string>{"GET ", "HEAD "}));
  EXPECT_EQ(CachedEtag(Caches() / "headonly" / "headonly_etag.data"), "from-head");
  // No e-tag anywhere: the data file alone, and the result still 0.
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "plain"})"), 0);
  EXPECT_EQ(ReadText(Caches() / "plain" / "plain.data"), "bytes");
  EXPECT_EQ(CachedEtag(Caches() / "plain" / "plain_etag.data"), "");
}

TEST_F(QuenTest, AnAssetChangedBetweenTheGetAndTheHeadIsRefreshedNextTime) {
  // The service's answers carry the e-tag only on HEAD, so the e-tag file follows the HEAD.
  // Shared with the route, which outlives this body until the server stops.
  const auto version = std::make_shared<std::atomic<int>>(1);
  backend_.OnOpenUnder("/assets/game/moving", [version](const HttpRecord& record) {
    const std::string tag = "m" + std::to_string(version->load());
    HttpReply reply;
    if (record.Header("If-None-Match") == tag) {
      reply.status = 304;
    } else {
      reply.body = record.method == "GET" ? "content " + tag : "";
    }
    reply.headers.push_back({"ETag", tag});
    // The asset moves on right after each GET is answered.
    if (record.method == "GET" && reply.status == 200) ++*version;
    return reply;
  });
  std::string answer;
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "moving"})", &answer), 0);
  EXPECT_EQ(answer, "content m1");
  EXPECT_EQ(CachedEtag(Caches() / "moving" / "moving_etag.data"), "m1") << "the GET's own e-tag";
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "moving"})", &answer), 0);
  EXPECT_EQ(answer, "content m2") << "the next run fetches the newer content";
  EXPECT_EQ(ReadText(Caches() / "moving" / "moving.data"), "content m2");

  // The same with a version the back end switches to between the two requests of one download.
  assets_->Set("B", {"old", "b1"});
  assets_->ChangeAfterGet("B", [] { return online_test::AssetService::Version{"new", "b2"}; });
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "B"})", &answer), 0);
  EXPECT_EQ(CachedEtag(Caches() / "B" / "B_etag.data"), "b1");
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "B"})", &answer), 0);
  EXPECT_EQ(answer, "new");
}

TEST_F(QuenTest, AFailedDataWriteLeavesNoEtagFileAndTheNextRunFetchesWhole) {
  assets_->Set("W", {"one", "w1"});
  const fs::path folder = Caches() / "W";
  // A first download into a folder that takes no file: 0, and nothing kept.
  BlockWrites(folder, "W");
  std::string answer;
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "W"})", &answer), 0);
  EXPECT_EQ(answer, "one");
  EXPECT_FALSE(fs::exists(folder / "W.data"));
  EXPECT_FALSE(fs::exists(folder / "W_etag.data"));
  UnblockWrites(folder, "W");
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "W"})"), 0);
  EXPECT_EQ(Exchanges("W"), (std::vector<std::string>{"GET ", "GET "}));
  EXPECT_EQ(CachedEtag(folder / "W_etag.data"), "w1");

  // A changed asset whose new bytes cannot be written: the old pair goes, so the next run neither
  // trusts the old bytes nor stores a newer e-tag beside them.
  assets_->Set("W", {"two", "w2"});
  if (::geteuid() == 0) BlockWrites(folder, "W");
  if (::geteuid() == 0) {
    EXPECT_EQ(DownloadToFile(R"({"asset_name": "W"})", &answer), 0);
    EXPECT_EQ(answer, "two");
    EXPECT_FALSE(fs::exists(folder / "W_etag.data"));
    EXPECT_FALSE(fs::exists(folder / "W.data"));
    UnblockWrites(folder, "W");
    EXPECT_EQ(DownloadToFile(R"({"asset_name": "W"})"), 0);
    EXPECT_EQ(Exchanges("W"), (std::vector<std::string>{"GET w1", "GET "}));
    EXPECT_EQ(ReadText(folder / "W.data"), "two");
    EXPECT_EQ(CachedEtag(folder / "W_etag.data"), "w2");
  }
}

TEST_F(QuenTest, PlacesInTheCache) {
  assets_->Set("P", {"placed", "p1"});
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "P", "folder_structure": "a//b\\c", "file_name": "f"})"), 0);
  EXPECT_EQ(ReadText(Caches() / "a" / "b" / "c" / "f.data"), "placed");
  EXPECT_EQ(CachedEtag(Caches() / "a" / "b" / "c" / "f_etag.data"), "p1");

  // Names that would leave the caches folder, or that the file system reads otherwise: -22,
  // nothing sent and nothing written.
  const std::size_t before = RequestsUnder("/assets/");
  const fs::path outside = Caches().parent_path();
  const auto entries = [&] {
    std::size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(outside); it != fs::recursive_directory_iterator(); ++it) ++count;
    return count;
  };
  const std::size_t filesBefore = entries();
  for (const char* params :
       {R"({"asset_name": ".."})", R"({"asset_name": "P", "folder_structure": "../x"})",
        R"({"asset_name": "P", "folder_structure": "a/./b"})", R"({"asset_name": "P", "file_name": "..\\up"})",
        R"({"asset_name": "P", "file_name": "."})", R"({"asset_name": "c:evil"})",
        R"({"asset_name": "P", "file_name": "a\u0000b"})",
        R"({"asset_name": "P", "folder_structure": "x/..", "file_name": "f"})"}) {
    EXPECT_EQ(DownloadToFile(params), NyraResult::kBadParameter) << params;
  }
  EXPECT_EQ(RequestsUnder("/assets/"), before);
  EXPECT_EQ(entries(), filesBefore);
  EXPECT_TRUE(Nyra_Quen::IsSafeCacheName("a..b/.c/c."));
}

TEST_F(QuenTest, FaultsLeaveTheCacheAsItWas) {
  assets_->Set("F", {"kept", "f1"});
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "F"})"), 0);
  const fs::path data = Caches() / "F" / "F.data";
  const fs::path etag = Caches() / "F" / "F_etag.data";
  const std::string etagBytes = ReadText(etag);
  assets_->Set("F", {"changed", "f2"});
  for (const OnlineBackEnd::Fault& fault :
       {OnlineBackEnd::Fault(500), OnlineBackEnd::Fault(404), OnlineBackEnd::Fault(403)}) {
    backend_.FailUnder("/assets/", fault.Times(1));
    EXPECT_EQ(DownloadToFile(R"({"asset_name": "F"})"), fault.status);
    EXPECT_EQ(ReadText(data), "kept");
    EXPECT_EQ(ReadText(etag), etagBytes);
  }
  // A failed first download writes nothing.
  backend_.FailUnder("/assets/", OnlineBackEnd::Fault(503).Times(1));
  assets_->Set("G", {"g", "g1"});
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "G"})"), 503);
  EXPECT_FALSE(fs::exists(Caches() / "G"));
  // A ranged first download is no whole asset: its 206 is the result and nothing is kept.
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "G", "from_offset": 0, "to_offset": 0})"), 206);
  EXPECT_FALSE(fs::exists(Caches() / "G" / "G.data"));
}

TEST_F(QuenTest, WithoutAPlatformFileSystemTheCacheAnswers809) {
  platform_.reset();
  assets_->Set("N", {"n", "n1"});
  EXPECT_EQ(DownloadToFile(R"({"asset_name": "N"})"), NyraResult::kNoAssetCache);
}

TEST_F(QuenTest, QueuedCallsDeliverOnTheGameThread) {
  assets_->Set("Q", {"queued", "q1"});
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  std::int32_t delivered = 1;
  bool done = false;
  ASSERT_EQ(Asset().GetAsset(
                "Q", &data, &size, -1, -1, true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  delivered = error;
                  done = true;
                },
                nullptr),
            0);
  DeliverUntil([&] { return done; });
  const std::unique_ptr<std::uint8_t[]> owned(data);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(size)), "queued");

  NyraRequest request = Request(R"({"asset_name": "Q"})");
  bool requestDone = false;
  request.SetCallback([&](NyraRequest&) { requestDone = true; }, nullptr, false);
  EXPECT_EQ(Asset().HandleDownloadAssetToFile(request), 0);
  DeliverUntil([&] { return requestDone; });
  EXPECT_EQ(request.State().error, 0);
  EXPECT_EQ(ReadText(Caches() / "Q" / "Q.data"), "queued");
}

TEST(QuenEtagFile, TheFileFormat) {
  const std::string bytes = Nyra_Quen::EncodeCachedAssetEtag("W/\"x\"");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.size() % 4, 0u);
  std::string etag, version;
  EXPECT_EQ(Nyra_Quen::DecodeCachedAssetEtag(bytes, etag, version), 0);
  EXPECT_EQ(etag, "W/\"x\"");
  EXPECT_EQ(version, "v1");
  EXPECT_EQ(Nyra_Quen::DecodeCachedAssetEtag("", etag, version), NyraResult::kAssetCacheUnreadable);
  EXPECT_EQ(Nyra_Quen::DecodeCachedAssetEtag("1234567", etag, version), NyraResult::kAssetCacheUnreadable);
  EXPECT_EQ(Nyra_Quen::DecodeCachedAssetEtag(std::string(16, '\0'), etag, version), NyraResult::kNoAssetCache);
}

}  // namespace
