/*
 * Feeds hand-written streams to the server-sent event parser one character at a time and compares
 * the queued events, in their text form, with the expected ones. Two helpers carry the table test:
 * one pushes the bytes, the other turns the parser's queue into strings. Further tests call the
 * field splitter, the line collector and the retry number reader directly, so that a wrong stream
 * result can be traced to one of them. The tests share no parser, so none depends on another
 * having run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CapturedLog.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/ServerSideEventStreamParser.h"

namespace {

using vtwebtools::ServerSideEvent;
using vtwebtools::ServerSideEventField;
using vtwebtools::ServerSideEventStreamParser;

// Each event in its text form, in queue order.
std::vector<std::string> Texts(const ServerSideEventStreamParser& parser) {
  std::vector<std::string> texts;
  for (const ServerSideEvent& event : parser.Events()) {
    std::string text;
    event.ToString(text);
    texts.push_back(text);
  }
  return texts;
}

// The piece must not be 0, or the loop would never advance. The last cut may be shorter: 5 bytes
// in pieces of 2 are cut as 2, 2 and 1.
std::vector<std::string> Feed(const std::string& bytes, std::size_t piece) {
  ServerSideEventStreamParser parser;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    // Success is expected for malformed input too: an unknown field or an unreadable retry value
    // is skipped, not reported.
    for (const char c : bytes.substr(at, piece)) EXPECT_EQ(parser.Push(c), vtwebtools::kSuccess);
  }
  return Texts(parser);
}

TEST(ServerSideEvents, StreamsGiveTheirEventsInOrder) {
  using Texts = std::vector<std::string>;
  // Data lines of one event are joined by a line feed, so a and b give "data:a\nb\n". The text
  // form puts data before id and retry even where the stream names those first, and an absent
  // field leaves no line.
  const struct {
    std::string stream;
    Texts events;
  } cases[] = {
      {"data: a\ndata: b\n\n", {"data:a\nb\n"}},
      {"data: a\r\ndata: b\r\n\r\n", {"data:a\nb\n"}},
      {"data: a\rdata: b\r\r", {"data:a\nb\n"}},
      {"data:\n\n", {"data:\n"}},  // empty data is still data
      {"event: e\n\n", {}},        // no data, nothing queued
      {": comment\ndata: x\n\n", {"data:x\n"}},
      {"data:    z\n\n", {"data:z\n"}},        // every blank after ':' goes
      {"data\n\n", {"data:\n"}},               // a name alone has an empty value
      {"id\ndata: d\n\n", {"data:d\nid:\n"}},  // present but empty id
      {"retry: 3000\ndata: r\n\n", {"data:r\nretry:3000\n"}},
      {"retry: 12ab\ndata: r\n\n", {"data:r\nretry:12\n"}},
      {"retry: abc\ndata: r\n\n", {"data:r\n"}},
      {"retry: -1\ndata: r\n\n", {"data:r\nretry:4294967295\n"}},
      {"retry: 4294967296\ndata: r\n\n", {"data:r\n"}},
      {"colour: red\ndata: u\n\n", {"data:u\n"}},   // unknown fields are ignored
      {"Data: no\ndata: yes\n\n", {"data:yes\n"}},  // names are case-sensitive
      {"event: a\ndata: 1\nid: 7\n\ndata: 2\n\n",
       {"event:a\ndata:1\nid:7\n", "data:2\n"}},  // the id does not carry over
      {"\xEF\xBB\xBF"
       "data: bom\n\n",
       {}},  // a byte-order mark stays part of the name
      {"data: x: y\n\n", {"data:x: y\n"}},
      {"data: unfinished\n", {}},  // no empty line, no event
      {"\n\n\r\n\r\n", {}},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {c.stream.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      // A piece of 0, the size of an empty stream, would keep Feed looping for ever.
      if (piece == 0) continue;
      EXPECT_EQ(Feed(c.stream, piece), c.events) << c.stream << " in pieces of " << piece;
    }
  }
}

// The stream's own bytes reach the trace lines (comments, unknown fields, events dropped for want
// of data): a token in them is masked there like everywhere else in the layer's log.
TEST(ServerSideEvents, TraceLinesMaskSecretsFromTheStream) {
  vtwebtools_test::CapturedLog log;
  // The first empty line drops an event that has a retry line but no data, the second one that has
  // only an id and a type.
  Feed(": access_token=c0mment\naccess_token: f1eld\nretry: password=r3try\n\nid: 7\nevent: credential:3vent\n\n", 1);
  const std::vector<std::string> entries = log.Entries();
  // Without this bound the loop below would pass on an empty log.
  ASSERT_GE(entries.size(), 4u);
  for (const std::string& entry : entries) {
    for (const char* secret : {"c0mment", "f1eld", "r3try", "3vent"})
      EXPECT_EQ(entry.find(secret), std::string::npos) << entry;
  }
}

// The line is split at its first colon, so "a:b:c" gives "a" and "b:c". Blanks are skipped in
// front of the value only; the name keeps its own.
TEST(ServerSideEvents, FieldsOfLines) {
  vtwebtools::ServerSideEventParser parser;
  const struct {
    std::string line, name, value;
  } cases[] = {{"data: v", "data", "v"}, {"data:v", "data", "v"}, {"data", "data", ""},
               {"a:b:c", "a", "b:c"},    {"x:   ", "x", ""},      {" x: y", " x", "y"}};
  for (const auto& c : cases) {
    // Filled beforehand so that a stale value shows: the line "data" has to set the value to
    // empty, not leave "old".
    ServerSideEventField field{"old", "old"};
    EXPECT_EQ(parser.ParseField(c.line, field), vtwebtools::kSuccess);
    EXPECT_EQ(field.name, c.name) << c.line;
    EXPECT_EQ(field.value, c.value) << c.line;
  }
  ServerSideEventField field{"kept", "kept"};
  // A comment line succeeds but must leave the field untouched, unlike a line without a value.
  EXPECT_EQ(parser.ParseField(": comment", field), vtwebtools::kSuccess);
  EXPECT_EQ(field.name, "kept");
  EXPECT_EQ(parser.ParseField("", field), vtwebtools::kErrorInvalidArgument);
  EXPECT_EQ(parser.ParseLine(""), vtwebtools::kErrorInvalidArgument);
  std::string text;
  ServerSideEventField{"n", "v"}.ToString(text);
  EXPECT_EQ(text, "n:v");

  ServerSideEvent event;
  EXPECT_EQ(parser.Parse(event), vtwebtools::kErrorMissingPart);  // nothing collected
  // A type without data makes no event, and the failing Parse also discards the type, so it cannot
  // stick to the event collected next.
  EXPECT_EQ(parser.ParseLine("event: only"), vtwebtools::kSuccess);
  EXPECT_EQ(parser.Parse(event), vtwebtools::kErrorMissingPart);
  EXPECT_FALSE(event.hasType);  // cleared again
  EXPECT_EQ(parser.ParseLine("data: d"), vtwebtools::kSuccess);
  EXPECT_EQ(parser.Parse(event), vtwebtools::kSuccess);
  EXPECT_EQ(event.data, "d");
}

// Leading blanks and one sign are accepted, and reading stops at the first other character. A
// minus wraps modulo 2^32: -1 gives 4294967295 and -4294967295 gives 1. A magnitude above
// 4294967295 fails instead of wrapping.
TEST(ServerSideEvents, RetryValuesReadLikeStreamInput) {
  const struct {
    std::string text;
    bool ok;
    std::uint32_t value;
  } cases[] = {{"3000", true, 3000},
               {"12ab", true, 12},
               {"abc", false, 0},
               {"-1", true, 4294967295u},
               {"+7", true, 7},
               {" \t9", true, 9},
               {"", false, 0},
               {"-", false, 0},
               {"4294967295", true, 4294967295u},
               {"4294967296", false, 0},
               {"-4294967295", true, 1},
               {"99999999999999999999999", false, 0}};
  for (const auto& c : cases) {
    std::uint32_t value = 0;
    EXPECT_EQ(vtwebtools::ParseRetryValue(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(ServerSideEvents, ResetForgetsEverything) {
  ServerSideEventStreamParser parser;
  // Leaves one finished event in the queue and an unfinished line in the parser; Reset has to drop
  // both.
  for (const char c : std::string("data: 1\n\ndata: half")) parser.Push(c);
  ASSERT_EQ(parser.Events().size(), 1u);
  parser.Reset();
  EXPECT_TRUE(parser.Events().empty());
  // Had "data: half" survived, the first line feed would complete it and the event would read
  // "data:half\n2\n". After Reset it is just an empty line that queues nothing.
  for (const char c : std::string("\ndata: 2\n\n")) parser.Push(c);
  EXPECT_EQ(Texts(parser), std::vector<std::string>{"data:2\n"});
}

}  // namespace
