// The receiving side of transfers without a network: byte buffers, the handlers' header, body and
// progress functions on a driven clock, header splitting, the debug record's URL members, the
// mapping of libcurl's results, and the redaction of secrets.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "testkit/ManualClock.h"
#include "vtwebtools/DataBuffer.h"
#include "vtwebtools/DebugRecord.h"
#include "vtwebtools/Redaction.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/TransferHandler.h"
#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/UrlResponse.h"

namespace {

using vtwebtools::DataBuffer;
using vtwebtools::EventStreamTransferHandler;
using vtwebtools::TransferHandler;

// Passes the line with its line end, as libcurl does, and returns the count of bytes the handler
// took. Any count other than the line's size tells libcurl to end the transfer.
std::uint64_t Header(TransferHandler& handler, const std::string& line) {
  return handler.OnHeader(line.data(), line.size());
}

std::uint64_t Data(TransferHandler& handler, const std::string& bytes) {
  return handler.OnData(bytes.data(), bytes.size());
}

// An empty buffer has a null data pointer, which is read as an empty string here.
std::string Bytes(const DataBuffer& buffer) {
  return buffer.Data() ? std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()) : std::string();
}

// The capacity grows to the new size or double the old one, whichever is more, rounded up to the
// step: a long body is not moved once per received block.
TEST(DataBuffer, GrowsToAtLeastDoubleRoundedToItsStep) {
  // With a step of 10, 25 bytes need 30 and 5 more still fit. One more makes 31, less than double
  // the old capacity, so it becomes 60. Another 100 make 131, more than the doubled 120, and round
  // up to 140.
  const struct {
    std::uint64_t step;
    std::vector<std::uint64_t> appends;
    std::vector<std::uint64_t> capacities;  // after each append
  } cases[] = {
      {16, {1, 15, 1, 40}, {16, 16, 32, 64}},
      {10, {25, 5, 1, 100}, {30, 30, 60, 140}},
      {1, {3, 4, 1}, {3, 7, 14}},
      {0, {3}, {3}},  // a step of 0 counts as 1
      {16, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {16, 16, 16, 32, 32, 32, 64, 64, 64, 64}},
  };
  for (const auto& c : cases) {
    DataBuffer buffer(c.step);
    EXPECT_EQ(buffer.Data(), nullptr) << "nothing is allocated before the first byte";
    std::string expected;
    for (std::size_t i = 0; i < c.appends.size(); ++i) {
      // Each append uses its own letter, so bytes lost or misplaced when the buffer grows show in
      // the final comparison.
      const std::string piece(c.appends[i], static_cast<char>('a' + i));
      ASSERT_TRUE(buffer.Append(piece.data(), piece.size()));
      expected += piece;
      EXPECT_EQ(buffer.Capacity(), c.capacities[i]) << "step " << c.step << " append " << i;
    }
    EXPECT_EQ(Bytes(buffer), expected);
  }
}

// With 3 bytes held, adding max - 1 overflows the sum itself. Adding max - 8 gives 2^64 - 6, which
// still fits, but the next multiple of 16 is 2^64. The source is far shorter than the counts
// claim, so the refusal must come before any byte is read.
TEST(DataBuffer, RefusesSizesBeyondSixtyFourBitsAndStaysUnchanged) {
  DataBuffer buffer(16);
  ASSERT_TRUE(buffer.Append("abc", 3));
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  EXPECT_FALSE(buffer.Append("x", max - 1)) << "size + count overflows";
  EXPECT_FALSE(buffer.Append("x", max - 8)) << "rounding up to the step overflows";
  EXPECT_EQ(Bytes(buffer), "abc");
  EXPECT_EQ(buffer.Capacity(), 16u);
}

