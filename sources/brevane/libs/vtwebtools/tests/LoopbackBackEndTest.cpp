// The loopback HTTP(S) back end that the online tests talk to, checked with outside clients: the
// curl and openssl tools, and plain libcurl.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <strings.h>

#include <atomic>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/HttpServer.h"
#include "testkit/Loopback.h"
#include "testkit/RunTool.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"

namespace {

using namespace std::chrono_literals;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::LoopbackHttpServer;
using testkit::TestCertificates;

// One transfer with a plain libcurl easy handle.
struct Fetched {
  // The result of the transfer itself, apart from the HTTP status: a failed TLS handshake sets
  // this and leaves the status at 0.
  CURLcode code = CURLE_OK;
  long status = 0;
  std::vector<std::string> headers;  // header lines as received
  std::string body;
  // The boundaries show how the data arrived and need not match the server's chunks one for one.
  std::vector<std::string> pieces;  // the body as the write callback saw it
  // The client's end of the connection, to be compared with the peer port the server recorded.
  long localPort = 0;

  // Gives the value of the first header line with this name, ignoring case, or an empty string. An
  // absent header and an empty one look the same. After a followed redirect the lines of both
  // responses are here, and the first match wins.
  std::string Header(const std::string& name) const {
    for (const std::string& line : headers) {
      if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
          line[name.size()] == ':') {
        std::string value = line.substr(name.size() + 1);
        // " yes\r\n" first loses the leading space and then the line end. If nothing but the line
        // end is left, find_last_not_of returns npos, npos + 1 wraps to 0, and the whole value is
        // erased.
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n") + 1);
        return value;
      }
    }
    return {};
  }
};

// A field left at its default sets no option, so libcurl's own behaviour applies: its usual CA
// store, no redirects, and GET, or POST once there is a body.
struct FetchOptions {
  std::string caFile;
  bool decode = false;  // ask for and decode any content coding
  bool follow = false;
  std::string method;
  std::string body;
  std::vector<std::string> headers;
  // Runs on the thread that called Fetch, while the transfer is still going on.
  std::function<void(const char*, std::size_t)> onPiece;
};

FetchOptions Decoding(std::string caFile = {}) {
  FetchOptions options;
  options.decode = true;
  options.caFile = std::move(caFile);
  return options;
}

FetchOptions Following() {
  FetchOptions options;
  options.follow = true;
  return options;
}

FetchOptions Method(std::string method) {
  FetchOptions options;
  options.method = std::move(method);
  return options;
}

// Wraps one easy handle, which keeps its connections open between transfers. Two fetches by one
// client can therefore share a connection, while two clients never do. A handle must not be used
// by two threads at once, so each thread makes its own client.
class Client {
 public:
  Client() {
    // A static local is initialised once even when several threads construct clients together, as
    // the hold test does.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    EXPECT_TRUE(initialised);
    easy_ = curl_easy_init();
  }
  ~Client() { curl_easy_cleanup(easy_); }

  Fetched Fetch(const std::string& url, const FetchOptions& options = {}) {
    Fetched fetched;
    // Lives on this stack frame. The callbacks use it only during the perform call below, and the
    // reset at the next fetch drops the old pointers first.
    Context context{&fetched, &options};
    // Clears the options of the fetch before, such as its method, body and CA file, but keeps open
    // connections, which the reuse test depends on.
    curl_easy_reset(easy_);
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    // Keeps a proxy set in the environment from catching the loopback requests.
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Client::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Client::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &context);
    if (!options.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, options.caFile.c_str());
    if (options.decode) curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
    if (options.follow) curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    if (!options.method.empty()) curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, options.method.c_str());
    if (!options.body.empty()) {
      // libcurl keeps only the pointer, so the body must outlive the transfer; it does, since the
      // caller's options stay in place. The explicit size lets a body with a NUL inside go out
      // whole.
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, options.body.c_str());
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.body.size()));
    }
    curl_slist* list = nullptr;
    for (const std::string& h : options.headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, list);
    fetched.code = curl_easy_perform(easy_);
    // The list may be freed only after the transfer, because libcurl does not copy it.
    curl_slist_free_all(list);
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &fetched.status);
    curl_easy_getinfo(easy_, CURLINFO_LOCAL_PORT, &fetched.localPort);
    return fetched;
  }

 private:
  struct Context {
    Fetched* fetched;
    const FetchOptions* options;
  };
  // Must return the full byte count: libcurl takes a smaller number as an error and ends the
  // transfer.
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* context = static_cast<Context*>(user);
    context->fetched->body.append(data, size * count);
    context->fetched->pieces.emplace_back(data, size * count);
    if (context->options->onPiece) context->options->onPiece(data, size * count);
    return size * count;
  }
  // libcurl calls this once for each complete header line, the status line and the closing empty
  // line included.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Context*>(user)->fetched->headers.emplace_back(data, size * count);
    return size * count;
  }

  CURL* easy_ = nullptr;
};

