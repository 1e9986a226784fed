/*
 * Sends one package of tracking events at a time to the tracking service over TLS or, to loopback
 * addresses only, plain HTTP. Connect packs and backs up the package, then a chain of completion
 * handlers on one strand resolves, connects, writes the request and reads the answer, with one
 * shared deadline armed anew as the phases advance. The package text is the shared state that
 * decides the end: while it is filled, the events are still owed to the manager and a failure or
 * the destructor pushes them back, and once it is cleared they are done with.
 */
#include "tracking/AsyncHTTPClient.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <mutex>
#include <tuple>

#include "core/PlatformConfig.h"
#include "sdkutils/Compression.h"
#include "sdkutils/Sha1.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/DNSClient.h"
#include "tracking/Event.h"
#include "tracking/EventList.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/QaSwitches.h"
#include "tracking/TrackingJson.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/UploadRequest.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

constexpr int kCompressionFailed = -1;
constexpr int kRenameAttempts = 5;
constexpr int kInvalidPushedBackEvent = 162005;

// The erasure order of the tracking service (codes 992 and 993), carried out by the storing worker.
constexpr int kEraseControlType = 1;

// What one refusal code of the service sets off in HandleResponse. The flags are independent of
// each other and are applied in the order of the fields, so an erasure event is queued before
// sending or tracking is switched off.
struct Reaction {
  std::uint32_t code;
  const char* reason;
  bool eraseEvent;
  bool stopSending;
  bool disableTracking;
  // True discards the package through Drop; false stops the client and gives the events back to
  // the manager.
  bool drop;
};

// Code 991, for example, ends sending but keeps the events, while 993 queues the erasure, ends
// sending and tracking and discards the package. Rows with four false flags only report the error
// and push the events back. A code without a row gets a growing delay instead.
constexpr Reaction kReactions[] = {
    {989, msg::kNetworkTRSInvalidProtocol, false, false, false, true},
    {990, msg::kNetworkTRSVGIVersionRejectedByAdmin, false, false, false, false},
    {991, msg::kNetworkTRSVGIVersionBlockedByAdmin, false, true, false, false},
    {992, msg::kNetworkTRSVGIVersionBlockedByAdminStop, true, true, false, true},
    {993, msg::kNetworkTRSVGIVersionBlockedByAdminDisable, true, true, true, true},
    {994, msg::kNetworkTRSServerIsShuttingDownRetrying, false, false, false, false},
    {995, msg::kNetworkTRSBatchStorageRefusedRetryingSending, false, false, false, false},
    {996, msg::kNetworkTRSRejectedTheEventsCheckRefused, false, false, false, true},
    {997, msg::kNetworkTRSRejectedThePackageCheckRefused, false, false, false, true},
    {998, msg::kNetworkTRSRejectedTheHeaders, false, false, false, true},
    {999, msg::kNetworkTRSTimeHasExpired, false, false, false, false},
};

bool FileExists(const std::string& path) {
  // Whatever makes stat fail, a denied permission included, reads as "not there".
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Under FileSystemLock.
void RemoveIfThere(const std::string& path) {
  // An empty path means that no backup was written for the package.
  if (path.empty() || !FileExists(path)) return;
  if (::unlink(path.c_str()) != 0) VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
}

bool IsIpAddress(const std::string& host) {
  // The overload with an error code reports a host name as an error instead of throwing.
  boost::system::error_code error;
  boost::asio::ip::make_address(host, error);
  return !error;
}

// "host", "host:port", "[v6]" or "[v6]:port"; the port is empty when none is named.
std::string Line(std::string_view bytes, std::size_t& at, bool& complete) {
  // Cuts the next line out of bytes and moves at past its line feed; the carriage return stays on
  // the line. In "HTTP/1.1 200 OK\r\nA" the first call returns the status line with its "\r" and
  // sets at to 17, the second returns "A" with complete false, which tells the caller that the
  // line may go on.
  const auto end = bytes.find('\n', at);
  complete = end != std::string_view::npos;
  const std::size_t stop = complete ? end : bytes.size();
  std::string line(bytes.substr(at, stop - at));
  at = complete ? end + 1 : bytes.size();
  return line;
}

}  // namespace