TEST(TransferHandler, KeepsTrimmedHeaderLinesOfTheLastAnswerOnly) {
  testkit::ManualClock clock;
  // Both handlers must treat header lines alike, so the same lines run through each.
  for (const bool eventStream : {false, true}) {
    std::unique_ptr<TransferHandler> handler;
    if (eventStream) {
      handler = std::make_unique<EventStreamTransferHandler>(&clock);
    } else {
      handler = std::make_unique<TransferHandler>(&clock);
    }
    // Three answers in a row: a redirect, an interim 100 and the final one. Each status line
    // starts the list afresh, so only the lines from "HTTP/1.1 200 OK" on remain. Trimming also
    // removes control and non-ASCII bytes at the ends, which leaves "C:" of the last named line,
    // and the closing empty line is kept as an empty string.
    for (const char* line : {"HTTP/1.1 302 Found\r\n", "Location: /next\r\n", "\r\n", "HTTP/1.1 100 Continue\r\n",
                             "\r\n", "HTTP/1.1 200 OK\r\n", " \tA: b \r\n", "C:\x01\xff\r\n", "\r\n"}) {
      // The count covers the raw line, trimmed bytes and line end included; a smaller one would
      // make libcurl stop the transfer.
      EXPECT_EQ(Header(*handler, line), std::string(line).size());
    }
    const std::vector<std::string> expected = {"HTTP/1.1 200 OK", "A: b", "C:", ""};
    EXPECT_EQ(handler->HeaderLines(), expected) << eventStream;
    EXPECT_EQ(handler->OnHeader(nullptr, 3), 0u);
    handler->Cancel();
    EXPECT_EQ(Header(*handler, "D: e\r\n"), 0u) << "a cancelled transfer refuses its header lines";
    // Reset clears the cancel flag along with the lines, so that one handler can serve a further
    // transfer.
    handler->Reset();
    EXPECT_TRUE(handler->HeaderLines().empty());
    EXPECT_FALSE(handler->IsCancelled());
  }
}

TEST(TransferHandler, BodyGoesToTheTargetOrTheChunkQueueAndNowhereWithoutOne) {
  testkit::ManualClock clock;
  TransferHandler handler(&clock);
  EXPECT_EQ(Data(handler, "lost"), 0u) << "no place for body bytes ends the transfer";

  DataBuffer body(16);
  handler.SetBodyTarget(&body);
  EXPECT_EQ(Data(handler, "one "), 4u);
  EXPECT_EQ(Data(handler, "two"), 3u);
  EXPECT_EQ(Bytes(body), "one two");

  // From here each received block becomes a buffer of its own, in the order received, instead of
  // being joined to the body.
  handler.SetChunkMode(true);
  EXPECT_EQ(Data(handler, "c1"), 2u);
  EXPECT_EQ(Data(handler, "chunk two"), 9u);
  // An empty block adds no chunk: the queue below holds two, not three.
  EXPECT_EQ(Data(handler, ""), 0u);
  std::vector<std::unique_ptr<DataBuffer>> chunks;
  handler.TakeChunks(chunks);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(Bytes(*chunks[0]), "c1");
  EXPECT_EQ(Bytes(*chunks[1]), "chunk two");
  // The nine bytes of this chunk round up to one step of 16.
  EXPECT_EQ(chunks[1]->Capacity(), 16u);
  EXPECT_EQ(Bytes(body), "one two") << "chunks bypass the body";
  // Taking from an empty queue leaves the caller's vector as it was, neither cleared nor extended.
  handler.TakeChunks(chunks);
  EXPECT_EQ(chunks.size(), 2u) << "taken chunks are gone from the queue";

  handler.Cancel();
  EXPECT_EQ(Data(handler, "late"), 0u);
  // A value other than 0 from the progress function makes libcurl abort, which ends a cancelled
  // transfer even while no bytes arrive.
  EXPECT_NE(handler.OnProgress(0, 0, 0, 0), 0);
}

