#pragma once
// The receiving side of a connection's transfers. libcurl calls the handler for every header line,
// every block of body bytes and, through the progress function, repeatedly while the transfer
// runs. The handler collects the header lines for the transfer job, stores the body (in the
// response body, in a download file, or as separate chunks), aborts a transfer that has stalled,
// and honours cancellation. The event-stream kind routes a Server-Sent Events body into the stream
// parser instead of the response body.
//
// Each connection owns one UrlTransfer: the libcurl easy handle and the handler, which serve all
// the connection's requests and are reset, not re-created, before each one.
//
// Threads: the callbacks run on the worker that performs the transfer. Cancel may come from any
// thread. The handler's lock guards what a caller takes out while the transfer runs: the chunk
// queue and the event queue.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vtwebtools/Clock.h"
#include "vtwebtools/DataBuffer.h"
#include "vtwebtools/FileStream.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/ServerSideEventStreamParser.h"
#include "vtwebtools/TransferLimits.h"

namespace vtwebtools {

class TransferHandler {
 public:
  static constexpr std::uint64_t kDefaultStallTimeoutMs = 600000;

  // Stall times are read on the clock (the system's when null), which must outlive the handler.
  explicit TransferHandler(Clock* clock);
  virtual ~TransferHandler();
  TransferHandler(const TransferHandler&) = delete;
  TransferHandler& operator=(const TransferHandler&) = delete;

  // One header line with its line end: kept trimmed (bytes outside 33..126 dropped at both ends);
  // a status line ("HTTP...") after earlier lines starts the list over, so only the last answer's
  // block remains, and the empty line after it ends the block. The accepted length: all of it, or
  // 0 (which ends the transfer) when cancelled.
  virtual std::uint64_t OnHeader(const char* bytes, std::uint64_t length);
  // One block of body bytes into the download file, the chunk queue or the body target. The
  // accepted length; 0 ends the transfer (cancelled, no place for the bytes, a failed write or
  // allocation, a limit reached: the last two leave -100005 as the failure).
  virtual std::uint64_t OnData(const char* bytes, std::uint64_t length);
  // Closes the download file, forgets the header lines, the cancel flag, the failure and the body
  // target, sets the stall time-out and the limits back to their defaults, counts activity from now
  // and drops the queued chunks.
  virtual void Reset();
  // Non-zero aborts the transfer: when cancelled; when it has run longer than its deadline, or moved
  // fewer bytes (both ways) than the low-speed limit asks over one low-speed window (both leave
  // -100008 as the failure); or when nothing arrived for longer than the stall time-out (0: never).
  int OnProgress(double downloadTotal, double downloaded, double uploadTotal, double uploaded);
  // Resets the handler and opens path for writing (created or truncated); false, with a log line,
  // when that fails; false for an empty path.
  bool OpenDownloadFile(const std::string& path);

  // Moves the queued events out, oldest first, behind those already in out; false for a handler
  // that reads no event stream.
  virtual bool TakeEvents(std::deque<ServerSideEvent>& out);
  // Moves the queued chunks out, in arrival order, behind those already in out.
  void TakeChunks(std::vector<std::unique_ptr<DataBuffer>>& out);

  void Cancel() { cancelled_.store(true); }
  bool IsCancelled() const { return cancelled_.load(); }
  void SetChunkMode(bool on) { chunkMode_ = on; }
  // The body target; its size limit is the caller's (the connection sets maxBodyBytes).
  void SetBodyTarget(DataBuffer* body) { body_ = body; }
  virtual void SetLimits(const TransferLimits& limits) { limits_ = limits; }
  const TransferLimits& Limits() const { return limits_; }
  // Why the handler refused bytes, when the transfer's own result does not say it: -100005 when a
  // limit was reached or memory ran out; 0 otherwise.
  std::int32_t Failure() const { return failure_; }
  // Whether the last answer's header block was ended by its empty line; a block cut short by the
  // peer leaves it false although libcurl may report success.
  bool HeaderBlockEnded() const { return headerBlockEnded_; }
  void SetStallTimeout(std::uint64_t milliseconds) { stallTimeoutMs_ = milliseconds; }
  // Limits on the clock, counted from this call: a transfer fails as timed out once it has run
  // longer than deadlineMs, or when a window of windowMs passes in which fewer than bytesPerSecond
  // bytes a second moved on average. 0 switches a limit off; a reset switches both off.
  void SetSpeedLimits(std::uint64_t bytesPerSecond, std::uint64_t windowMs, std::uint64_t deadlineMs);
  // Follows redirects only to the host and port of the url (the request's): at the end of a
  // redirect's header block whose Location leads elsewhere, the transfer stops and its result is
  // that answer itself (StoppedAtRedirect). An empty url lifts the rule; a reset lifts it too.
  void KeepRedirectsOn(const std::string& url);
  // The transfer was stopped at a redirect to another host; its status is the redirect's.
  bool StoppedAtRedirect() const { return stoppedAtRedirect_; }
  long RedirectStatus() const { return redirectStatus_; }
  bool HasDownloadFile() const { return download_ != nullptr; }
  // Closes and forgets the download file: false when it could not be written completely or closed
  // (true without one).
  bool CloseDownloadFile();
  const std::vector<std::string>& HeaderLines() const { return headerLines_; }