AsyncHTTPClient::AsyncHTTPClient(TrackingManagerImpl& manager)
    : manager_(manager),
      strand_(boost::asio::make_strand(manager.io.get_executor())),
      resolver_(manager.io),
      socket_(manager.io),
      tlsContext_(boost::asio::ssl::context::tls_client),
      deadline_(manager.io) {
  tlsContext_.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_compression |
                          boost::asio::ssl::context::no_sslv2 | boost::asio::ssl::context::no_sslv3 |
                          boost::asio::ssl::context::no_tlsv1 | boost::asio::ssl::context::no_tlsv1_1);
  SSL_CTX_set_min_proto_version(tlsContext_.native_handle(), TLS1_2_VERSION);
  boost::system::error_code ignored;
  // A failure to load certificates is ignored here because it cannot open the connection up: with
  // verify_peer set below, a chain without a known root fails the handshake.
  tlsContext_.set_default_verify_paths(ignored);
  const std::string& caFile = kiv::PlatformConfig::Instance().onlineCaCertificatePath;
  // Adds to the default certificates and does not replace them.
  if (!caFile.empty()) tlsContext_.load_verify_file(caFile, ignored);
  tlsContext_.set_verify_mode(boost::asio::ssl::verify_peer);
  SetTimerExpiry(deadline_, boost::asio::steady_timer::time_point::max());
  // Names for the timeout report in OnDeadline. A status missing here would appear there as an
  // empty text.
  statusNames_ = {
      {NO_STATUS, "NO_STATUS"},
      {AWAITING_WORK, "AWAITING_WORK"},
      {RESOLVING_DNS, "RESOLVING_DNS"},
      {FAILED_ON_RESOLVE, "FAILED_ON_RESOLVE"},
      {CONNECTING_TO_ENDPOINT, "CONNECTING_TO_ENDPOINT"},
      {FAILED_ON_CONNECT, "FAILED_ON_CONNECT"},
      {WRITING_TO_SOCKET, "WRITING_TO_SOCKET"},
      {FAILED_ON_WRITE_TO_SOCKET, "FAILED_ON_WRITE_TO_SOCKET"},
      {READING_STATUS_LINE, "READING_STATUS_LINE"},
      {FAILED_ON_READ_STATUS_LINE, "FAILED_ON_READ_STATUS_LINE"},
      {INVALID_HTTP_RESPONSE, "INVALID_HTTP_RESPONSE"},
      {NON_200_STATUS_CODE, "NON_200_STATUS_CODE"},
      {READING_HEADERS, "READING_HEADERS"},
      {FAILED_ON_READ_HEADERS, "FAILED_ON_READ_HEADERS"},
      {NON_200_TRS_RESPONSE, "NON_200_TRS_RESPONSE"},
      {READING_CONTENT, "READING_CONTENT"},
      {FAILED_ON_READ_CONTENT, "FAILED_ON_READ_CONTENT"},
      {OK_STATUS, "OK_STATUS"},
  };
  status = AWAITING_WORK;
}

AsyncHTTPClient::~AsyncHTTPClient() {
  // The pending handlers hold a shared pointer to the client, so none is outstanding here. A
  // package neither accepted nor dropped still has its text, and its events go back now.
  if (!stopped) Stop();
  PushBackEvents();
}

std::string AsyncHTTPClient::StatusName(std::int32_t value) const {
  const auto found = statusNames_.find(value);
  return found != statusNames_.end() ? found->second : std::string();
}

// Waiting, running and successful states are not failures. A new failure status has to be listed
// here too, or it counts as none.
bool AsyncHTTPClient::IsFailed(std::int32_t value) {
  switch (value) {
    case FAILED_ON_RESOLVE:
    case FAILED_ON_CONNECT:
    case FAILED_ON_WRITE_TO_SOCKET:
    case FAILED_ON_READ_STATUS_LINE:
    case INVALID_HTTP_RESPONSE:
    case NON_200_STATUS_CODE:
    case FAILED_ON_READ_HEADERS:
    case NON_200_TRS_RESPONSE:
    case FAILED_ON_READ_CONTENT:
      return true;
    default:
      return false;
  }
}

