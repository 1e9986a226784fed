// Arbitrary header and body bytes through both transfer handlers into the response record and the
// debug record, as a transfer delivers them. The input is an option byte (handler kind, block size),
// the header block (lines ending in LF), a zero byte, and the body.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <json/value.h>

#include "vtwebtools/DataBuffer.h"
#include "vtwebtools/DebugRecord.h"
#include "vtwebtools/Json.h"
#include "vtwebtools/Redaction.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/TransferHandler.h"
#include "vtwebtools/UrlResponse.h"
#include "fuzz_check.h"

namespace {
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::string UpToZero(const std::string& text) { return text.substr(0, std::strlen(text.c_str())); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t zero = input.find('\0');
  const std::string_view headers = input.substr(0, zero);
  const std::string_view body = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  const bool eventStream = (options & 1) != 0;
  const std::size_t block = 1 + (options >> 1);

  std::unique_ptr<vtwebtools::TransferHandler> handler;
  if (eventStream) {
    handler = std::make_unique<vtwebtools::EventStreamTransferHandler>(nullptr);
  } else {
    handler = std::make_unique<vtwebtools::TransferHandler>(nullptr);
  }
  vtwebtools::UrlResponseCore response;
  handler->Reset();
  handler->SetBodyTarget(response.body.get());
  handler->SetStallTimeout(0);

  for (std::size_t start = 0; start < headers.size();) {
    std::size_t end = headers.find('\n', start);
    end = end == std::string_view::npos ? headers.size() : end + 1;
    fuzz::Check(handler->OnHeader(headers.data() + start, end - start) == end - start);
    start = end;
  }
  for (std::size_t start = 0; start < body.size(); start += block) {
    const std::size_t length = std::min(block, body.size() - start);
    fuzz::Check(handler->OnData(body.data() + start, length) == length);
  }
  fuzz::Check(handler->OnProgress(0, 0, 0, 0) == 0);

  // The body is kept byte for byte, unless an event stream's parser took it.
  const std::string kept = response.body->Data() ? std::string(reinterpret_cast<const char*>(response.body->Data()),
                                                               static_cast<std::size_t>(response.body->Size()))
                                                 : std::string();
  std::deque<vtwebtools::ServerSideEvent> events;
  fuzz::Check(handler->TakeEvents(events) == eventStream);
  fuzz::Check(kept == body || (eventStream && kept.empty()));
  for (const auto& event : events) fuzz::Check(event.hasData);

  // The header pairs go into the record as the transfer job stores them; a later name in any letter
  // case replaces the value.
  vtwebtools::TransferDebugRecord record;
  std::map<std::string, std::string, CaseLess> expected;
  std::string name, value;
  for (const std::string& line : handler->HeaderLines()) {
    fuzz::Check(line.empty() || (line.front() >= 33 && line.front() <= 126 && line.back() >= 33 && line.back() <= 126));
    if (!vtwebtools::SplitHeaderLine(line, name, value)) continue;
    fuzz::Check(!name.empty() && !value.empty());
    fuzz::Check(response.SetHeaders(name.c_str(), value.c_str()));
    record.AddHeader(name, value);
    expected[UpToZero(name)] = UpToZero(value);
    const std::string shown = vtwebtools::RedactHeaderValue(name, value);
    fuzz::Check(vtwebtools::RedactSecrets(shown) == shown);
  }
  fuzz::Check(response.headers.size() == expected.size());
  for (const auto& [key, stored] : expected) {
    const char* found = response.FindHeader(key.c_str());
    fuzz::Check(found && stored == found);
  }
  response.status = 200;
  record.AddResponse(response);
  Json::Value parsed;
  fuzz::Check(vtwebtools::JsonReader::Parse(parsed, record.Text()) == vtwebtools::kSuccess);
  return 0;
}
