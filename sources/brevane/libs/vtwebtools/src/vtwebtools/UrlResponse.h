#pragma once
// The result of a connection's latest transfer: the HTTP status, the header fields (looked up
// without regard to letter case) and the body bytes. The record is the connection's
// UrlResponseCore, which the transfer job fills; callers read it through UrlResponse, a copyable
// handle that names the connection, holds a reference on it and always shows its current record.
// Nothing is copied out: once the next request is attached to the connection, the previous record
// is gone, and so are the pointers the getters gave.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "vtwebtools/DataBuffer.h"
#include "vtwebtools/HandleManager.h"

namespace vtwebtools {

class UrlConnectionCore;

// The order of strcasecmp: names that differ only in letter case are one key.
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class UrlResponseCore {
 public:
  static constexpr std::uint64_t kBodyGrowthStep = 16;

  UrlResponseCore() : body(std::make_unique<DataBuffer>(kBodyGrowthStep)) {}

  // Stores the value under the name, replacing the value of a key that matches without regard to
  // case (the key keeps the letter case it was first stored with); false when either is null.
  bool SetHeaders(const char* name, const char* value);
  // The stored value, or null.
  const char* FindHeader(const char* name) const;

  std::int64_t status = 0;  // of the final answer; 0 until the transfer stored it
  std::map<std::string, std::string, CaseInsensitiveLess> headers;
  std::unique_ptr<DataBuffer> body;  // its data stays unallocated until the first body byte
};

// Splits one received header line (as the handler kept it) into name and value: the name is the
// text before the first ':' without trailing bytes outside 33..126; the value starts after that
// ':' at the first byte that is no ' ' or ':' and lies in 32..126, and runs to the end of the line.
// False for a line without ':' or with an empty name or value.
bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value);

class UrlResponse : public HandleObject {
 public:
  UrlResponse() = default;

  // The body: 0 with its bytes and count (both cleared first); -100001 when the handle does not
  // resolve, -100003 while the connection runs or has no record, -100005 when the record has no
  // body buffer, -100006 when no body byte ever arrived.
  std::int32_t GetData(const char** data, std::uint64_t* size) const;
  // The body appended to text (which is not cleared); the same codes.
  std::int32_t GetData(std::string& text) const;
  // The status; 0 when the handle does not resolve, the connection runs or has no record.
  std::int64_t GetResponseCode() const;
  // The value of a header (any letter case), or null as GetResponseCode gives 0, or for a null or
  // unknown name.
  const char* GetHeaderField(const char* name) const;
  // A status of 400 or more.
  bool IsHTTPError() const;

 private:
  friend class UrlConnection;
  explicit UrlResponse(UrlConnectionCore* connection);
  // The connection's current record, null while it runs or when it has none.
  const UrlResponseCore* Record(std::int32_t* result) const;
};

}  // namespace vtwebtools