std::size_t AsyncHTTPClient::ArmTimer(boost::asio::steady_timer& timer, std::chrono::nanoseconds duration) {
  // Setting a new expiry cancels the waits pending on the timer, whose handlers then run with an
  // error; the return value is their number.
  return timer.expires_after(duration);
}

void AsyncHTTPClient::CancelTimer(boost::asio::steady_timer& timer) { timer.cancel(); }

void AsyncHTTPClient::SetTimerExpiry(boost::asio::steady_timer& timer, boost::asio::steady_timer::time_point expiry) {
  timer.expires_at(expiry);
}

void AsyncHTTPClient::Connect(const std::shared_ptr<EventList>& package) {
  if (!package) {
    VTOTv3::Log(msg::kNetworkEmptyDataPassedToNetworkClient, 2);
    return;
  }
  packageVersion_ = package->GetVersion();
  packageUuid_ = package->GetUUID();
  std::vector<std::uint8_t> text;
  package->Serialize(text);
  // Kept before anything can fail: PushBackEvents rebuilds the events from this text, and the
  // paths of the backup and of a refused package derive from it.
  packageText_.assign(text.begin(), text.end());

  const int zipped = UploadRequest::BuildPayload(*package, manager_.gameId, payload_);
  if (zipped != sdkutils::kZlibDone) {
    if (zipped == sdkutils::kZlibInitFailed) VTOTv3::Log(msg::kUtilsFailedToAcquireZLibBufferMemory, 3);
    if (zipped == sdkutils::kZlibStreamError) VTOTv3::Log(msg::kUtilsExceptionThrownOnZLibStreamOf, 3);
    if (zipped == sdkutils::kZlibEmptyInput) VTOTv3::Log(msg::kUtilsEmptyContentPassedToBeZipped, 3);
    VTOTv3::Log(msg::kNetworkFailedToZipTheBinaryEvent, 3);
    Stop();
    PushBackEvents();
    (void)kCompressionFailed;
    return;
  }

  const std::string uuidText = msg::kNetworkPackageUUID + packageUuid_;
  // The backup is a precaution, not a condition. Without a platform or after a failed write the
  // error is reported, the backup path is not set and the upload goes on.
  if (!manager_.platform.lock()) {
    AddError(1410, msg::kNetworkFailedToEnsureBackupOfEventsFor, uuidText);
  } else {
    const std::string path = UploadRequest::BackupPath(manager_.dataDirectory, packageText_);
    if (UploadRequest::WriteBackup(path, packageText_)) {
      backupPath_ = path;
    } else {
      AddError(1400, msg::kNetworkFailedToEnsureBackupOfEvents, uuidText);
    }
  }

  const std::shared_ptr<const TrackingService> service = manager_.GetTrackingService();
  useTls_ = service->useTls;
  // The address the connectivity probe reached, read the same way: a path after the host is no
  // part of it, and the Host header names the host alone.
  std::tie(host_, port_) = DNSClient::HostAndPort(*service);
  serviceHost_ = host_;

  ArmDeadline(resolveTimeout);
  status = RESOLVING_DNS;
  resolver_.async_resolve(
      host_, port_, Tcp::resolver::address_configured,
      boost::asio::bind_executor(strand_, [self = shared_from_this()](const boost::system::error_code& error,
                                                                      Tcp::resolver::results_type endpoints) {
        self->OnResolve(error, std::move(endpoints));
      }));
}

void AsyncHTTPClient::Close() {
  boost::asio::post(strand_, [self = shared_from_this()] { self->Stop(); });
}

void AsyncHTTPClient::ArmDeadline(std::chrono::nanoseconds duration) {
  // Arming cancels the wait of the phase before, so one deadline is in force at a time. The new
  // handler keeps the client alive until it has run.
  ArmTimer(deadline_, duration);
  deadline_.async_wait(boost::asio::bind_executor(
      strand_, [self = shared_from_this()](const boost::system::error_code& error) { self->OnDeadline(error); }));
}

