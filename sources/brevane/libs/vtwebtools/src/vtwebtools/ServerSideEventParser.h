#pragma once
// Server-Sent Events ("text/event-stream"): the event record, its fields, and the parser that
// turns the fields of one event into a record.
//
// Where this parser departs from the HTML standard's reading of a stream: every blank after the
// ':' is removed, not only one; a leading byte-order mark is kept; the id belongs to its event only
// (no last-event-id carries over); an event without an "event" field has no type; "retry" accepts a
// sign and trailing non-digits and is only recorded; an event without any data field is dropped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtwebtools {

struct ServerSideEvent {
  std::string type;
  bool hasType = false;
  std::string data;
  bool hasData = false;
  std::string id;
  bool hasId = false;
  std::uint32_t retry = 0;
  bool hasRetry = false;

  void Clear() { *this = ServerSideEvent(); }
  // The first data line becomes the data; later ones are joined to it with LF.
  void AppendData(std::string_view text);
  // "event:", "data:", "id:" and "retry:" lines (each ending in LF) for the fields present.
  void ToString(std::string& out) const;
};

struct ServerSideEventField {
  std::string name;
  std::string value;

  void ToString(std::string& out) const;  // name, ":", value
};

class ServerSideEventParser {
 public:
  // Splits a line into a field and keeps it; a comment (a line starting with ':') is skipped.
  // -100002 for an empty line, else 0.
  int ParseLine(std::string_view line);
  // The field of a line: the name before the first ':', the value after it without its leading
  // blanks; a line without ':' is all name. A comment leaves the field untouched. -100002 for an
  // empty line, else 0.
  int ParseField(std::string_view line, ServerSideEventField& field);
  // Builds the event from the kept fields and forgets them; -100006 when there was no data field.
  int Parse(ServerSideEvent& event);

 protected:
  void ClearFields() { fields_.clear(); }
  bool HasFields() const { return !fields_.empty(); }
  std::size_t FieldCount() const { return fields_.size(); }

  static constexpr char kUnit[] = "vtwebtools_serversideeventparser";

 private:
  std::vector<ServerSideEventField> fields_;
};

// Reads a "retry" value the way formatted stream input reads an unsigned 32-bit number: leading
// white space skipped, an optional sign ('-' negates modulo 2^32), then digits up to the first
// other character. False when there are no digits or the number is above 4294967295.
bool ParseRetryValue(std::string_view text, std::uint32_t& out);

}  // namespace vtwebtools