// A stream whose bytes keep coming is not stalled, however long it runs; one where nothing comes
// for longer than the stall time-out is.
TEST(TransferHandler, StallsAreMeasuredOnTheClockFromTheLastReceivedBytes) {
  // Three gaps of 700 add up to 2100 ms, but bytes arrive in between and no single gap passes
  // 1000, so the transfer goes on. A gap of 1001 passes the limit and aborts it.
  const struct {
    bool eventStream;
    std::uint64_t stallMs;
    std::vector<std::uint64_t> quietMs;  // clock advances, with a block of bytes after each but the last
    bool aborted;
  } cases[] = {
      {false, 1000, {700, 700, 700}, false}, {true, 1000, {700, 700, 700}, false},
      {false, 1000, {700, 1001}, true},      {true, 1000, {1001}, true},
      {true, 0, {5000000}, false},  // 0 switches the check off
  };
  for (const auto& c : cases) {
    testkit::ManualClock clock;
    std::unique_ptr<TransferHandler> handler;
    if (c.eventStream) {
      handler = std::make_unique<EventStreamTransferHandler>(&clock);
    } else {
      handler = std::make_unique<TransferHandler>(&clock);
    }
    DataBuffer body(16);
    handler->Reset();
    handler->SetBodyTarget(&body);
    handler->SetStallTimeout(c.stallMs);
    // No content type is given, so the event stream handler also stores the bytes in the body and
    // reports them as taken.
    Header(*handler, "HTTP/1.1 200 OK\r\n");
    int aborted = 0;
    for (std::size_t i = 0; i < c.quietMs.size(); ++i) {
      clock.Advance(c.quietMs[i]);
      aborted = handler->OnProgress(0, 0, 0, 0);
      // Stops at the first abort, since libcurl would make no further calls after it.
      if (aborted) break;
      if (i + 1 < c.quietMs.size()) {
        ASSERT_EQ(Data(*handler, "bytes"), 5u);
      }
    }
    EXPECT_EQ(aborted != 0, c.aborted) << "event stream " << c.eventStream << " stall " << c.stallMs;
  }
}

TEST(EventStreamTransferHandler, ContentTypeNamesAnyLetterCaseAndOnlyItsFirstTokenCounts) {
  // Two headers switch event parsing on: a Content-Type whose first token is text/event-stream, or
  // a chunked Transfer-Encoding, which does so even after text/plain. The token ends at the
  // semicolon, so a charset does not matter. The header name has to match whole, which is why
  // X-Content-Type has no effect.
  const struct {
    std::vector<std::string> headers;
    bool parsed;
  } cases[] = {
      {{"Content-Type: text/event-stream"}, true},
      {{"content-type: text/event-stream; charset=utf-8"}, true},
      {{"CONTENT-TYPE:text/event-stream"}, true},
      {{"Content-Type: text/plain"}, false},
      {{"Content-Type: text/plain", "Transfer-Encoding: chunked"}, true},
      {{"Content-Type: text/event-stream", "HTTP/1.1 200 OK", "Content-Length: 9"}, false},  // a new answer forgets it
      {{"X-Content-Type: text/event-stream"}, false},
  };
  testkit::ManualClock clock;
  for (const auto& c : cases) {
    EventStreamTransferHandler handler(&clock);
    DataBuffer body(16);
    handler.SetBodyTarget(&body);
    Header(handler, "HTTP/1.1 200 OK\r\n");
    // Header lines have to come before the body, because they decide where its bytes go.
    for (const std::string& line : c.headers) Header(handler, line + "\r\n");
    // Mixes both styles of line end, so one stream checks that either closes an event.
    const std::string stream = "data: a\r\n\r\ndata: b\n\n";
    ASSERT_EQ(Data(handler, stream), stream.size());
    std::deque<vtwebtools::ServerSideEvent> events;
    // Returns true even when no event is waiting, so the result does not tell whether there are
    // any.
    EXPECT_TRUE(handler.TakeEvents(events));
    const std::string first = c.headers.empty() ? "" : c.headers.front();
    if (c.parsed) {
      ASSERT_EQ(events.size(), 2u) << first;
      EXPECT_EQ(events[0].data, "a");
      EXPECT_EQ(events[1].data, "b");
      // Parsed bytes go to the event queue alone; in the other case they reach the body unchanged
      // and no event appears.
      EXPECT_EQ(body.Size(), 0u);
    } else {
      EXPECT_TRUE(events.empty()) << first;
      EXPECT_EQ(Bytes(body), stream) << first;
    }
  }
  // A body target is needed even when the content type matches and the bytes would be parsed into
  // events.
  EventStreamTransferHandler withoutTarget(&clock);
  Header(withoutTarget, "Content-Type: text/event-stream\r\n");
  EXPECT_EQ(Data(withoutTarget, "data: a\n\n"), 0u) << "chunk mode is not supported for event streams";
}