void AsyncHTTPClient::OnDeadline(const boost::system::error_code& error) {
  if (error || stopped) return;
  // A wait that completed just before the deadline was armed anew.
  if (deadline_.expiry() > boost::asio::steady_timer::clock_type::now()) return;
  // Remembered because status is overwritten below, while the report has to name the phase that
  // ran out of time.
  const std::int32_t phase = status;
  Stop();
  PushBackEvents();
  // The failure of the phase that timed out, so that the package dispatch replaces the client.
  switch (phase) {
    case RESOLVING_DNS:
      status = FAILED_ON_RESOLVE;
      break;
    case CONNECTING_TO_ENDPOINT:
      // Covers the TLS handshake as well, which runs under the status and the deadline of
      // connecting.
      status = FAILED_ON_CONNECT;
      break;
    case WRITING_TO_SOCKET:
      status = FAILED_ON_WRITE_TO_SOCKET;
      break;
    default:
      status = FAILED_ON_READ_STATUS_LINE;
      break;
  }
  AddError(1900, msg::kNetworkSocketTimerExpiredWithSocketStatus + StatusName(phase), kNotAvailable);
}

void AsyncHTTPClient::Fail(Status failed, int errorId, const std::string& reason,
                           const boost::system::error_code& error) {
  // Stopping first turns the handlers still to come into no-ops. The events are back with the
  // manager before status shows the failure.
  Stop();
  PushBackEvents();
  status = failed;
  AddError(errorId, reason + msg::kNetworkErrorCodeIs + std::to_string(error.value()),
           msg::kNetworkPackageUUID + packageUuid_);
}

void AsyncHTTPClient::AddError(int errorId, const std::string& reason, const std::string& uuidText) {
  manager_.AddEvent(MakeErrorEvent(errorId, reason, uuidText), true);
}

void AsyncHTTPClient::OnResolve(const boost::system::error_code& error, Tcp::resolver::results_type endpoints) {
  if (stopped) return;
  if (error || endpoints.empty()) {
    Fail(FAILED_ON_RESOLVE, 1401, msg::kNetworkFailedHostnameResolve,
         error ? error : boost::asio::error::make_error_code(boost::asio::error::host_not_found));
    return;
  }
  std::vector<Tcp::endpoint> targets;
  for (const auto& entry : endpoints) {
    // Plain HTTP carries the token in clear: loopback only.
    if (useTls_ || entry.endpoint().address().is_loopback()) targets.push_back(entry.endpoint());
  }
  if (targets.empty()) {
    Fail(FAILED_ON_CONNECT, 1402, msg::kNetworkFailedOnConnectToEndpoint,
         boost::asio::error::make_error_code(boost::asio::error::connection_refused));
    return;
  }
  ArmDeadline(phaseTimeout);
  status = CONNECTING_TO_ENDPOINT;
  auto done = boost::asio::bind_executor(
      strand_,
      [self = shared_from_this()](const boost::system::error_code& e, const Tcp::endpoint&) { self->OnConnect(e); });
  if (useTls_) {
    // A fresh stream for each connection, since a TLS session's state cannot be used for a second
    // one.
    tlsStream_ = std::make_unique<TlsStream>(manager_.io, tlsContext_);
    SSL* ssl = tlsStream_->native_handle();
    // An address is checked against the IP entries of the certificate. A name is checked as a host
    // name and is also sent in the handshake, so that a server with several names can choose its
    // certificate; that extension is not meant for addresses.
    if (IsIpAddress(host_)) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host_.c_str());
    } else {
      SSL_set_tlsext_host_name(ssl, host_.c_str());
      SSL_set1_host(ssl, host_.c_str());
    }
    tlsStream_->set_verify_mode(boost::asio::ssl::verify_peer);
    // Captures the bare pointer because the client owns the stream that holds this callback; a
    // shared pointer here would be a cycle that keeps both alive.
    tlsStream_->set_verify_callback([this](bool preverified, boost::asio::ssl::verify_context& context) {
      return VerifyCertificate(preverified, context);
    });
    boost::asio::async_connect(tlsStream_->lowest_layer(), targets, std::move(done));
  } else {
    boost::system::error_code ignored;
    socket_.close(ignored);
    boost::asio::async_connect(socket_, targets, std::move(done));
  }
}