// Runs the command line tool with no proxy and a limit of 30 seconds. -sS hides the progress meter
// but keeps error messages, which the tests print when a check fails.
testkit::ToolResult Curl(std::vector<std::string> arguments) {
  std::vector<std::string> argv = {"curl", "-sS", "--noproxy", "*", "--max-time", "30"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return testkit::RunTool(argv);
}

// The exit status of the curl tool when it cannot verify the server's certificate.
constexpr int kCurlPeerFailedVerification = 60;

class LoopbackBackEnd : public testkit::TempDirTest {};

TEST_F(LoopbackBackEnd, TheCurlToolGetsAnswersOverHttpAndVerifiedHttps) {
  LoopbackHttpServer plain;
  ASSERT_TRUE(plain.Ok());
  plain.On("/hello", HttpReply::Text(200, "plain hello"));
  const testkit::ToolResult overHttp = Curl({plain.BaseUrl() + "/hello"});
  EXPECT_EQ(overHttp.exitCode, 0) << overHttp.errors;
  EXPECT_EQ(overHttp.output, "plain hello");

  TestCertificates certificates(dir_.Path());
  ASSERT_TRUE(certificates.Ok());
  // Both servers use the same set of certificates and differ only in their leaf, so a refusal of
  // the second comes from the name and not from the chain.
  LoopbackHttpServer secure(certificates, TestCertificates::Leaf::kLoopback);
  LoopbackHttpServer wrongName(certificates, TestCertificates::Leaf::kWrongName);
  ASSERT_TRUE(secure.Ok());
  ASSERT_TRUE(wrongName.Ok());
  secure.On("/hello", HttpReply::Text(200, "secure hello"));
  wrongName.On("/hello", HttpReply::Text(200, "never read"));
  EXPECT_EQ(secure.BaseUrl().rfind("https://127.0.0.1:", 0), 0u);

  const testkit::ToolResult trusted = Curl({"--cacert", certificates.CaFile(), secure.BaseUrl() + "/hello"});
  EXPECT_EQ(trusted.exitCode, 0) << trusted.errors;
  EXPECT_EQ(trusted.output, "secure hello");
  // The same leaf answers for the name localhost (pinned to the loopback address).
  const std::string byName = "https://localhost:" + std::to_string(secure.Port()) + "/hello";
  const testkit::ToolResult named = Curl({"--cacert", certificates.CaFile(), "--resolve",
                                          "localhost:" + std::to_string(secure.Port()) + ":127.0.0.1", byName});
  EXPECT_EQ(named.exitCode, 0) << named.errors;

  // Each row breaks one condition: no CA given, a CA that did not sign the leaf, and the right CA
  // with a leaf for another name.
  const struct {
    const char* label;
    std::vector<std::string> arguments;
  } refused[] = {
      {"system store only", {secure.BaseUrl() + "/hello"}},
      {"unrelated CA", {"--cacert", certificates.OtherCaFile(), secure.BaseUrl() + "/hello"}},
      {"wrong-name leaf", {"--cacert", certificates.CaFile(), wrongName.BaseUrl() + "/hello"}},
  };
  for (const auto& r : refused) {
    const testkit::ToolResult result = Curl(r.arguments);
    EXPECT_EQ(result.exitCode, kCurlPeerFailedVerification) << r.label << ": " << result.errors;
    EXPECT_EQ(result.output, "") << r.label;
  }
  // Only the trusted requests reached a handler.
  EXPECT_EQ(secure.Requests().size(), 2u);
  // Verification fails during the handshake, before the client sends a request, so nothing is
  // recorded here.
  EXPECT_TRUE(wrongName.Requests().empty());
}

TEST_F(LoopbackBackEnd, OpensslVerifiesTheChain) {
  TestCertificates certificates(dir_.Path());
  ASSERT_TRUE(certificates.Ok());
  // Builds the openssl command line. The leaf file has to come last, after the extra options.
  const auto verify = [&](std::vector<std::string> extra, const std::string& ca, TestCertificates::Leaf leaf) {
    std::vector<std::string> argv = {"openssl", "verify", "-CAfile", ca};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(certificates.LeafFile(leaf));
    return testkit::RunTool(argv);
  };
  const testkit::ToolResult good =
      verify({"-verify_ip", "127.0.0.1"}, certificates.CaFile(), TestCertificates::Leaf::kLoopback);
  EXPECT_EQ(good.exitCode, 0) << good.errors;
  EXPECT_NE(good.output.find(": OK"), std::string::npos) << good.output;
  EXPECT_EQ(
      verify({"-verify_hostname", "localhost"}, certificates.CaFile(), TestCertificates::Leaf::kLoopback).exitCode, 0);
  // No name is checked here, so the unrelated CA alone makes it fail. The next check turns this
  // round: the right CA, but a host name the leaf does not carry.
  EXPECT_NE(verify({}, certificates.OtherCaFile(), TestCertificates::Leaf::kLoopback).exitCode, 0);
  EXPECT_NE(
      verify({"-verify_hostname", "localhost"}, certificates.CaFile(), TestCertificates::Leaf::kWrongName).exitCode, 0);
}

TEST_F(LoopbackBackEnd, RepliesArriveAsSet) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  const std::string text = "The quick brown fox jumps over the lazy dog. 0123456789";
  HttpReply plain = HttpReply::Text(201, text, "application/x-test");
  plain.headers.emplace_back("X-Test", "yes");
  // A fixed date lets the header be compared exactly.
  plain.date = "Sun, 06 Nov 1994 08:49:37 GMT";
  server.On("/plain", plain);
  HttpReply gzip = HttpReply::Text(200, text);
  gzip.gzip = true;
  server.On("/gzip", gzip);
  HttpReply chunked = HttpReply::Text(200, text, "application/octet-stream");
  chunked.chunked = true;
  // Offsets into the 55-byte text, which give runs of 5, 15 and 35 bytes.
  chunked.splitAt = {5, 20};
  chunked.pause = 5ms;
  server.On("/chunked", chunked);
  server.On("/moved", HttpReply::Redirect("/plain"));
  server.On("/empty", HttpReply::Text(204, ""));

  Client client;
  const Fetched got = client.Fetch(server.BaseUrl() + "/plain");
  EXPECT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 201);
  EXPECT_EQ(got.body, text);
  EXPECT_EQ(got.Header("X-Test"), "yes");
  EXPECT_EQ(got.Header("Content-Type"), "application/x-test");
  EXPECT_EQ(got.Header("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(got.Header("Content-Length"), std::to_string(text.size()));

  // Fetched without decoding, so the body is the compressed bytes as sent. The second fetch of the
  // same path decodes them.
  const Fetched raw = client.Fetch(server.BaseUrl() + "/gzip");
  EXPECT_EQ(raw.Header("Content-Encoding"), "gzip");
  ASSERT_GE(raw.body.size(), 2u);
  EXPECT_EQ(raw.body.substr(0, 2), "\x1f\x8b");  // the gzip magic: sent compressed
  EXPECT_EQ(client.Fetch(server.BaseUrl() + "/gzip", Decoding()).body, text);

  const Fetched pieces = client.Fetch(server.BaseUrl() + "/chunked");
  EXPECT_EQ(pieces.Header("Transfer-Encoding"), "chunked");
  // A chunked reply carries no length; Header returns an empty string for a header that is absent.
  EXPECT_EQ(pieces.Header("Content-Length"), "");
  // Only the joined body is compared, since the client may see the chunks cut differently.
  EXPECT_EQ(pieces.body, text);

  const Fetched moved = client.Fetch(server.BaseUrl() + "/moved");
  EXPECT_EQ(moved.status, 302);
  EXPECT_EQ(moved.Header("Location"), "/plain");
  const Fetched followed = client.Fetch(server.BaseUrl() + "/moved", Following());
  // 201 is the status of /plain: after a redirect libcurl reports the last response, not the 302.
  EXPECT_EQ(followed.status, 201);
  EXPECT_EQ(followed.body, text);

  const Fetched empty = client.Fetch(server.BaseUrl() + "/empty");
  EXPECT_EQ(empty.status, 204);
  EXPECT_EQ(empty.body, "");
  EXPECT_EQ(client.Fetch(server.BaseUrl() + "/nowhere").status, 404);
}

TEST_F(LoopbackBackEnd, RecordsRequestsAndKeepAliveReuse) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  server.On("/echo", [](const HttpRecord& record) { return HttpReply::Text(200, record.method + " " + record.body); });

  Client first, second;
  FetchOptions post;
  post.method = "POST";
  // Eight bytes with a NUL in the middle, so a body handled as a C string would stop after "pay".
  post.body = std::string("pay\0load", 8);
  post.headers = {"X-Token: t1", "Content-Type: application/octet-stream"};
  EXPECT_EQ(first.Fetch(server.BaseUrl() + "/echo?a=1&b=%20x", post).body, "POST " + post.body);
  // Sent without options by the same client. The record below must show a GET without the X-Token
  // header, so nothing of the POST may linger in the handle.
  const Fetched again = first.Fetch(server.BaseUrl() + "/echo");
  const Fetched other = second.Fetch(server.BaseUrl() + "/echo", Method("DELETE"));
  EXPECT_EQ(other.body, "DELETE ");

  // The fetches ran one after another, so the records stand in that order and can be checked by
  // index.
  const std::vector<HttpRecord> records = server.Requests();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].method, "POST");
  EXPECT_EQ(records[0].path, "/echo");
  EXPECT_EQ(records[0].query, "a=1&b=%20x");  // as sent
  EXPECT_EQ(records[0].Header("x-token"), "t1");
  EXPECT_EQ(records[0].body, post.body);
  EXPECT_EQ(records[1].method, "GET");
  EXPECT_EQ(records[1].query, "");
  EXPECT_FALSE(records[1].HasHeader("X-Token"));
  // The first client's two requests shared a connection; the second client had its own.
  EXPECT_EQ(records[0].peerPort, records[1].peerPort);
  // The port seen by the server is the one libcurl reports for its own end, which ties the record
  // to this client.
  EXPECT_EQ(records[1].peerPort, again.localPort);
  EXPECT_NE(records[2].peerPort, records[0].peerPort);
  EXPECT_EQ(records[2].peerPort, other.localPort);
}

