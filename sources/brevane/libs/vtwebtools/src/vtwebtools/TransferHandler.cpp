#include "vtwebtools/TransferHandler.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "vtwebtools/Format.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/UrlResponse.h"
#include "vtwebtools/VtWebTools.h"

namespace vtwebtools {
namespace {

constexpr char kUnit[] = "vtwebtools_urlconnection_curl";
constexpr std::uint64_t kChunkGrowthStep = 16;

bool Printable(unsigned char c) { return c >= 33 && c <= 126; }

bool IsTokenEnd(unsigned char c) { return c == ' ' || c == ':' || c == ';' || c == '\\' || c < 32 || c > 126; }

// The status-line prefix, kept like the log texts.
const std::string& StatusPrefix() {
  static const std::string text = VTWT_TEXT("HTTP");
  return text;
}

const std::string& ContentTypeName() {
  static const std::string text = VTWT_TEXT("Content-Type");
  return text;
}

const std::string& TransferCodingName() {
  static const std::string text = VTWT_TEXT("Transfer-Encoding");
  return text;
}

bool IsEventStreamBody(const std::string& contentType, const std::string& transferCoding) {
  static const std::string eventStream = VTWT_TEXT("text/event-stream");
  static const std::string chunked = VTWT_TEXT("chunked");
  return contentType == eventStream || transferCoding == chunked;
}

// The status of a status line ("HTTP/1.1 307 ..."); 0 when it names none.
long StatusOf(const std::string& line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return 0;
  long status = 0;
  for (std::size_t i = blank + 1; i < line.size() && i < blank + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

// The address the location leads to from the base (a relative location is read against it);
// false when either cannot be read.
bool Resolve(const std::string& base, const std::string& location, std::string& target) {
  CURLU* url = curl_url();
  if (!url) return false;
  bool ok = curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
            curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK;
  char* text = nullptr;
  ok = ok && curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text;
  if (ok) target = text;
  curl_free(text);
  curl_url_cleanup(url);
  return ok;
}

// "host:port" of an address in lower case, the scheme's port when it names none; empty when the
// address cannot be read.
std::string OriginOf(const std::string& address) {
  CURLU* url = curl_url();
  if (!url) return {};
  std::string origin;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && host && port) {
    origin = std::string(host) + ":" + port;
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(url);
  return origin;
}

std::uint64_t BlockLength(std::size_t size, std::size_t count) {
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return 0;
  return static_cast<std::uint64_t>(size) * count;
}

}  // namespace

// ---- TransferHandler ----

TransferHandler::TransferHandler(Clock* clock) : clock_(clock ? *clock : Clock::System()) { Touch(); }

TransferHandler::~TransferHandler() = default;

const std::string& TransferHandler::KeepHeaderLine(const char* bytes, std::uint64_t length, bool* statusLine) {
  std::uint64_t begin = 0, end = length;
  while (begin < end && !Printable(static_cast<unsigned char>(bytes[begin]))) ++begin;
  while (end > begin && !Printable(static_cast<unsigned char>(bytes[end - 1]))) --end;
  std::string line(bytes + begin, static_cast<std::size_t>(end - begin));
  const std::string& prefix = StatusPrefix();
  *statusLine = line.compare(0, prefix.size(), prefix) == 0;
  // Only the block of the last answer (after redirects or interim answers) is kept.
  if (*statusLine && !headerLines_.empty()) headerLines_.clear();
  // libcurl hands the line that ends a block over as a bare line end; trailer lines after it (of a
  // chunked body) leave the block ended.
  if (*statusLine) {
    headerBlockEnded_ = false;
  } else if (std::all_of(bytes, bytes + length, [](char c) { return c == '\r' || c == '\n'; })) {
    headerBlockEnded_ = true;
  }
  headerLines_.push_back(std::move(line));
  return headerLines_.back();
}

std::uint64_t TransferHandler::OnHeader(const char* bytes, std::uint64_t length) {
  Touch();
  if (!bytes || length == 0 || IsCancelled()) return 0;
  bool statusLine = false;
  const std::string& line = KeepHeaderLine(bytes, length, &statusLine);
  if (!RedirectAllowed(line, statusLine, !statusLine && line.empty() && headerBlockEnded_)) return 0;
  return length;
}

void TransferHandler::KeepRedirectsOn(const std::string& url) {
  keptOrigin_ = url.empty() ? std::string() : OriginOf(url);
  // An address that cannot be read keeps no redirect at all.
  if (!url.empty() && keptOrigin_.empty()) keptOrigin_ = "-";
  currentUrl_ = url;
}

bool TransferHandler::RedirectAllowed(const std::string& line, bool statusLine, bool blockEnd) {
  if (keptOrigin_.empty()) return true;
  if (statusLine) {
    blockStatus_ = StatusOf(line);
    blockLocation_.clear();
    return true;
  }
  if (!blockEnd) {
    std::string name, value;
    if (SplitHeaderLine(line, name, value) && strcasecmp(name.c_str(), "Location") == 0) blockLocation_ = value;
    return true;
  }
  if (blockStatus_ < 300 || blockStatus_ > 399 || blockLocation_.empty()) return true;
  std::string target;
  if (Resolve(currentUrl_, blockLocation_, target) && OriginOf(target) == keptOrigin_) {
    currentUrl_ = target;
    return true;
  }
  // The request may carry what only its own host may see (a token, a password): it goes nowhere
  // else, and the redirect is its answer.
  Log(kLogFailure, kUnit, __LINE__,
      FormatArgs_UInt(VTWT_TEXT("redirect {} to another host not followed"), static_cast<std::int32_t>(blockStatus_)));
  stoppedAtRedirect_ = true;
  redirectStatus_ = blockStatus_;
  return false;
}

void TransferHandler::SetSpeedLimits(std::uint64_t bytesPerSecond, std::uint64_t windowMs, std::uint64_t deadlineMs) {
  lowSpeedBytes_ = bytesPerSecond;
  lowSpeedWindowMs_ = windowMs;
  deadlineMs_ = deadlineMs;
  // Both limits count from here: a handler made for this transfer has had no reset yet.
  startMs_ = clock_.NowMs();
  windowStartMs_ = startMs_;
  windowStartBytes_ = 0;
}

std::uint64_t TransferHandler::WriteDownload(const char* bytes, std::uint64_t length) {
  return download_->Write(bytes, length) == length ? length : 0;
}

std::uint64_t TransferHandler::Fail(std::int32_t failure) {
  if (failure_ == kSuccess) failure_ = failure;
  return 0;
}

std::uint64_t TransferHandler::AppendBody(const char* bytes, std::uint64_t length) {
  if (length == 0) return 0;
  if (length > body_->SizeLimit() || body_->Size() > body_->SizeLimit() - length) {
    Log(kLogFailure, kUnit, __LINE__,
        FormatArgs_Ptr(VTWT_TEXT("body would pass its limit of {} bytes"), body_->SizeLimit()));
    return Fail(kErrorOutOfMemory);
  }
  if (!body_->Append(bytes, length)) {
    Log(kLogFailure, kUnit, __LINE__, FormatArgs_Ptr(VTWT_TEXT("body of {} bytes not kept"), length));
    return Fail(kErrorOutOfMemory);
  }
  return length;
}

std::uint64_t TransferHandler::OnData(const char* bytes, std::uint64_t length) {
  Touch();
  if (IsCancelled()) return 0;
  if (download_) return WriteDownload(bytes, length);
  if (chunkMode_) {
    if (length == 0) return 0;
    MutexLock lock(lock_);
    // Chunks wait for the caller; a caller that does not take them must not let them pile up.
    if (length > limits_.maxChunkQueueBytes || chunkBytes_ > limits_.maxChunkQueueBytes - length) {
      Log(kLogFailure, kUnit, __LINE__,
          FormatArgs_Ptr(VTWT_TEXT("chunk queue would pass its limit of {} bytes"), limits_.maxChunkQueueBytes));
      return Fail(kErrorOutOfMemory);
    }
    auto chunk = std::make_unique<DataBuffer>(kChunkGrowthStep);
    if (!chunk->Append(bytes, length)) {
      Log(kLogFailure, kUnit, __LINE__, FormatArgs_Ptr(VTWT_TEXT("chunk of {} bytes not kept"), length));
      return Fail(kErrorOutOfMemory);
    }
    chunks_.push_back(std::move(chunk));
    chunkBytes_ += length;
    return length;
  }
  if (body_) return AppendBody(bytes, length);
  return 0;
}

void TransferHandler::Reset() {
  CloseDownloadFile();
  headerLines_.clear();
  headerBlockEnded_ = false;
  cancelled_.store(false);
  failure_ = kSuccess;
  body_ = nullptr;
  stallTimeoutMs_ = kDefaultStallTimeoutMs;
  lowSpeedBytes_ = 0;
  lowSpeedWindowMs_ = 0;
  deadlineMs_ = 0;
  keptOrigin_.clear();
  currentUrl_.clear();
  blockStatus_ = 0;
  blockLocation_.clear();
  stoppedAtRedirect_ = false;
  redirectStatus_ = 0;
  limits_ = TransferLimits();
  Touch();
  startMs_ = lastActivityMs_;
  windowStartMs_ = lastActivityMs_;
  windowStartBytes_ = 0;
  MutexLock lock(lock_);
  chunks_.clear();
  chunkBytes_ = 0;
}

int TransferHandler::OnProgress(double downloadTotal, double downloaded, double uploadTotal, double uploaded) {
  if (IsCancelled()) {
    Log(kLogAborted, kUnit, __LINE__,
        FormatArgs_PtrDouble4(VTWT_TEXT("transfer {} cancelled at {} of {}, sent {} of {}"),
                              reinterpret_cast<std::uintptr_t>(this), downloaded, downloadTotal, uploaded,
                              uploadTotal));
    return 1;
  }
  const std::uint64_t now = clock_.NowMs();
  // Nothing at all arriving is a stall (aborted); bytes that come too slowly, or too late, are a
  // time-out.
  if (stallTimeoutMs_ != 0 && now > lastActivityMs_ && now - lastActivityMs_ > stallTimeoutMs_) {
    Log(kLogAborted, kUnit, __LINE__,
        FormatArgs_PtrDouble4(VTWT_TEXT("transfer {} stalled at {} of {}, sent {} of {}"),
                              reinterpret_cast<std::uintptr_t>(this), downloaded, downloadTotal, uploaded,
                              uploadTotal));
    return 1;
  }
  if (deadlineMs_ != 0 && now > startMs_ && now - startMs_ > deadlineMs_) {
    Log(kLogAborted, kUnit, __LINE__,
        FormatArgs_PtrDouble4(VTWT_TEXT("transfer {} past its deadline at {} of {}, sent {} of {}"),
                              reinterpret_cast<std::uintptr_t>(this), downloaded, downloadTotal, uploaded,
                              uploadTotal));
    Fail(kErrorTimedOut);
    return 1;
  }
  if (lowSpeedBytes_ != 0 && lowSpeedWindowMs_ != 0 && now >= windowStartMs_ &&
      now - windowStartMs_ >= lowSpeedWindowMs_) {
    // Bytes both ways: a long upload moves as much as a long answer.
    const double movedNow = (downloaded > 0 ? downloaded : 0) + (uploaded > 0 ? uploaded : 0);
    const std::uint64_t moved = static_cast<std::uint64_t>(movedNow);
    const std::uint64_t elapsed = now - windowStartMs_;
    const std::uint64_t wanted = lowSpeedBytes_ * elapsed / 1000;
    // libcurl counts each answer of a redirect chain from 0 again.
    if (moved < windowStartBytes_) windowStartBytes_ = 0;
    if (moved - windowStartBytes_ < wanted) {
      Log(kLogAborted, kUnit, __LINE__,
          FormatArgs_PtrDouble4(VTWT_TEXT("transfer {} below its low-speed limit at {} of {}, sent {} of {}"),
                                reinterpret_cast<std::uintptr_t>(this), downloaded, downloadTotal, uploaded,
                                uploadTotal));
      Fail(kErrorTimedOut);
      return 1;
    }
    windowStartMs_ = now;
    windowStartBytes_ = moved;
  }
  return 0;
}

bool TransferHandler::OpenDownloadFile(const std::string& path) {
  if (path.empty()) return false;
  Reset();
  auto file = std::make_unique<FileStream>();
  if (!file->Open(path.c_str(), FileStream::kOpenWrite)) {
    Log(kLogFailure, kUnit, __LINE__, FormatArgs_CStr(VTWT_TEXT("download file {} did not open"), path.c_str()));
    return false;
  }
  download_ = std::move(file);
  return true;
}

bool TransferHandler::CloseDownloadFile() {
  if (!download_) return true;
  // Buffered bytes reach the file only now; a full disk shows here.
  const bool closed = download_->Close();
  download_.reset();
  if (!closed) Log(kLogFailure, kUnit, __LINE__, VTWT_TEXT("download file not completely written"));
  return closed;
}

bool TransferHandler::TakeEvents(std::deque<ServerSideEvent>&) { return false; }

void TransferHandler::TakeChunks(std::vector<std::unique_ptr<DataBuffer>>& out) {
  MutexLock lock(lock_);
  for (auto& chunk : chunks_) out.push_back(std::move(chunk));
  chunks_.clear();
  chunkBytes_ = 0;
}

// ---- EventStreamTransferHandler ----

std::uint64_t EventStreamTransferHandler::OnHeader(const char* bytes, std::uint64_t length) {
  // Header bytes count as activity, as body bytes do: a stream is stalled only when nothing comes.
  Touch();
  if (!bytes || length == 0 || IsCancelled()) return 0;
  bool statusLine = false;
  const std::string& line = KeepHeaderLine(bytes, length, &statusLine);
  if (!RedirectAllowed(line, statusLine, !statusLine && line.empty() && HeaderBlockEnded())) return 0;
  if (statusLine) {
    contentType_.clear();
    transferCoding_.clear();
  }
  std::string name, value;
  if (SplitHeaderToken(line, name, value)) {
    // Header names carry no letter case of their own.
    if (strcasecmp(name.c_str(), ContentTypeName().c_str()) == 0) contentType_ = value;
    if (name == TransferCodingName()) transferCoding_ = value;
  }
  return length;
}

std::uint64_t EventStreamTransferHandler::OnData(const char* bytes, std::uint64_t length) {
  Touch();
  if (IsCancelled()) return 0;
  if (HasDownloadFile()) return WriteDownload(bytes, length);
  DataBuffer* body = BodyTarget();
  if (!body) {
    Log(kLogFailure, kUnit, __LINE__, VTWT_TEXT("event stream without a body target"));
    return 0;
  }
  if (IsEventStreamBody(contentType_, transferCoding_)) {
    MutexLock lock(QueueLock());
    for (std::uint64_t i = 0; i < length; ++i) {
      const int pushed = parser_.Push(bytes[i]);
      if (pushed != kSuccess) {
        Log(kLogFailure, kUnit, __LINE__, FormatArgs_UInt(VTWT_TEXT("event stream refused a byte: {}"), pushed));
        return Fail(pushed);
      }
    }
    return length;
  }
  return AppendBody(bytes, length);
}

void EventStreamTransferHandler::Reset() {
  TransferHandler::Reset();
  contentType_.clear();
  transferCoding_.clear();
  MutexLock lock(QueueLock());
  parser_.Reset();
  parser_.SetLimits(Limits().maxEventLineBytes, Limits().maxQueuedEvents);
}

void EventStreamTransferHandler::SetLimits(const TransferLimits& limits) {
  TransferHandler::SetLimits(limits);
  MutexLock lock(QueueLock());
  parser_.SetLimits(limits.maxEventLineBytes, limits.maxQueuedEvents);
}

bool EventStreamTransferHandler::TakeEvents(std::deque<ServerSideEvent>& out) {
  MutexLock lock(QueueLock());
  std::deque<ServerSideEvent>& events = parser_.Events();
  for (ServerSideEvent& event : events) out.push_back(std::move(event));
  events.clear();
  return true;
}

bool SplitHeaderToken(std::string_view line, std::string& name, std::string& value) {
  name.clear();
  value.clear();
  std::size_t end = 0;
  while (end < line.size() && !IsTokenEnd(static_cast<unsigned char>(line[end]))) ++end;
  if (end == line.size()) return false;
  name.assign(line.substr(0, end));
  const std::size_t colon = line.find(':', end);
  if (colon == std::string_view::npos) return true;
  std::size_t start = colon + 1;
  while (start < line.size() && IsTokenEnd(static_cast<unsigned char>(line[start]))) ++start;
  std::size_t stop = start;
  while (stop < line.size() && !IsTokenEnd(static_cast<unsigned char>(line[stop]))) ++stop;
  value.assign(line.substr(start, stop - start));
  return true;
}

// ---- UrlTransfer ----

// The transfer holds a use of libcurl's global state, so that its easy handle is cleaned up before
// the global state even when the connection outlives the layer (a handle kept across the teardown).
UrlTransfer::UrlTransfer(Clock* clock) : clock_(clock), easy_((CurlGlobalInit(), curl_easy_init())) {}

UrlTransfer::~UrlTransfer() {
  handler_.reset();
  if (easy_) curl_easy_cleanup(easy_);
  CurlGlobalCleanup();
}

std::unique_ptr<TransferHandler> UrlTransfer::CreateHandler() { return std::make_unique<TransferHandler>(clock_); }

TransferHandler* UrlTransfer::EnsureHandler() {
  if (!handler_) handler_ = CreateHandler();
  return handler_.get();
}

std::unique_ptr<TransferHandler> EventStreamTransfer::CreateHandler() {
  return std::make_unique<EventStreamTransferHandler>(clock_);
}

ServerSideEventStreamParser* EventStreamTransfer::GetEventParser() {
  // Only the event-stream kind makes handlers, so the handler is an EventStreamTransferHandler.
  return handler_ ? &static_cast<EventStreamTransferHandler*>(handler_.get())->Parser() : nullptr;
}

// ---- libcurl's functions ----

std::size_t HeaderCallback(char* bytes, std::size_t size, std::size_t count, void* handler) {
  if (!handler) return 0;
  return static_cast<std::size_t>(static_cast<TransferHandler*>(handler)->OnHeader(bytes, BlockLength(size, count)));
}

std::size_t WriteCallback(char* bytes, std::size_t size, std::size_t count, void* handler) {
  if (!handler) return 0;
  return static_cast<std::size_t>(static_cast<TransferHandler*>(handler)->OnData(bytes, BlockLength(size, count)));
}

int ProgressCallback(void* handler, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                     curl_off_t uploaded) {
  if (!handler) return 0;
  return static_cast<TransferHandler*>(handler)->OnProgress(
      static_cast<double>(downloadTotal), static_cast<double>(downloaded), static_cast<double>(uploadTotal),
      static_cast<double>(uploaded));
}

}  // namespace vtwebtools