bool AsyncHTTPClient::VerifyCertificate(bool preverified, boost::asio::ssl::verify_context&) {
  // The library's verdict over the chain, the validity dates and the host name stands.
  return preverified;
}

void AsyncHTTPClient::OnConnect(const boost::system::error_code& error) {
  if (stopped) return;
  if (error) {
    Fail(FAILED_ON_CONNECT, 1402, msg::kNetworkFailedOnConnectToEndpoint, error);
    return;
  }
  // The request goes in one write whose last segment would otherwise wait for the peer's delayed
  // acknowledgement of the ones before.
  boost::system::error_code ignored;
  Socket().set_option(Tcp::no_delay(true), ignored);
  if (useTls_) {
    tlsStream_->async_handshake(
        boost::asio::ssl::stream_base::client,
        boost::asio::bind_executor(
            strand_, [self = shared_from_this()](const boost::system::error_code& e) { self->WriteRequest(e); }));
  } else {
    WriteRequest({});
  }
}

AsyncHTTPClient::Tcp::socket& AsyncHTTPClient::Socket() {
  // Falls back to the plain socket while no TLS stream exists, before connecting or after a
  // success, so that Stop can be called in any phase.
  return useTls_ && tlsStream_ ? tlsStream_->next_layer() : socket_;
}

// Runs after the handshake with its result, or directly with an empty error for plain HTTP. A
// failed handshake, a refused certificate among them, counts as a failure to connect.
void AsyncHTTPClient::WriteRequest(const boost::system::error_code& error) {
  if (stopped) return;
  if (error) {
    Fail(FAILED_ON_CONNECT, 1402, msg::kNetworkFailedOnHandshake, error);
    return;
  }
  EnvelopeRecord record;
  record.gameId = manager_.gameId;
  record.packageVersion = packageVersion_;
  // The digest covers the compressed payload as it is sent, not the JSON text.
  record.payloadDigest =
      sdkutils::Sha1Hex(std::string_view(reinterpret_cast<const char*>(payload_.data()), payload_.size()));
  record.host = serviceHost_;
  record.revision = SdkRevision();
  // Held in a member because the asynchronous write only refers to the bytes; they must stay in
  // place until OnWrite runs.
  requestBuffer_ = UploadRequest::Compose(record, payload_);
  ArmDeadline(phaseTimeout);
  status = WRITING_TO_SOCKET;
  auto done = boost::asio::bind_executor(
      strand_, [self = shared_from_this()](const boost::system::error_code& e, std::size_t) { self->OnWrite(e); });
  if (useTls_) {
    boost::asio::async_write(*tlsStream_, boost::asio::buffer(requestBuffer_), std::move(done));
  } else {
    boost::asio::async_write(socket_, boost::asio::buffer(requestBuffer_), std::move(done));
  }
  SendQaControlEvents(QaKind::kLink, 0);
}

void AsyncHTTPClient::OnWrite(const boost::system::error_code& error) {
  if (stopped) return;
  if (error) {
    Fail(FAILED_ON_WRITE_TO_SOCKET, 1403, msg::kNetworkFailedOnWriteToSocket, error);
    return;
  }
  ArmDeadline(phaseTimeout);
  status = READING_STATUS_LINE;
  // The client serves further packages after a success, so remains of an earlier answer must not
  // be read as the new status line.
  responseBuffer_.consume(responseBuffer_.size());
  auto done = boost::asio::bind_executor(
      strand_, [self = shared_from_this()](const boost::system::error_code& e, std::size_t) { self->OnStatusLine(e); });
  if (useTls_) {
    boost::asio::async_read_until(*tlsStream_, responseBuffer_, "\r\n", std::move(done));
  } else {
    boost::asio::async_read_until(socket_, responseBuffer_, "\r\n", std::move(done));
  }
}