 protected:
  // Keeps the line (trimmed) and returns it; starts the list over at a status line.
  const std::string& KeepHeaderLine(const char* bytes, std::uint64_t length, bool* statusLine);
  // The redirect rule's look at a kept header line: false when the line ends a redirect's block
  // whose Location leaves the kept origin (the transfer is to stop there).
  bool RedirectAllowed(const std::string& line, bool statusLine, bool blockEnd);
  void Touch() { lastActivityMs_ = clock_.NowMs(); }
  // Writes to the download file: the length, or 0 when not every byte was written.
  std::uint64_t WriteDownload(const char* bytes, std::uint64_t length);
  DataBuffer* BodyTarget() const { return body_; }
  // Appends the block to the body target; 0, with the failure recorded and a log line, when the
  // body's limit or the memory does not allow it.
  std::uint64_t AppendBody(const char* bytes, std::uint64_t length);
  // Records the failure (the first one counts) and returns 0, the length that ends the transfer.
  std::uint64_t Fail(std::int32_t failure);
  Mutex& QueueLock() { return lock_; }

 private:
  std::atomic<bool> cancelled_{false};
  std::int32_t failure_ = 0;
  std::vector<std::string> headerLines_;
  bool headerBlockEnded_ = false;
  bool chunkMode_ = false;
  std::unique_ptr<FileStream> download_;
  DataBuffer* body_ = nullptr;  // not owned
  std::uint64_t stallTimeoutMs_ = kDefaultStallTimeoutMs;
  std::uint64_t lastActivityMs_ = 0;
  std::uint64_t startMs_ = 0;
  std::uint64_t lowSpeedBytes_ = 0;  // a second
  std::uint64_t lowSpeedWindowMs_ = 0;
  std::uint64_t deadlineMs_ = 0;
  std::uint64_t windowStartMs_ = 0;
  std::uint64_t windowStartBytes_ = 0;
  // The redirect rule: the origin the transfer must stay on and the address the current answer
  // came from (relative locations are read against it).
  std::string keptOrigin_;
  std::string currentUrl_;
  long blockStatus_ = 0;  // of the header block being read
  std::string blockLocation_;
  bool stoppedAtRedirect_ = false;
  long redirectStatus_ = 0;
  Mutex lock_;  // the chunk queue, and the event queue of the event-stream kind
  std::deque<std::unique_ptr<DataBuffer>> chunks_;
  std::uint64_t chunkBytes_ = 0;  // in the chunk queue
  TransferLimits limits_;
  Clock& clock_;
};

// The handler of event-stream connections: a body whose content type is "text/event-stream", or
// that comes in chunked coding, goes byte by byte into the stream parser; any other body is stored
// as usual. Chunk mode is not supported.
class EventStreamTransferHandler final : public TransferHandler {
 public:
  explicit EventStreamTransferHandler(Clock* clock) : TransferHandler(clock) {}

  std::uint64_t OnHeader(const char* bytes, std::uint64_t length) override;
  std::uint64_t OnData(const char* bytes, std::uint64_t length) override;
  // Also forgets the content type and transfer coding and empties the stream parser.
  void Reset() override;
  // Also gives the stream parser its limits.
  void SetLimits(const TransferLimits& limits) override;
  bool TakeEvents(std::deque<ServerSideEvent>& out) override;

  ServerSideEventStreamParser& Parser() { return parser_; }

 private:
  std::string contentType_;     // first token of the last content-type header
  std::string transferCoding_;  // first token of the last transfer-coding header
  ServerSideEventStreamParser parser_;
};

// Splits a header line into its name token (up to the first ' ', ':', ';', '\' or byte outside
// 32..126) and its value token (after the first ':' behind the name, from the first byte that is
// none of those up to the next one). False, with both emptied, when no byte ends the name; the
// value is empty when there is no ':'.
bool SplitHeaderToken(std::string_view line, std::string& name, std::string& value);

// A connection's libcurl easy handle and handler, with the id of its queued transfer job.
class UrlTransfer {
 public:
  // Takes an easy handle from curl_easy_init (null when libcurl has none to give).
  explicit UrlTransfer(Clock* clock);
  virtual ~UrlTransfer();  // deletes the handler, then cleans the easy handle up
  UrlTransfer(const UrlTransfer&) = delete;
  UrlTransfer& operator=(const UrlTransfer&) = delete;

  // A new handler of this transfer's kind.
  virtual std::unique_ptr<TransferHandler> CreateHandler();
  // The event-stream kind's parser; null for the plain kind and while there is no handler.
  virtual ServerSideEventStreamParser* GetEventParser() { return nullptr; }

  // The handler, made by CreateHandler when there is none yet.
  TransferHandler* EnsureHandler();
  TransferHandler* Handler() const { return handler_.get(); }
  CURL* Easy() const { return easy_; }

  std::uint64_t jobId = 0;  // the queued transfer job, 0 when none

 protected:
  Clock* clock_;
  std::unique_ptr<TransferHandler> handler_;

 private:
  CURL* easy_;
};

class EventStreamTransfer final : public UrlTransfer {
 public:
  explicit EventStreamTransfer(Clock* clock) : UrlTransfer(clock) {}
  std::unique_ptr<TransferHandler> CreateHandler() override;
  ServerSideEventStreamParser* GetEventParser() override;
};

// The functions libcurl calls; user data is the handler. Without one they return 0.
std::size_t HeaderCallback(char* bytes, std::size_t size, std::size_t count, void* handler);
std::size_t WriteCallback(char* bytes, std::size_t size, std::size_t count, void* handler);
int ProgressCallback(void* handler, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                     curl_off_t uploaded);

}  // namespace vtwebtools
