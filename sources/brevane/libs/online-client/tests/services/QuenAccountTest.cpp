// The asset service's other operations against the loopback back end: the upload (4503) in both
// forms with its form body, the rule (4512), the hash and size metadata (4504, 4505), the address
// (4508) and the coupons (4506, 4507, 4511).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LiveServiceFixture.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Nyra_Quen.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace {

using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Each test builds a request with Request() or calls the public method on Asset(), then reads back
// what the back end recorded through Last() and Form(). The routes set up in BeforeStart give the
// fixed answers, so the asset name or coupon code in a request selects the outcome that test
// expects.
class QuenAccountTest : public online_test::LiveServiceTest {
 protected:
  // OnService routes take a grant for "asset_upload"; OnOpenUnder routes take none and serve the
  // calls made without a token. "/coupons/game/X/info" also begins with "/coupons/game/X", and the
  // coupon test relies on the longer path giving its own answer.
  void BeforeStart() override {
    // The handlers run after this function has returned, so the inner lambda holds status and body
    // by value; references would dangle.
    const auto text = [](int status, std::string body) {
      return [status, body](const HttpRecord&) { return HttpReply::Text(status, body, "application/json"); };
    };
    // A token route is given the grant as well.
    const auto granted = [](int status, std::string body) {
      return [status, body](const HttpRecord&, const OnlineBackEnd::Grant&) {
        return HttpReply::Text(status, body, "application/json");
      };
    };
    backend_.OnService("/assets/game/up", "asset_upload", granted(200, ""));
    backend_.OnService("/assets/game/R/rule", "asset_upload", granted(200, R"({"rule": "eu"})"));
    backend_.OnOpenUnder("/assets/game/H/metadata/hash", text(200, R"([{"hash": "a"}, {"hash": "b"}])"));
    backend_.OnOpenUnder("/assets/game/H/metadata/size", text(200, R"({"size": 5})"));
    backend_.OnOpenUnder("/assets/game/E/metadata/hash", text(200, ""));
    backend_.OnOpenUnder("/assets/game/J/metadata/hash", text(200, "{not json"));
    backend_.OnOpenUnder("/assets/game/U/url", text(200, "https://cdn.example/U"));
    backend_.OnService("/coupons/game", "asset_upload", granted(200, "C1,C2"));
    // The explicit length keeps the zero byte: 8 letters, the zero and "!" make 10 bytes, where
    // the plain constructor would stop after 8.
    backend_.OnOpenUnder("/coupons/game/X", text(200, std::string("redeemed\0!", 10)));
    backend_.OnOpenUnder("/coupons/game/X/info", text(200, "info"));
  }
  Nyra_Quen& Asset() { return *nyra_->GetServices().Get<Nyra_Quen>(); }
  // A parse failure is reported with its text but does not stop the test, because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  NyraRequest Request(const std::string& json) {
    NyraRequest request;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(request.State().params, json), 0) << json;
    return request;
  }
  // Without a request to the path this gives an empty record, so the caller's comparison fails
  // instead of back() being called on an empty vector.
  HttpRecord Last(const std::string& path) {
    const std::vector<HttpRecord> all = backend_.RequestsTo(path);
    return all.empty() ? HttpRecord{} : all.back();
  }
  // The form's fields with the token's value replaced by "T".
  static Fields Form(const std::string& text) {
    Fields fields = OnlineBackEnd::FormFields(text);
    // The fields stay in a vector, so comparing them checks their order and any duplicates as well
    // as the values.
    for (auto& [name, value] : fields) {
      // An empty token is left as it is, so a form sent without a token value does not match the
      // expected "T".
      if (name == "access_token" && !value.empty()) value = "T";
    }
    return fields;
  }
};

