// The request object: shared state between copies, result shapes, callbacks and independent
// copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraResult.h"

namespace {

TEST(NyraRequestTest, CopiesShareOneFamily) {
  auto first = std::make_unique<NyraRequest>();
  EXPECT_EQ(first->State().error, NyraResult::kNotRun);
  EXPECT_EQ(first->GetPriority(), 50);
  EXPECT_TRUE(first->IsParamsValid());
  NyraRequest copy(*first);
  EXPECT_TRUE(copy.SharesStateWith(*first));
  EXPECT_EQ(copy.HandleCount(), 2);
  EXPECT_EQ(copy.GetId(), first->GetId());

  // Written through one handle, seen through the other; flags are shared too.
  NyraUtils::AssignString(*first, "answer");
  first->State().error = 0;
  first->SetPriority(80);
  first->Cancel();
  std::string text;
  EXPECT_EQ(copy.GetResponseAsString(text), 0);
  EXPECT_EQ(text, "answer");
  EXPECT_EQ(copy.State().error, 0);
  EXPECT_EQ(copy.GetPriority(), 80);
  EXPECT_TRUE(copy.IsCancelled());

  // The state outlives the first handle.
  first.reset();
  EXPECT_EQ(copy.HandleCount(), 1);
  EXPECT_EQ(copy.State().text, "answer");

  // Assignment moves a handle to another family; self-assignment changes nothing.
  NyraRequest other;
  NyraRequest& same = other;
  other = same;
  EXPECT_EQ(other.HandleCount(), 1);
  EXPECT_EQ(other.State().error, NyraResult::kNotRun);
  other = copy;
  EXPECT_TRUE(other.SharesStateWith(copy));
  EXPECT_EQ(copy.HandleCount(), 2);
}

TEST(NyraRequestTest, ResultShapes) {
  struct Case {
    const char* name;
    void (*fill)(NyraRequest&);
    std::int32_t code;
    std::string text;  // the text for code 0
  };
  const Case cases[] = {
      {"one record",
       [](NyraRequest& r) {
         NyraResponse record;
         record.value["a"] = 1;
         r.SetResponses({record});
       },
       0, "[\n   {\n      \"a\" : 1\n   }\n]\n"},
      {"two records",
       [](NyraRequest& r) {
         NyraResponse a, b;
         a.value = "x";
         b.value = 2;
         r.SetResponses({a, b});
       },
       0, "[ \"x\", 2 ]\n"},
      {"no records", [](NyraRequest& r) { r.SetResponses({}); }, 0, "null\n"},
      {"bytes with a zero",
       [](NyraRequest& r) {
         const std::uint8_t bytes[] = {'a', 0, 'b'};
         NyraUtils::CopyBuffer(r, bytes, 3);
       },
       0, std::string("a\0b", 3)},
      {"empty bytes", [](NyraRequest& r) { NyraUtils::CopyBuffer(r, nullptr, 0); }, 0, ""},
      {"text", [](NyraRequest& r) { NyraUtils::AssignString(r, "t"); }, 0, "t"},
      {"nothing yet", [](NyraRequest&) {}, NyraResult::kNoResult, ""},
      {"a number", [](NyraRequest& r) { NyraUtils::AssignNumber(r, 42); }, NyraResult::kNoResult, ""},
  };
  for (const Case& c : cases) {
    NyraRequest request;
    c.fill(request);
    std::string out = "unchanged";
    EXPECT_EQ(request.GetResponseAsString(out), c.code) << c.name;
    EXPECT_EQ(out, c.code == 0 ? c.text : std::string("unchanged")) << c.name;
    std::vector<NyraResponse> records;
    const bool recordsKind = request.GetResultKind() == NyraRequest::kResultResponses;
    EXPECT_EQ(request.GetResponses(records), recordsKind ? 0 : NyraResult::kNoResult) << c.name;
    // Taking answers the same; only a text result leaves the family, which then reads it empty.
    NyraRequest taken;
    c.fill(taken);
    const NyraRequest sharer(taken);
    std::string took = "unchanged";
    EXPECT_EQ(taken.TakeResponseAsString(took), c.code) << c.name;
    EXPECT_EQ(took, out) << c.name;
    std::string after = "unchanged";
    sharer.GetResponseAsString(after);
    EXPECT_EQ(after, taken.GetResultKind() == NyraRequest::kResultText ? std::string() : out) << c.name;
  }
}

TEST(NyraRequestTest, ResultsReachTheCallersDestinations) {
  NyraRequest request;
  std::uint8_t* bytes = nullptr;
  std::int32_t length = -1;
  std::string text;
  std::int64_t number = 0;
  std::vector<NyraResponse> records;
  request.SetOutBytes(&bytes, &length);
  request.SetOutText(&text);
  request.SetOutNumber(&number);
  request.SetOutResponses(&records);

  const std::uint8_t data[] = {1, 2, 3, 0, 5};
  NyraUtils::CopyBuffer(request, data, 5);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), std::string(reinterpret_cast<const char*>(data), 5));
  EXPECT_NE(bytes, request.State().rawBytes.get());  // the caller's own copy
  delete[] bytes;

  // An empty answer gives no buffer.
  NyraUtils::CopyBuffer(request, data, 0);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(length, 0);

  NyraUtils::AssignString(request, "hello");
  EXPECT_EQ(text, "hello");
  NyraUtils::AssignNumber(request, -7);
  EXPECT_EQ(number, -7);
  EXPECT_EQ(request.State().number, -7);
  NyraResponse record;
  record.value = true;
  record.tag = 3;
  request.SetResponses({record});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].tag, 3);
}