// Reads the status code and an optional delay out of the bytes received. "HTTP/1.1 200 OK" gives
// the word "HTTP/1.1" and the code 200; the rest of the line is ignored. A first word without
// "HTTP/", a missing number or one beyond 32 bits returns before valid is set.
AsyncHTTPClient::Answer AsyncHTTPClient::ReadAnswer(std::string_view bytes) {
  Answer answer;
  std::size_t at = 0;
  bool complete = false;
  const std::string status = Line(bytes, at, complete);
  std::size_t i = 0;
  const auto blank = [&status](std::size_t k) {
    return k < status.size() && (status[k] == ' ' || status[k] == '\t' || status[k] == '\r');
  };
  while (blank(i)) ++i;
  const std::size_t wordStart = i;
  while (i < status.size() && !blank(i)) ++i;
  const std::string word = status.substr(wordStart, i - wordStart);
  while (blank(i)) ++i;
  std::uint64_t code = 0;
  std::size_t digits = 0;
  while (i < status.size() && std::isdigit(static_cast<unsigned char>(status[i])) != 0) {
    code = code * 10 + static_cast<std::uint64_t>(status[i] - '0');
    if (code > std::numeric_limits<std::uint32_t>::max()) return answer;
    ++i;
    ++digits;
  }
  if (digits == 0 || word.rfind("HTTP/", 0) != 0) return answer;
  answer.valid = true;
  answer.code = static_cast<std::uint32_t>(code);

  constexpr std::string_view kDelayName = "x-trs-delay: ";
  while (at < bytes.size()) {
    std::string line = Line(bytes, at, complete);
    // Ends at the blank line after the headers, or at a line without its line feed, whose value
    // might be cut short.
    if (!complete || line == "\r") break;
    // Only the name is lowered for the comparison, as header names are not case sensitive.
    std::string lower = line.substr(0, kDelayName.size());
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != kDelayName) continue;
    std::string value = line.substr(line.find(": ") + 2);
    if (!value.empty()) value.pop_back();  // the "\r"
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) continue;
    std::uint64_t seconds = 0;
    for (const char c : value) {
      seconds = seconds * 10 + static_cast<std::uint64_t>(c - '0');
      // A delay too large is clamped, unlike a status code, which is rejected: 4294967296 becomes
      // 4294967295. Leaving the loop here also keeps the 64-bit sum from overflowing on a long row
      // of digits.
      if (seconds > std::numeric_limits<std::uint32_t>::max()) {
        seconds = std::numeric_limits<std::uint32_t>::max();
        break;
      }
    }
    // Zero counts as no delay. When the header is repeated, the last value other than zero wins.
    if (seconds != 0) answer.delay = static_cast<std::uint32_t>(seconds);
  }
  return answer;
}

void AsyncHTTPClient::OnStatusLine(const boost::system::error_code& error) {
  if (stopped) return;
  if (error) {
    AddError(1406,
             msg::kNetworkFailedOnHTTPStatus + std::string(msg::kNetworkErrorCodeIs) + std::to_string(error.value()),
             msg::kNetworkPackageUUID + packageUuid_);
    Stop();
    PushBackEvents();
    status = FAILED_ON_READ_STATUS_LINE;
    return;
  }
  const auto data = responseBuffer_.data();
  // The read may have brought in more than the status line, and ReadAnswer looks for the delay
  // header in those further bytes. Headers that had not arrived by then are not waited for.
  const std::string bytes(boost::asio::buffers_begin(data), boost::asio::buffers_end(data));
  const Answer answer = ReadAnswer(bytes);
  boost::system::error_code ignored;
  Socket().shutdown(Tcp::socket::shutdown_both, ignored);
  if (!answer.valid) {
    AddError(1404, msg::kNetworkReceivedInvalidHTTPResponseFromServer, msg::kNetworkPackageUUID + packageUuid_);
    Stop();
    PushBackEvents();
    status = INVALID_HTTP_RESPONSE;
    return;
  }
  HandleResponse(answer.code);
  // Comes after HandleResponse, so a delay named by the service is set later than the one chosen
  // there for an unknown code.
  if (answer.delay != 0) manager_.SetDelay(answer.delay);
  responseBuffer_.consume(responseBuffer_.size());
}