TEST_F(QuenAccountTest, UploadBodies) {
  struct Case {
    const char* params;
    Fields body;
  };
  // A flag is sent only when it is true: the second case turns override on and only_this_client
  // off, and its body has the first and no trace of the second.
  const Case cases[] = {
      // The handler's defaults: override off, only this client on.
      {R"({"accountType": 20, "asset_name": "up", "data": "a&b"})",
       {{"access_token", "T"}, {"data", "a&b"}, {"only_this_client", "true"}}},
      {R"({"accountType": 20, "asset_name": "up", "data": "d", "override": true, "only_this_client": false})",
       {{"access_token", "T"}, {"data", "d"}, {"override", "true"}}},
      // Empty data leaves its piece out.
      {R"({"accountType": 20, "asset_name": "up", "data": ""})", {{"access_token", "T"}, {"only_this_client", "true"}}},
  };
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    EXPECT_EQ(Asset().HandleUploadAsset(request), 0) << c.params;
    EXPECT_EQ(request.State().error, 0);
    const HttpRecord sent = Last("/assets/game/up");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(Form(sent.body), c.body) << c.params;
  }
  // The public call, and its refusals before anything is sent.
  const std::uint8_t bytes[] = {'x', 0, 'y'};
  // The three flags are override, only this client and queued. With true, false, false the call
  // runs at once and its body carries override alone. The length of 3 takes the data past its zero
  // byte.
  EXPECT_EQ(Asset().UploadAsset(20, "up", bytes, 3, true, false, false, NyraCallback(), nullptr), 0);
  EXPECT_EQ(Form(Last("/assets/game/up").body),
            (Fields{{"access_token", "T"}, {"data", std::string("x\0y", 3)}, {"override", "true"}}));
  // The count is taken after the last accepted upload, so the refusals below can be shown to add
  // no request to this route.
  const std::size_t sent = backend_.Hits("/assets/game/up");
  EXPECT_EQ(Asset().UploadAsset(3, "up", bytes, 3, false, true, false, NyraCallback(), nullptr), -19);
  EXPECT_EQ(Asset().UploadAsset(20, "", bytes, 3, false, true, false, NyraCallback(), nullptr),
            NyraResult::kBadParameter);
  EXPECT_EQ(Asset().UploadAsset(20, "up", nullptr, 3, false, true, false, NyraCallback(), nullptr),
            NyraResult::kBadParameter);
  EXPECT_EQ(backend_.Hits("/assets/game/up"), sent);
  // The handler's parameters: kinds, and the account type its authorisation needs.
  for (const char* params :
       {R"({"accountType": 20, "asset_name": "up"})",
        R"({"accountType": 20, "asset_name": "up", "data": "d", "override": 1})",
        R"({"accountType": 20.0, "asset_name": "up", "data": "d"})", R"({"asset_name": "up", "data": "d"})"}) {
    // In order: no data at all, an integer where a boolean belongs, a real 20.0 where an integer
    // belongs, and no account type. Absent data is refused although empty data is accepted above.
    NyraRequest request = Request(params);
    EXPECT_EQ(Asset().HandleUploadAsset(request), NyraResult::kBadParameter) << params;
  }
  EXPECT_EQ(backend_.Hits("/assets/game/up"), sent);
}

TEST_F(QuenAccountTest, AQueuedUploadKeepsItsOwnCopyOfTheBytes) {
  auto bytes = std::make_unique<std::uint8_t[]>(6);
  std::memcpy(bytes.get(), "queued", 6);
  // Starts at 1 so that the 0 expected below can only have come from the callback.
  std::int32_t delivered = 1;
  bool done = false;
  ASSERT_EQ(Asset().UploadAsset(
                20, "up", bytes.get(), 6, false, true, true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  delivered = error;
                  done = true;
                },
                nullptr),
            0);
  // The caller lets its bytes go at once.
  std::memset(bytes.get(), 'z', 6);
  // The bytes are overwritten before they are released, so an upload still reading the caller's
  // buffer could not pass by finding the old text intact in freed memory.
  bytes.reset();
  // The callback writes to locals by reference, so the test has to wait for it before they go out
  // of scope.
  DeliverUntil([&] { return done; });
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(OnlineBackEnd::FormValue(Last("/assets/game/up").body, "data"), "queued");
}