TEST(HeaderSplitting, TokensForTheStreamHandlerAndPairsForTheResponse) {
  const struct {
    const char* line;
    bool tokenOk;
    const char* tokenName;
    const char* tokenValue;
    bool pairOk;
    const char* pairName;
    const char* pairValue;
  } cases[] = {
      {"Content-Type: text/html; charset=x", true, "Content-Type", "text/html", true, "Content-Type",
       "text/html; charset=x"},
      {"Name:value", true, "Name", "value", true, "Name", "value"},
      {"Name :  ::value tail", true, "Name", "value", true, "Name", "value tail"},
      {"NoColonHere", false, "", "", false, "", ""},
      {"Status line 200", true, "Status", "", false, "", ""},
      {"Empty:", true, "Empty", "", false, "", ""},
      {":novalue", true, "", "novalue", false, "", ""},
      {"A\x7f:b", true, "A", "b", true, "A", "b"},
      {"X: \x01\xc3\xa9t\xc3\xa9", true, "X", "t", true, "X", "t\xc3\xa9"},
  };
  for (const auto& c : cases) {
    // Starting from "old" shows that both outputs are overwritten even on failure: "NoColonHere"
    // must leave two empty strings.
    std::string name = "old", value = "old";
    EXPECT_EQ(vtwebtools::SplitHeaderToken(c.line, name, value), c.tokenOk) << c.line;
    EXPECT_EQ(name, c.tokenName) << c.line;
    EXPECT_EQ(value, c.tokenValue) << c.line;
    // Cleared so that results of the token form cannot pass for those of the pair form.
    name = value = "";
    EXPECT_EQ(vtwebtools::SplitHeaderLine(c.line, name, value), c.pairOk) << c.line;
    // After a failure the pair form's outputs are not checked, so nothing here promises what they
    // hold.
    if (c.pairOk) {
      EXPECT_EQ(name, c.pairName) << c.line;
      EXPECT_EQ(value, c.pairValue) << c.line;
    }
  }
}

TEST(UrlResponseCore, HeaderNamesDifferingInCaseAreOneKeyKeepingTheFirstSpelling) {
  vtwebtools::UrlResponseCore response;
  EXPECT_TRUE(response.SetHeaders("Content-Type", "a"));
  // Replaces the value but not the key, so "b" is stored under "Content-Type".
  EXPECT_TRUE(response.SetHeaders("content-TYPE", "b"));
  // A null name or value is refused and adds no entry, so the size below stays 1.
  EXPECT_FALSE(response.SetHeaders(nullptr, "c"));
  EXPECT_FALSE(response.SetHeaders("X", nullptr));
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers.begin()->first, "Content-Type");
  EXPECT_STREQ(response.FindHeader("CONTENT-type"), "b");
  EXPECT_EQ(response.FindHeader("Content-Length"), nullptr);
  EXPECT_EQ(response.FindHeader(nullptr), nullptr);
}