void AsyncHTTPClient::RemoveBackup() {
  // RemoveIfThere expects this lock to be held. Code that already holds it has to call
  // RemoveIfThere itself, as locking the same mutex twice is not allowed.
  std::lock_guard<std::mutex> hold(FileSystemLock());
  RemoveIfThere(backupPath_);
  backupPath_.clear();
}

void AsyncHTTPClient::HandleResponse(std::uint32_t code) {
  // An answer has come, so the deadline is put out of reach and its pending wait is cancelled.
  SetTimerExpiry(deadline_, boost::asio::steady_timer::time_point::max());
  if (code == 200) {
    VTOTv3::Log(msg::kNetworkProperlySentWithSHA1AndReply + packageUuid_, 1);
    // The delay that grows with unknown codes starts over after a success.
    manager_.store.retryDelay.store(0);
    RemoveBackup();
    SendQaControlEvents(QaKind::kUnlink, 0);
    // Cleared after the control events, which are read from this text, and before the client is
    // destroyed, which would otherwise push accepted events back and have them sent twice.
    packageText_.clear();
    payload_.clear();
    // The connection is shut down already: the next package connects and shakes hands afresh.
    boost::system::error_code ignored;
    Socket().close(ignored);
    tlsStream_.reset();
    status = OK_STATUS;
    return;
  }
  VTOTv3::Log(msg::kNetworkReceivedNon200TRSStatusCode + std::to_string(code), 3);
  // Has to come before the branches below, which clear the package text when they drop it or push
  // it back.
  SendQaControlEvents(QaKind::kMessage, static_cast<std::int32_t>(code));
  const Reaction* reaction = nullptr;
  for (const Reaction& r : kReactions) {
    if (r.code == code) reaction = &r;
  }
  const std::string uuidText = msg::kNetworkPackageUUID + packageUuid_;
  if (reaction == nullptr) {
    AddError(1500, msg::kNetworkReceivedUnknownStatusCodeCodeWas + std::to_string(code), uuidText);
    // A status outside the service's table (a proxy's, a passing fault) holds sending back for a
    // while that grows with each one, instead of ending it for the run.
    manager_.SetDelay(manager_.store.NextRetryDelay());
    Stop();
    PushBackEvents();
  } else {
    if (reaction->eraseEvent) {
      auto erase = std::make_shared<Event>(true);
      erase->SetType(kEraseControlType);
      manager_.AddEvent(erase, false);
    }
    AddError(static_cast<int>(code), reaction->reason, uuidText);
    if (reaction->stopSending) manager_.store.sendingEnabled = false;
    if (reaction->disableTracking) manager_.store.trackingEnabled = false;
    if (reaction->drop) {
      Drop(code);
    } else {
      Stop();
      PushBackEvents();
    }
  }
  // Set last, when the package has already been dropped or its events returned.
  status = NON_200_TRS_RESPONSE;
}

// Ends a package the service refuses for good. With the log switch off the backup is deleted; with
// it on, the file is kept under a name made of the code, the time and the digest of the text,
// except after an erasure order.
void AsyncHTTPClient::Drop(std::uint32_t code) {
  boost::system::error_code ignored;
  Socket().close(ignored);
  if (!VTOTv3::IsLogSwitchOn()) {
    RemoveBackup();
    packageText_.clear();
    return;
  }
  if (!manager_.platform.lock()) {
    VTOTv3::Log(msg::kNetworkFailedToStoreRefusedPackageNo, 3);
    return;
  }
  std::string folder = manager_.dataDirectory;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string refused = folder + "Refused_" + std::to_string(code) + "_" +
                              std::to_string(static_cast<std::uint32_t>(WallClock::Current().NowSeconds())) + "_" +
                              sdkutils::Sha1Hex(packageText_) + ".bin";
  {
    // One hold of the lock covers the check for the target and the renaming, so nothing else under
    // the lock can come between them.
    std::lock_guard<std::mutex> hold(FileSystemLock());
    // These two codes order an erasure, so no copy of the package may stay on the disk.
    if (code == 992 || code == 993) {
      RemoveIfThere(backupPath_);
      RemoveIfThere(refused);
    } else if (!FileExists(refused) && !backupPath_.empty()) {
      for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
        // Tried again at once, up to five times, with a log entry for each failure. After the last
        // one the file keeps its backup name.
        if (std::rename(backupPath_.c_str(), refused.c_str()) == 0) break;
        VTOTv3::Log(msg::kFsFileFailedToRename, 1);
      }
    }
  }
  backupPath_.clear();
  // The destructor finds no text and does not push the refused events back.
  packageText_.clear();
}