TEST_F(QuenAccountTest, RuleHashSizeAndAddress) {
  // The rule: the token alone, or with the geolocation override.
  NyraRequest rule = Request(R"({"accountType": 20, "asset_name": "R"})");
  std::vector<NyraResponse> out;
  rule.SetOutResponses(&out);
  EXPECT_EQ(Asset().HandleGetAssetRule(rule), 0);
  // A GET carries its fields in the query, so that is what Form() reads here; for the uploads it
  // reads the body.
  EXPECT_EQ(Form(Last("/assets/game/R/rule").query), (Fields{{"access_token", "T"}}));
  EXPECT_EQ(Last("/assets/game/R/rule").method, "GET");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].tag, Nyra_Quen::kRecordKind);
  EXPECT_EQ(out[0].value["rule"].asString(), "eu");
  NyraRequest ruleOverride = Request(R"({"accountType": 20, "asset_name": "R", "override_ip_geolocation": true})");
  EXPECT_EQ(Asset().HandleGetAssetRule(ruleOverride), 0);
  EXPECT_EQ(Form(Last("/assets/game/R/rule").query),
            (Fields{{"access_token", "T"}, {"override_ip_geolocation", "true"}}));

  // Metadata: an array gives a record per element; an empty body -22 and none; no JSON -12.
  struct Case {
    std::int32_t (Nyra_Quen::*handler)(NyraRequest&);
    const char* name;
    std::int32_t result;
    std::size_t records;
  };
  // Asset "H" serves both handlers: its hash body is an array of two and gives 2 records, its size
  // body is a single object and gives 1.
  for (const Case& c :
       {Case{&Nyra_Quen::HandleGetAssetHash, "H", 0, 2}, Case{&Nyra_Quen::HandleGetAssetSize, "H", 0, 1},
        Case{&Nyra_Quen::HandleGetAssetHash, "E", -22, 0}, Case{&Nyra_Quen::HandleGetAssetHash, "J", -12, 0}}) {
    NyraRequest request = Request(std::string(R"({"asset_name": ")") + c.name + "\"}");
    std::vector<NyraResponse> records;
    request.SetOutResponses(&records);
    EXPECT_EQ((Asset().*c.handler)(request), c.result) << c.name;
    ASSERT_EQ(records.size(), c.records) << c.name;
    for (const NyraResponse& record : records) EXPECT_EQ(record.tag, Nyra_Quen::kRecordKind);
  }
  EXPECT_EQ(Form(Last("/assets/game/H/metadata/hash").query), Fields{}) << "anonymous: no token";
  std::vector<NyraResponse> list;
  EXPECT_EQ(Asset().GetAssetSize("H", &list, false, NyraCallback(), nullptr), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value["size"].asInt(), 5);
  EXPECT_EQ(Asset().GetAssetHash("", &list, false, NyraCallback(), nullptr), NyraResult::kBadParameter);

  // The address: the body as text.
  NyraRequest url = Request(R"({"asset_name": "U"})");
  std::string text;
  url.SetOutText(&text);
  EXPECT_EQ(Asset().HandleGetAssetUrl(url), 0);
  EXPECT_EQ(text, "https://cdn.example/U");
  std::string address;
  EXPECT_EQ(Asset().GetAssetUrl("U", &address, false, NyraCallback(), nullptr), 0);
  EXPECT_EQ(address, "https://cdn.example/U");
  // An unknown one: the status, and its digits as the text.
  NyraRequest missing = Request(R"({"asset_name": "nothing"})");
  EXPECT_EQ(Asset().HandleGetAssetUrl(missing), 404);
  EXPECT_EQ(missing.State().text, "404");
}

