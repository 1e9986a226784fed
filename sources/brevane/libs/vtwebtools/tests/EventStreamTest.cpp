// An event stream from the loopback back end, read by plain libcurl and fed byte by byte to the
// stream parser.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/HttpServer.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/ServerSideEventStreamParser.h"

namespace {

using namespace std::chrono_literals;

std::size_t FeedParser(char* data, std::size_t size, std::size_t count, void* user) {
  auto* parser = static_cast<vtwebtools::ServerSideEventStreamParser*>(user);
  for (std::size_t i = 0; i < size * count; ++i) {
    if (parser->Push(data[i]) != vtwebtools::kSuccess) return 0;  // ends the transfer
  }
  return size * count;
}

TEST(EventStream, SplitStreamReadByLibcurlGivesItsEventsInOrder) {
  const std::string stream =
      ": hello\r\n"
      "event: greeting\r\n"
      "data: one\r\n"
      "data: two\r\n"
      "\r\n"
      "id: 7\n"
      "data: three\n"
      "retry: 1500\n"
      "\n"
      "data: four\r"
      "\r";
  // Cut in the middle of a line, between CR and LF, and between a CR and the empty line after it.
  const std::size_t midLine = stream.find("greeting") + 4;
  const std::size_t midCrlf = stream.find("two\r\n") + 4;
  const std::size_t beforeEmpty = stream.find("four\r") + 5;
  ASSERT_EQ(stream[midCrlf - 1], '\r');
  ASSERT_EQ(stream[midCrlf], '\n');

  testkit::LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  testkit::HttpReply reply = testkit::HttpReply::Text(200, stream, "text/event-stream");
  reply.chunked = true;
  reply.splitAt = {midLine, midCrlf, beforeEmpty};
  reply.pause = 20ms;
  server.On("/events", reply);

  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  vtwebtools::ServerSideEventStreamParser parser;
  const std::string url = server.BaseUrl() + "/events";
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // an event stream is never compressed
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FeedParser);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &parser);
  EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  EXPECT_EQ(status, 200);

  const auto& events = parser.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, "greeting");
  EXPECT_EQ(events[0].data, "one\ntwo");
  EXPECT_FALSE(events[0].hasId);
  EXPECT_EQ(events[1].data, "three");
  EXPECT_EQ(events[1].id, "7");
  EXPECT_TRUE(events[1].hasRetry);
  EXPECT_EQ(events[1].retry, 1500u);
  EXPECT_FALSE(events[1].hasType);
  EXPECT_EQ(events[2].data, "four");
  EXPECT_FALSE(events[2].hasId);  // ids do not carry over
}

}  // namespace