TEST_F(LoopbackBackEnd, HoldsKeepRepliesBackUntilReleased) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  HttpReply held = HttpReply::Text(200, "after release");
  held.hold = "gate";
  server.On("/held", held);
  HttpReply mid = HttpReply::Text(200, "first half|second half");
  mid.holdBody = "middle";
  // "first half|" is 11 bytes long, so the hold falls just behind the bar.
  mid.holdBodyAt = 11;
  server.On("/mid", mid);

  // Three requests wait before their headers at once.
  std::atomic<int> headerLines{0};
  std::vector<std::thread> clients;
  // Sized before the threads start. Each one writes only its own element, so no lock is needed and
  // nothing moves in memory.
  std::vector<Fetched> results(3);
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    clients.emplace_back([&, i] {
      Client client;
      results[static_cast<std::size_t>(i)] = client.Fetch(server.BaseUrl() + "/held");
      // Added only after Fetch has returned, so a count of zero means that no client has its whole
      // reply yet.
      headerLines += static_cast<int>(results[static_cast<std::size_t>(i)].headers.size());
    });
  }
  // Waits until all three requests have come in. Without this the zero below could just mean that
  // the clients had not started.
  ASSERT_TRUE(server.WaitForRequests(3, 30s));
  EXPECT_EQ(headerLines.load(), 0);  // nothing answered yet
  // One release of the name lets all three waiting replies go.
  server.Release("gate");
  for (auto& t : clients) t.join();
  for (const Fetched& f : results) EXPECT_EQ(f.body, "after release");
  EXPECT_EQ(server.MaxInFlight(), 3);

  // The body stops at its hold: the first half arrives alone, the rest once released.
  std::mutex mutex;
  std::condition_variable arrived;
  std::string seen;
  FetchOptions watch;
  // Called on the reader thread while the test thread waits, so both touch the text only under the
  // mutex.
  watch.onPiece = [&](const char* data, std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.append(data, n);
    arrived.notify_all();
  };
  Fetched halves;
  std::thread reader([&] {
    Client client;
    halves = client.Fetch(server.BaseUrl() + "/mid", watch);
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate also covers a piece that came in before the wait began, whose notification
    // would otherwise be missed.
    ASSERT_TRUE(arrived.wait_for(lock, 30s, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen, "first half|");
  }
  // Has to come before the join, as the reader cannot finish while the second half is held. The
  // lock is already gone by then, and the callback needs it for that half.
  server.Release("middle");
  reader.join();
  EXPECT_EQ(halves.body, "first half|second half");
  EXPECT_EQ(halves.pieces.front(), "first half|");
}

TEST_F(LoopbackBackEnd, HttpsRepliesThroughLibcurl) {
  TestCertificates certificates(dir_.Path());
  ASSERT_TRUE(certificates.Ok());
  LoopbackHttpServer server(certificates, TestCertificates::Leaf::kLoopback);
  ASSERT_TRUE(server.Ok());
  // Combines TLS, gzip and chunks in one reply; the client has to undo all three to get the text
  // back.
  HttpReply reply = HttpReply::Text(200, "secure chunks");
  reply.chunked = true;
  reply.splitAt = {3, 7};
  reply.gzip = true;
  server.On("/s", reply);
  Client client;
  const Fetched got = client.Fetch(server.BaseUrl() + "/s", Decoding(certificates.CaFile()));
  EXPECT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.body, "secure chunks");
  // The reset dropped the CA file. libcurl reuses a connection only when its TLS settings match,
  // so this fetch verifies again and fails even though the same client succeeded just before.
  EXPECT_EQ(client.Fetch(server.BaseUrl() + "/s").code, CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(LoopbackBackEnd, StopsWithinItsBoundWhileClientsStayConnected) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  server.On("/ok", HttpReply::Text(200, "ok"));
  HttpReply never = HttpReply::Text(200, "never");
  // This test never releases the name, so the reply is still pending when the server is told to
  // stop.
  never.hold = "never released";
  server.On("/never", never);

  // An idle keep-alive connection after a full exchange.
  const int idle = testkit::ConnectLoopback(server.Port());
  ASSERT_GE(idle, 0);
  // Written on a raw socket to keep the connection under the test's control. HTTP/1.1 leaves it
  // open after the answer unless one side asks to close.
  ASSERT_TRUE(testkit::WriteRaw(idle, "GET /ok HTTP/1.1\r\nHost: x\r\n\r\n"));
  const std::string answer = testkit::ReadRaw(idle, 16, 30000);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  // A connection in the middle of its request line.
  const int partial = testkit::ConnectLoopback(server.Port());
  ASSERT_GE(partial, 0);
  ASSERT_TRUE(testkit::WriteRaw(partial, "GET /ok HTT"));
  // A request whose reply is held for ever.
  const int waiting = testkit::ConnectLoopback(server.Port());
  ASSERT_TRUE(testkit::WriteRaw(waiting, "GET /never HTTP/1.1\r\nHost: x\r\n\r\n"));
  // The two requests are /ok and /never; the unfinished request line does not count. Waiting here
  // makes sure that /never has reached the server before the stop.
  ASSERT_TRUE(server.WaitForRequests(2, 30s));

  // The sockets are closed only afterwards. Closing them first would end the connections from the
  // client side, and the stop would have nothing left to deal with.
  EXPECT_TRUE(server.Stop(5s));
  testkit::CloseFd(idle);
  testkit::CloseFd(partial);
  testkit::CloseFd(waiting);
}

}  // namespace