TEST_F(QuenAccountTest, Coupons) {
  // Creation: "num" 0 is left out, "uses" defaults to 1; numbers in the order num, length, uses.
  NyraRequest create;
  // The parameters are set by hand because the numbers must be unsigned: small literals parsed
  // from JSON become signed values, which the handler refuses, as signedNum shows below.
  create.State().params["accountType"] = 20;
  create.State().params["data"] = "gift";
  create.State().params["length"] = Json::Value(8u);
  create.State().params["num"] = Json::Value(0u);
  std::string answer;
  create.SetOutText(&answer);
  EXPECT_EQ(Asset().HandleCreateCoupons(create), 0);
  EXPECT_EQ(answer, "C1,C2");
  EXPECT_EQ(Form(Last("/coupons/game").body),
            (Fields{{"access_token", "T"}, {"data", "gift"}, {"length", "8"}, {"uses", "1"}}));
  std::string created;
  // The public call takes length, then num, then uses: 6, 3, 0 is sent as num=3 and length=6. A
  // uses of 0 is left out here; the default of 1 applies when the handler finds no such parameter.
  EXPECT_EQ(Asset().CreateCoupons(20, "g", &created, 6, 3, 0, false, NyraCallback(), nullptr), 0);
  EXPECT_EQ(created, "C1,C2");
  EXPECT_EQ(Form(Last("/coupons/game").body),
            (Fields{{"access_token", "T"}, {"data", "g"}, {"num", "3"}, {"length", "6"}}));
  EXPECT_EQ(Asset().CreateCoupons(4, "g", &created, 6, 3, 0, false, NyraCallback(), nullptr), -19);
  // A signed number where an unsigned one belongs.
  NyraRequest signedNum = Request(R"({"accountType": 20, "data": "d", "length": 8, "num": 1})");
  EXPECT_EQ(Asset().HandleCreateCoupons(signedNum), NyraResult::kBadParameter);
  NyraRequest tooWide = Request(R"({"accountType": 20, "data": "d", "length": 8, "num": 1})");
  // 1 << 40 is unsigned but beyond 32 bits, and cut to 32 bits it would become 0. num is made
  // unsigned too, so that the width of length is the only ground for the refusal.
  tooWide.State().params["length"] = Json::Value(Json::UInt64{1} << 40);
  tooWide.State().params["num"] = Json::Value(1u);
  EXPECT_EQ(Asset().HandleCreateCoupons(tooWide), NyraResult::kBadParameter);

  // Redeeming and reading a coupon: the bytes as they are.
  NyraRequest redeem = Request(R"({"coupon_code": "X"})");
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  redeem.SetOutBytes(&data, &size);
  EXPECT_EQ(Asset().HandleRedeemCoupon(redeem), 0);
  // The buffer now belongs to the caller and is released as an array, so it is wrapped before the
  // checks that follow.
  std::unique_ptr<std::uint8_t[]> owned(data);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(size)), std::string("redeemed\0!", 10));
  EXPECT_EQ(Last("/coupons/game/X").method, "GET");
  NyraRequest info = Request(R"({"coupon_code": "X"})");
  EXPECT_EQ(Asset().HandleGetCoupon(info), 0);
  std::string infoText;
  EXPECT_EQ(info.GetResponseAsString(infoText), 0);
  EXPECT_EQ(infoText, "info");
  EXPECT_EQ(backend_.Hits("/coupons/game/X/info"), 1u);
  std::uint8_t* publicData = nullptr;
  std::int32_t publicSize = 0;
  EXPECT_EQ(Asset().RedeemCoupon("X", &publicData, &publicSize, false, NyraCallback(), nullptr), 0);
  std::unique_ptr<std::uint8_t[]> publicOwned(publicData);
  EXPECT_EQ(publicSize, 10);
}

TEST_F(QuenAccountTest, FaultsOfTheBackEnd) {
  struct Case {
    const char* prefix;
    OnlineBackEnd::Fault fault;
    std::int32_t result;
  };
  for (const Case& c :
       {Case{"/assets/game/up", 500, 500}, Case{"/assets/game/up", OnlineBackEnd::Fault::ExpiredToken(), 401},
        Case{"/assets/game/H/", OnlineBackEnd::Fault::MalformedJson(), -12}, Case{"/coupons/", 503, 503}}) {
    // Each fault is set for one answer, so it is used up by its own case and does not reach the
    // next one.
    backend_.FailUnder(c.prefix, c.fault.Times(1));
    std::int32_t result = 0;
    // The prefix also chooses the call to make. It is turned into a std::string because comparing
    // two char pointers would compare addresses, not text.
    if (std::string(c.prefix) == "/assets/game/up") {
      NyraRequest request = Request(R"({"accountType": 20, "asset_name": "up", "data": "d"})");
      result = Asset().HandleUploadAsset(request);
    } else if (std::string(c.prefix) == "/assets/game/H/") {
      NyraRequest request = Request(R"({"asset_name": "H"})");
      result = Asset().HandleGetAssetHash(request);
    } else {
      NyraRequest request = Request(R"({"coupon_code": "X"})");
      result = Asset().HandleRedeemCoupon(request);
    }
    EXPECT_EQ(result, c.result) << c.prefix;
  }
  // The token the server refused was dropped: the next upload is authorised anew and goes through.
  NyraRequest again = Request(R"({"accountType": 20, "asset_name": "up", "data": "d"})");
  // The cases after the 401 use open routes, so this is the first upload since the token was
  // refused.
  EXPECT_EQ(Asset().HandleUploadAsset(again), 0);
}

}  // namespace