TEST(NyraRequestTest, MissingParameterIsAddedAsNull) {
  NyraRequest request;
  request.State().params["present"] = 5;
  EXPECT_EQ(request.GetParameter("present"), Json::Value(5));
  EXPECT_TRUE(request.GetParameter("missing").isNull());
  EXPECT_TRUE(request.State().params.isMember("missing"));
  EXPECT_TRUE(request.State().params["missing"].isNull());
}

TEST(NyraRequestTest, CallbacksAndTheirResults) {
  // The explicit-argument callback wins, with an empty answer text.
  NyraRequest request;
  request.State().opCode = NyraOpCodes::kSetData;
  request.State().error = 12;
  int user = 0;
  int requestFormCalls = 0;
  std::vector<std::string> seen;
  request.SetCallback([&](NyraRequest&) { ++requestFormCalls; }, &user, false);
  request.SetTaskCallback([&](std::int32_t op, const std::string& text, std::int32_t error, void* data) {
    seen.push_back(std::to_string(op) + "|" + text + "|" + std::to_string(error) + (data == &user ? "|user" : ""));
  });
  NyraUtils::AssignString(request, "not this");
  EXPECT_TRUE(request.State().async);
  EXPECT_EQ(request.InvokeCallback(), 0);
  EXPECT_EQ(requestFormCalls, 0);
  EXPECT_EQ(seen, std::vector<std::string>{"1001||12|user"});

  // A cancelled request reports 606 to its request-form callback, with a copy of itself.
  NyraRequest cancelled;
  std::int32_t reported = 0;
  bool shared = false;
  cancelled.SetCallback(
      [&](NyraRequest& r) {
        reported = r.State().error;
        shared = r.SharesStateWith(cancelled);
      },
      nullptr, false);
  cancelled.Cancel();
  EXPECT_EQ(cancelled.InvokeCallback(), 0);
  EXPECT_EQ(reported, NyraResult::kCancelled);
  EXPECT_TRUE(shared);
  EXPECT_FALSE(cancelled.IsCancelled());

  NyraRequest none;
  EXPECT_EQ(none.InvokeCallback(), NyraResult::kNoCallback);
}

TEST(NyraRequestTest, CopyFromSharesNothing) {
  NyraRequest source;
  source.State().params["k"] = "v";
  source.State().opCode = NyraOpCodes::kGetServerTime;
  source.State().error = 7;
  source.State().etag = "e1";
  source.State().extraFields["f"] = "1";
  NyraUtils::AssignString(source, "text");
  source.SetPriority(90);
  source.SetDeliverImmediately(true);
  source.RawResponse().keepRaw = true;
  source.RawResponse().text = "raw";
  int calls = 0;
  source.SetCallback([&](NyraRequest&) { ++calls; }, nullptr, true);

  NyraRequest copy;
  copy.CopyFrom(source);
  EXPECT_FALSE(copy.SharesStateWith(source));
  EXPECT_EQ(copy.GetId(), source.GetId());
  EXPECT_EQ(copy.State().params["k"], Json::Value("v"));
  EXPECT_EQ(copy.State().opCode, NyraOpCodes::kGetServerTime);
  EXPECT_EQ(copy.State().error, 7);
  EXPECT_EQ(copy.State().etag, "e1");
  EXPECT_EQ(copy.State().extraFields.at("f"), "1");
  EXPECT_EQ(copy.GetPriority(), 90);
  EXPECT_TRUE(copy.IsDeliverImmediately());
  EXPECT_TRUE(copy.RawResponse().keepRaw);
  EXPECT_EQ(copy.RawResponse().text, "raw");
  std::string text;
  EXPECT_EQ(copy.GetResponseAsString(text), 0);
  EXPECT_EQ(text, "text");
  EXPECT_EQ(copy.InvokeCallback(), 0);
  EXPECT_EQ(calls, 1);

  // Changes on either side stay there.
  source.State().params["k"] = "changed";
  source.State().params["new"] = 1;
  source.Cancel();
  source.SetPriority(10);
  source.RawResponse().text = "other";
  copy.State().error = 99;
  copy.SetDeliverImmediately(false);
  EXPECT_EQ(copy.State().params["k"], Json::Value("v"));
  EXPECT_FALSE(copy.State().params.isMember("new"));
  EXPECT_FALSE(copy.IsCancelled());
  EXPECT_EQ(copy.GetPriority(), 90);
  EXPECT_EQ(copy.RawResponse().text, "raw");
  EXPECT_EQ(source.State().error, 7);
  EXPECT_TRUE(source.IsDeliverImmediately());

  // Copying a family onto one of its own handles changes nothing (and does not lock twice).
  NyraRequest handle(source);
  handle.CopyFrom(source);
  EXPECT_TRUE(handle.SharesStateWith(source));
}

TEST(NyraRequestTest, FirstRequestOfTheProcessIsNumberOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: no request was made before this one.
  EXPECT_EXIT(
      {
        NyraRequest first;
        NyraRequest second;
        const std::string id = first.GetIdentifier();
        const bool ok = id.rfind("1_0x", 0) == 0 && id.size() > 4 && second.GetIdentifier().rfind("2_0x", 0) == 0;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Handles of one family name it alike; another family differs.
  NyraRequest a;
  NyraRequest b(a);
  NyraRequest c;
  EXPECT_EQ(a.GetIdentifier(), b.GetIdentifier());
  EXPECT_NE(a.GetIdentifier(), c.GetIdentifier());
}

}  // namespace