void AsyncHTTPClient::SendQaControlEvents(QaKind kind, std::int32_t code) {
  // Checked first to spare the parsing of the package when nobody watches.
  if (!VTOTv3::IsLogSwitchOn() && !VTOTv3::IsTcpSwitchOn()) return;
  JsonDocument document;
  document.Parse(packageText_.c_str(), packageText_.size());
  if (document.HasParseError() || !document.IsObject()) {
    VTOTv3::Log(msg::kNetworkAsyncHTTPClientPackageNotValidJson + VTOTv3::LoggableText(packageText_), 3);
    return;
  }
  const JsonValue* events = FindMemberValue(document, kEventsKey);
  if (events == nullptr) {
    VTOTv3::Log(msg::kNetworkAsyncHTTPClientPackageWithoutEvents + VTOTv3::LoggableText(packageText_), 3);
    return;
  }
  if (!events->IsArray()) {
    VTOTv3::Log(msg::kNetworkAsyncHTTPClientPackageEventsNotArray + VTOTv3::LoggableText(packageText_), 3);
    return;
  }
  // One control event for each event in the package, tied to it by its uuid.
  for (const JsonValue& element : events->GetArray()) {
    const std::string uuid = StringMember(element, kUuidKey);
    std::shared_ptr<Event> control;
    if (kind == QaKind::kLink) {
      control = std::make_shared<LinkControlEvent>(uuid);
    } else if (kind == QaKind::kUnlink) {
      control = std::make_shared<UnlinkControlEvent>(uuid);
    } else {
      control =
          std::make_shared<MessageControlEvent>(uuid, msg::kNetworkReceivedNon200TRSStatusCode + std::to_string(code));
    }
    manager_.AddEvent(control, false);
  }
}

void AsyncHTTPClient::Stop() {
  // Set before the operations are cancelled: their handlers still run, see this flag and return
  // without touching the package.
  stopped = true;
  CancelTimer(deadline_);
  boost::system::error_code ignored;
  resolver_.cancel();
  Tcp::socket& socket = Socket();
  if (socket.is_open()) {
    socket.shutdown(Tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
}

void AsyncHTTPClient::PushBackEvents() {
  // An empty text means accepted, dropped or already returned, so calling this a second time adds
  // no duplicates.
  if (packageText_.empty()) return;
  JsonDocument document;
  document.Parse(packageText_.c_str(), packageText_.size());
  if (!document.HasParseError() && document.IsObject() && document.HasMember(kEventsKey)) {
    const JsonValue* token = FindMemberValue(document, kHbrAccessTokenKey);
    // The token stands once in the package, so each event is given it again before it goes back to
    // the manager alone. A missing, empty or non-text token becomes the "not available" text.
    std::string fat = token != nullptr && token->IsString() ? token->GetString() : kNotAvailable;
    if (fat.empty()) fat = kNotAvailable;
    JsonValue& events = document[kEventsKey];
    if (events.IsArray()) {
      for (JsonValue& element : events.GetArray()) {
        auto event = std::make_shared<Event>();
        event->SetRoot(element);
        event->SetStringParameter(kFatKey, fat);
        manager_.AddEvent(event, true);
        VTOTv3::Log(msg::kRecoverPushingBackFromCLIENTUUID + packageUuid_, 1);
        manager_.store.ReportInvalidEvent(*event, kInvalidPushedBackEvent,
                                          msg::kManagerInvalidEventDetectedFromASYNCHTTPCLIENTPUSHBACK);
      }
      // Cleared only after the loop, once the manager has been given each event.
      packageText_.clear();
    }
  }
  // Comes after the events are handed over, as the file is the other copy of them.
  RemoveBackup();
}

}  // namespace vtotv3
