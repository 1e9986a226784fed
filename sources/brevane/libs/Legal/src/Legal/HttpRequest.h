#pragma once
// The compliance library's one HTTP transfer: a libcurl easy handle inside a multi handle of its
// own, stepped by its owner and never blocking. Time is what the owner reports to each step; the
// time-out counts that, not a clock of its own.
//
// The peer is always verified (the system's certificate store plus the online services' CA file
// of kiv::PlatformConfig) and the host name checked; plain http is allowed only to a loopback
// address, for the first request and for each of at most 5 redirects. An answer is judged once it
// has arrived whole: a transfer that libcurl does not end cleanly fails, a status of 400 or more is
// an HTTP error with its body complete, and an answer above kiv::PlatformConfig::
// legalMaxAnswerBytes fails.
#include <cstdint>
#include <string>
#include <vector>

typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace Legal {

class HttpRequest {
 public:
  enum State : std::int32_t {
    PERFORM = 0,     // the next step performs the transfer
    RUNNING = 1,     // under way, no error known
    FAILED = 2,      // the error text holds the reason
    HTTP_ERROR = 3,  // the server answered 400 or more
    DONE = 4,        // completed (304 included)
    CLOSED = 5,      // the handles could not be made, or were released
  };

  // Kinds: 0 the data as POST fields when not empty (else a GET); 1 a GET of url "?" data; 2 the
  // data as POST fields even when empty. Any other kind sets no URL (the transfer then fails).
  enum Kind : std::int32_t { kPostWhenData = 0, kQueryInUrl = 1, kPost = 2 };

  // timeoutMs 0: no time-out.
  HttpRequest(std::string url, std::string data, std::uint64_t timeoutMs, std::int32_t kind,
              std::vector<std::string> headerLines = {});
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // One step: the time-out check (elapsedMs since the previous step is added to the total), then
  // one perform and a look at the transfer's messages. A final state stays as it is.
  void Update(std::uint64_t elapsedMs);
  // Waits at most timeoutMs for activity on the transfer's sockets (at once when final).
  void Wait(std::int32_t timeoutMs);
  void Release();

  State GetState() const { return state_; }
  bool IsFinal() const { return state_ != PERFORM && state_ != RUNNING; }
  std::int32_t HttpStatus() const { return httpStatus_; }
  const std::string& ResponseBody() const { return responseBody_; }
  const std::string& Url() const { return url_; }
  // libcurl's message, the time-out line or the cap line; empty while nothing failed.
  std::string ErrorText() const { return std::string(errorText_.data()); }

  // The final state of a transfer libcurl ended with this code (CURLcode) and status.
  static State Judge(std::int32_t curlCode, std::int32_t status);

 private:
  static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self);
  void SetError(const std::string& text);
  void Finish(std::int32_t curlCode);

  State state_ = CLOSED;
  CURLM* multi_ = nullptr;
  int running_ = 0;
  CURL* easy_ = nullptr;
  std::int32_t httpStatus_ = 0;
  std::string responseBody_;
  std::string url_;
  std::string data_;
  std::vector<std::string> headerLines_;
  std::uint64_t elapsedMs_ = 0;
  std::uint64_t timeoutMs_ = 0;
  std::vector<char> errorText_ = std::vector<char>(1024, '\0');
  curl_slist* headers_ = nullptr;
  std::uint64_t answerCap_ = 0;
  bool capReached_ = false;
};

}  // namespace Legal