// Failures without a code of their own fall back to kErrorFailure, and a failed TLS handshake
// shares its code with a rejected certificate. How a transfer is stopped matters: a progress
// function returning non-zero gives CURLE_ABORTED_BY_CALLBACK and so kErrorAborted, while a data
// function taking too few bytes gives CURLE_WRITE_ERROR and so kErrorFailure.
TEST(CurlResults, MapToTheLayersCodes) {
  const struct {
    int code;
    std::int32_t result;
  } cases[] = {
      {CURLE_OK, vtwebtools::kSuccess},
      {CURLE_UNSUPPORTED_PROTOCOL, vtwebtools::kErrorUnsupportedProtocol},
      {CURLE_URL_MALFORMAT, vtwebtools::kErrorMalformedUrl},
      {CURLE_COULDNT_RESOLVE_HOST, vtwebtools::kErrorHostNotResolved},
      {CURLE_COULDNT_CONNECT, vtwebtools::kErrorConnectFailed},
      {CURLE_OPERATION_TIMEDOUT, vtwebtools::kErrorTimedOut},
      {CURLE_SSL_CONNECT_ERROR, vtwebtools::kErrorTlsConnect},
      {CURLE_PEER_FAILED_VERIFICATION, vtwebtools::kErrorTlsConnect},
      {CURLE_ABORTED_BY_CALLBACK, vtwebtools::kErrorAborted},
      {CURLE_TOO_MANY_REDIRECTS, vtwebtools::kErrorTooManyRedirects},
      {CURLE_WRITE_ERROR, vtwebtools::kErrorFailure},
      {CURLE_COULDNT_RESOLVE_PROXY, vtwebtools::kErrorFailure},
      {CURLE_RECV_ERROR, vtwebtools::kErrorFailure},
  };
  for (const auto& c : cases) EXPECT_EQ(vtwebtools::MapCurlResult(c.code), c.result) << c.code;
}

TEST(DebugRecord, UrlMembers) {
  // The path includes the query, and the port appears only when the URL spells it out; no default
  // is filled in for the scheme. A URL that ends after its host gets neither path nor authority,
  // and an unsupported scheme yields nothing but the protocol "UNKNOWN".
  const struct {
    const char* url;
    const char* protocol;
    const char* path;       // null: no member
    const char* authority;  // null: no member
    const char* host;       // null: no member
    std::int64_t port;      // -1: no member
  } cases[] = {
      {"https://example.test:8443/a/b?c=d", "https", "/a/b?c=d", "example.test:8443", "example.test", 8443},
      {"http://127.0.0.1:80/", "http", "/", "127.0.0.1:80", "127.0.0.1", 80},
      {"http://host.test/x", "http", "/x", "host.test", "host.test", -1},
      {"https://host.test", "https", nullptr, nullptr, "host.test", -1},
      {"gopher://host.test/", "UNKNOWN", nullptr, nullptr, nullptr, -1},
  };
  for (const auto& c : cases) {
    Json::Value object(Json::objectValue);
    vtwebtools::AddUrlMembers(c.url, object);
    EXPECT_EQ(object["protocol"].asString(), c.protocol) << c.url;
    const auto textMember = [&](const char* name, const char* expected) {
      if (expected) {
        EXPECT_EQ(object[name].asString(), expected) << c.url << " " << name;
      } else {
        // Absence is tested with isMember, because indexing a non-const Json::Value adds the
        // missing member.
        EXPECT_FALSE(object.isMember(name)) << c.url << " " << name;
      }
    };
    textMember("path", c.path);
    textMember("authority", c.authority);
    textMember("host", c.host);
    if (c.port >= 0) {
      EXPECT_EQ(object["port"].asInt64(), c.port) << c.url;
    } else {
      EXPECT_FALSE(object.isMember("port")) << c.url;
    }
  }
}

