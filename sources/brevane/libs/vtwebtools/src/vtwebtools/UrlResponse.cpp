/*
 * Parses received header lines, stores them by name without regard to case, and gives callers read
 * access to a connection's latest record. Every getter goes through Record, which resolves the
 * handle and asks the connection afresh, so a result is only as current as that call. The pointers
 * handed out belong to the record.
 */
#include "vtwebtools/UrlResponse.h"

#include <strings.h>

#include "vtwebtools/Result.h"
#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/VtWebTools.h"

namespace vtwebtools {
namespace {

bool InRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

}  // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  // Neither "ETag" nor "etag" is less than the other, so the map treats them as one key.
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

bool UrlResponseCore::SetHeaders(const char* name, const char* value) {
  if (!name || !value) return false;
  // When a header arrives repeatedly, the last value wins.
  headers[name] = value;
  return true;
}

const char* UrlResponseCore::FindHeader(const char* name) const {
  if (!name) return nullptr;
  const auto found = headers.find(name);
  return found == headers.end() ? nullptr : found->second.c_str();
}

// In "ETag : abc" the colon is at 5; the name end moves back over the blank to 4 and the value
// starts at 7, giving "ETag" and "abc". Later colons stay in the value. On false both outputs are
// untouched.
bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  std::size_t nameEnd = colon;
  while (nameEnd > 0 && !InRange(static_cast<unsigned char>(line[nameEnd - 1]), 33, 126)) --nameEnd;
  std::size_t start = colon + 1;
  while (start < line.size() &&
         (line[start] == ' ' || line[start] == ':' || !InRange(static_cast<unsigned char>(line[start]), 32, 126))) {
    ++start;
  }
  if (nameEnd == 0 || start >= line.size()) return false;
  name.assign(line.substr(0, nameEnd));
  value.assign(line.substr(start));
  return true;
}

UrlResponse::UrlResponse(UrlConnectionCore* connection) : HandleObject(connection) {}

const UrlResponseCore* UrlResponse::Record(std::int32_t* result) const {
  auto* connection = static_cast<UrlConnectionCore*>(Resolve(VtWebToolsCore::ConnectionKind()));
  if (!connection) {
    *result = kErrorInvalidHandle;
    return nullptr;
  }
  const UrlResponseCore* record = connection->GetResponseRecord();
  *result = record ? kSuccess : kErrorWrongState;
  return record;
}

std::int32_t UrlResponse::GetData(const char** data, std::uint64_t* size) const {
  // Cleared before the handle is resolved, so a failed call leaves no old pointer behind. Either
  // output may be null.
  if (data) *data = nullptr;
  if (size) *size = 0;
  std::int32_t result = kSuccess;
  const UrlResponseCore* record = Record(&result);
  if (!record) return result;
  if (!record->body) return kErrorOutOfMemory;
  // An answer with an empty body therefore ends in this code, not in success with size 0.
  if (!record->body->Data()) return kErrorMissingPart;
  if (data) *data = reinterpret_cast<const char*>(record->body->Data());
  if (size) *size = record->body->Size();
  return kSuccess;
}

std::int32_t UrlResponse::GetData(std::string& text) const {
  const char* data = nullptr;
  std::uint64_t size = 0;
  const std::int32_t result = GetData(&data, &size);
  // Appends by size, so NUL bytes in the body survive.
  if (result == kSuccess) text.append(data, static_cast<std::size_t>(size));
  return result;
}

std::int64_t UrlResponse::GetResponseCode() const {
  std::int32_t result = kSuccess;
  const UrlResponseCore* record = Record(&result);
  return record ? record->status : 0;
}

const char* UrlResponse::GetHeaderField(const char* name) const {
  std::int32_t result = kSuccess;
  const UrlResponseCore* record = Record(&result);
  return record ? record->FindHeader(name) : nullptr;
}

// False for status 0 as well, so an unresolved handle or a transfer without an answer does not
// count as an HTTP error.
bool UrlResponse::IsHTTPError() const { return GetResponseCode() >= 400; }

}  // namespace vtwebtools
