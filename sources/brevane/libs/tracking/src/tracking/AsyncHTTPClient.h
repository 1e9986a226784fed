#pragma once
// vtotv3::AsyncHTTPClient: carries one package to the tracking service in one request and turns
// every way that can fail into an error event and a status. Everything runs on the manager's I/O
// service through the client's strand: resolve, connect, the TLS handshake, the request write and
// the read of the status line, each phase under one deadline.
//
// No package is lost on the way: while it is in flight the client holds its JSON text and a crash
// backup file of it, and every failure puts its events back into the store; only an answer of the
// tracking service itself drops a package.
//
// The peer is checked: TLS 1.2 or later, the chain against the system's authorities and the
// platform configuration's CA file, the server name sent (SNI) and the certificate's host checked.
// Plain HTTP carries the access token in clear, so it goes only to a loopback address; any other
// fails like a refused connection. The status line may take at most 16 KiB.
//
// Clients are shared: the pending handlers keep theirs alive.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// After <utility>: asio's headers use std::exchange without including it.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

namespace vtotv3 {

class EventList;
class TrackingManagerImpl;

class AsyncHTTPClient : public std::enable_shared_from_this<AsyncHTTPClient> {
 public:
  enum Status : std::int32_t {
    NO_STATUS = 0,
    AWAITING_WORK = 1,
    RESOLVING_DNS = 2,
    FAILED_ON_RESOLVE = 3,
    CONNECTING_TO_ENDPOINT = 4,
    FAILED_ON_CONNECT = 5,
    WRITING_TO_SOCKET = 6,
    FAILED_ON_WRITE_TO_SOCKET = 7,
    READING_STATUS_LINE = 8,
    FAILED_ON_READ_STATUS_LINE = 9,
    INVALID_HTTP_RESPONSE = 10,
    NON_200_STATUS_CODE = 11,
    READING_HEADERS = 12,
    FAILED_ON_READ_HEADERS = 13,
    NON_200_TRS_RESPONSE = 14,
    READING_CONTENT = 15,
    FAILED_ON_READ_CONTENT = 16,
    OK_STATUS = 200,
  };

  // The most bytes the status line (with the header lines that came with it) may take.
  static constexpr std::size_t kStatusLineCap = 16 * 1024;
  // The deadline of the resolve, and of each later phase (connect with handshake, write, read).
  std::chrono::nanoseconds resolveTimeout = std::chrono::seconds(15);
  std::chrono::nanoseconds phaseTimeout = std::chrono::seconds(30);

  explicit AsyncHTTPClient(TrackingManagerImpl& manager);
  // Stops unless stopped, then puts back the events of a package still held.
  ~AsyncHTTPClient();
  AsyncHTTPClient(const AsyncHTTPClient&) = delete;
  AsyncHTTPClient& operator=(const AsyncHTTPClient&) = delete;

  // Starts the upload and returns at once; the package is used only before it returns. The outcome
  // is the status and the events the client adds. For an idle client only.
  void Connect(const std::shared_ptr<EventList>& package);
  // Posts Stop to the strand.
  void Close();
  // Ends all network activity for good.
  void Stop();
  // Returns the held package's events to the store with its token as "fat", and removes the
  // crash backup.
  void PushBackEvents();

  std::string StatusName(std::int32_t value) const;
  // A status the package dispatch replaces the client for.
  static bool IsFailed(std::int32_t value);

  std::atomic<std::int32_t> status{NO_STATUS};
  std::atomic<bool> stopped{false};

  // Timer helpers: the expiry set to now plus the duration (pending waits aborted, their count
  // returned); a pending wait aborted; the expiry set (pending waits aborted).
  static std::size_t ArmTimer(boost::asio::steady_timer& timer, std::chrono::nanoseconds duration);
  static void CancelTimer(boost::asio::steady_timer& timer);
  static void SetTimerExpiry(boost::asio::steady_timer& timer, boost::asio::steady_timer::time_point expiry);

  // The answer's status line and header lines, as the reader takes them: the protocol word, the
  // code (false when either is missing or the word does not begin with "HTTP/"), and the last
  // valid "x-trs-delay" (0 when none; clamped to 2^32 - 1).
  struct Answer {
    bool valid = false;
    std::uint32_t code = 0;
    std::uint32_t delay = 0;
  };
  static Answer ReadAnswer(std::string_view bytes);

 private:
  using Tcp = boost::asio::ip::tcp;
  using TlsStream = boost::asio::ssl::stream<Tcp::socket>;

  void ArmDeadline(std::chrono::nanoseconds duration);
  void OnDeadline(const boost::system::error_code& error);
  void OnResolve(const boost::system::error_code& error, Tcp::resolver::results_type endpoints);
  void OnConnect(const boost::system::error_code& error);
  void WriteRequest(const boost::system::error_code& error);
  void OnWrite(const boost::system::error_code& error);
  void OnStatusLine(const boost::system::error_code& error);
  void HandleResponse(std::uint32_t code);
  enum class QaKind { kLink, kUnlink, kMessage };
  void SendQaControlEvents(QaKind kind, std::int32_t code);
  void Fail(Status failed, int errorId, const std::string& reason, const boost::system::error_code& error);
  void AddError(int errorId, const std::string& reason, const std::string& uuidText);
  void Drop(std::uint32_t code);
  void RemoveBackup();
  Tcp::socket& Socket();
  bool VerifyCertificate(bool preverified, boost::asio::ssl::verify_context& context);

  TrackingManagerImpl& manager_;
  std::string packageText_;
  std::vector<std::uint8_t> payload_;
  std::string backupPath_;
  std::string packageUuid_;
  std::string packageVersion_;
  // The service of the package in flight: the host (without a port), the port text and TLS.
  std::string host_;
  std::string serviceHost_;
  std::string port_;
  bool useTls_ = true;
  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  Tcp::resolver resolver_;
  Tcp::socket socket_;
  boost::asio::ssl::context tlsContext_;
  std::unique_ptr<TlsStream> tlsStream_;
  std::vector<std::uint8_t> requestBuffer_;
  boost::asio::streambuf responseBuffer_{kStatusLineCap};
  boost::asio::steady_timer deadline_;
  std::map<std::int32_t, std::string> statusNames_;
};

}  // namespace vtotv3