// Only the value goes; the key, separators and quotes stay. Where a value ends depends on its
// form: a query value at '&', '#' or a blank, a quoted one at its closing quote with escaped
// quotes skipped, and a header value at the line end. Unquoted JSON values vanish entirely, so
// such text no longer parses as JSON.
TEST(Redaction, BlanksSecretValuesWhereverTheNameStandsAsAKey) {
  // Names match whole and in any letter case. A hyphen in front still allows a match, as in
  // X-Token, but an underscore does not, as in my_password. A secret name standing as a value, as
  // in grant_type=transfer_code, is left alone.
  const struct {
    const char* text;
    const char* redacted;
  } cases[] = {
      {"https://h/p?access_token=abc&x=1", "https://h/p?access_token=&x=1"},
      {"user=a&password=p%40ss&keep=1", "user=a&password=&keep=1"},
      {"a=1&REFRESH_TOKEN=r#frag", "a=1&REFRESH_TOKEN=#frag"},
      {"service=auth&credential=anonymous:42", "service=auth&credential="},
      {"{\"password\": \"p\\\"w\", \"n\": 1}", "{\"password\": \"\", \"n\": 1}"},
      {"{\"access_token\":12345,\"refresh_token\":null}", "{\"access_token\":,\"refresh_token\":}"},
      {"{\"data\":\"{\\\"password\\\":\\\"inner\\\"}\"}", "{\"data\":\"{\\\"password\\\":\\\"\\\"}\"}"},
      {"Authorization: Bearer abc.def\r\nX: y", "Authorization: \r\nX: y"},
      {"Proxy-Authorization: Basic Zm9v", "Proxy-Authorization: "},
      {"{\"url\":\"https://h/?access_token=t1\"}", "{\"url\":\"https://h/?access_token=\"}"},
      // Blanks around the '=', and names nested in brackets, plain or percent-encoded.
      {"password = x y\nkeep = 1", "password = \nkeep = 1"},
      {"password\t=\tx&keep=1", "password\t=\t&keep=1"},
      {"password=x y", "password= y"},  // a blank ends a query value
      {"user[password]=x&user[name]=n", "user[password]=&user[name]=n"},
      {"a[b][access_token]=t&c=1", "a[b][access_token]=&c=1"},
      {"user%5Bpassword%5D=x&keep=1", "user%5Bpassword%5D=&keep=1"},
      {"user%5bPassword%5d=x", "user%5bPassword%5d="},
      {"{\"user[password]\": \"x\"}", "{\"user[password]\": \"\"}"},
      // The token, secret, nonce and transfer code of the auth operations, in each form.
      {"grant_type=transfer_code&transfer_code=tc1&scope=auth", "grant_type=transfer_code&transfer_code=&scope=auth"},
      {"token=t1&nonce=n1&secret=s1&keep=1", "token=&nonce=&secret=&keep=1"},
      {"{\"token\": \"t1\", \"nonce\":\"n1\", \"secret\": 7, \"transfer_code\": \"tc\"}",
       "{\"token\": \"\", \"nonce\":\"\", \"secret\": , \"transfer_code\": \"\"}"},
      {"{\"body\":\"{\\\"nonce\\\":\\\"n1\\\"}\"}", "{\"body\":\"{\\\"nonce\\\":\\\"\\\"}\"}"},
      {"X-Token: t1\r\nSecret: s1\r\nX: y", "X-Token: \r\nSecret: \r\nX: y"},
      {"a[token]=t1&a%5Bsecret%5D=s1&a[transfer_code]=c", "a[token]=&a%5Bsecret%5D=&a[transfer_code]="},
      {"nonce = n1 n2\ntoken\t=\tt1&k=1", "nonce = \ntoken\t=\t&k=1"},
      {"token_type=bearer&tokens=2&client_secret_hint=x", "token_type=bearer&tokens=2&client_secret_hint=x"},
      // Not secrets: other words, names that only contain a secret name, names without a value.
      {"password_hint=cat&my_password=x&passwords=y", "password_hint=cat&my_password=x&passwords=y"},
      {"user[password_hint]=cat&user%5Bmy_password%5D=x&u%5Bpasswords%5D=y",
       "user[password_hint]=cat&user%5Bmy_password%5D=x&u%5Bpasswords%5D=y"},
      {"the password is here", "the password is here"},
      {"password", "password"},
      {"password=", "password="},
  };
  for (const auto& c : cases) {
    const std::string once = vtwebtools::RedactSecrets(c.text);
    EXPECT_EQ(once, c.redacted) << c.text;
    // Guards against a blanked value making the next pass swallow what follows: in
    // "password=&keep=1" the second pair has to survive.
    EXPECT_EQ(vtwebtools::RedactSecrets(once), once) << "redacting twice changes nothing: " << c.text;
  }
  // For a secret header the name alone decides, and the whole value goes. For others the value is
  // searched like any text, so Location loses just its token and Server stays as it is.
  EXPECT_EQ(vtwebtools::RedactHeaderValue("authorization", "Bearer x"), "");
  EXPECT_EQ(vtwebtools::RedactHeaderValue("Location", "/cb?access_token=t"), "/cb?access_token=");
  EXPECT_EQ(vtwebtools::RedactHeaderValue("Server", "plain"), "plain");
}

}  // namespace
