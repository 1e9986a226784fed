/*
 * Serves the realtime tuning connection from inside the game's frame and carries the client side
 * of report posts over the same socket member. ReadDebugJsonFromNetwork polls the listening
 * socket, lets Receive gather a packet into `received`, gives it to HandleDebugPacket and sends
 * the resulting code and text with Reply. The `state` member ties these steps together: Poll
 * accepts a client while it is kIdle, Receive sets kPacketHeld, and Reply must follow to set it
 * back. A packet either changes the live option table and then the colour matrices, or is written
 * to the debug file for the next start. For a post the order is Connect, DebugPost, then reading
 * the answer.
 */
#include "GO/GameOptions/DebugServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <json/json.h>
#include <memory>

#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "text/Json.h"
#include "vtwebtools/Json.h"

namespace {

// The most characters of the reader's messages a reply carries.
constexpr std::size_t kMostErrorReply = 250;

// Waits up to the milliseconds for the events on the socket.
bool WaitFor(int fd, short events, int ms) {
  // poll ignores a negative descriptor and would sleep for the whole time, so a closed socket
  // answers at once.
  if (fd < 0) return false;
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    // An error or hang-up on the socket also counts as ready, even if not asked for; the caller's
    // next recv, send or getsockopt then reports it.
    return ready > 0;
  }
}

// The user owning the local TCP socket whose address is `local` and whose peer is `remote`, from
// the kernel's socket tables: a TCP socket carries no peer credentials (those are for local
// sockets), but every socket on the machine is listed with its owner. The connecting end of a
// loopback connection is in the IPv4 table, or in the IPv6 table under the mapped address when it
// connected from an IPv6 socket. False when no such socket is listed (a peer on another machine).
bool LocalSocketOwner(const sockaddr_in& local, const sockaddr_in& remote, unsigned long& owner) {
  const auto v4 = [](const sockaddr_in& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(a.sin_addr.s_addr), ntohs(a.sin_port));
    return std::string(text);
  };
  // The IPv6 table prints an address as four 32-bit words as they lie in memory: ::ffff:a.b.c.d
  // reads 0, 0, the word of the bytes 00 00 ff ff, and the IPv4 word.
  const auto mapped = [&v4](const sockaddr_in& a) {
    std::uint32_t marker = 0;
    const unsigned char bytes[4] = {0, 0, 0xff, 0xff};
    std::memcpy(&marker, bytes, sizeof marker);
    char text[32];
    std::snprintf(text, sizeof text, "0000000000000000%08X", static_cast<unsigned>(marker));
    return std::string(text) + v4(a);
  };
  const struct {
    const char* table;
    std::string local, remote;
  } lookups[] = {{"/proc/net/tcp", v4(local), v4(remote)}, {"/proc/net/tcp6", mapped(local), mapped(remote)}};
  for (const auto& lookup : lookups) {
    std::FILE* table = std::fopen(lookup.table, "re");
    // A table that cannot be opened, such as the IPv6 one on a machine without IPv6, is passed
    // over.
    if (!table) continue;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, table)) {
      char first[64] = {}, second[64] = {};
      unsigned long uid = 0;
      // Takes the local address, the remote address and, after four skipped columns (state,
      // queues, timer, retransmits), the user id. The table's heading line has no row number, so
      // it yields fewer than three values and is skipped.
      if (std::sscanf(line, " %*u: %63s %63s %*s %*s %*s %*s %lu", first, second, &uid) != 3) continue;
      // Both ends must agree. A loopback connection has two rows with the ends swapped, and the
      // order of the arguments picks the row of the connecting process instead of the server's
      // own.
      if (lookup.local == first && lookup.remote == second) {
        owner = uid;
        found = true;
      }
    }
    std::fclose(table);
    if (found) return true;
  }
  return false;
}

}  // namespace

int GameOptions::DebugServer::PostTimeoutMs() {
  const std::uint32_t ms = kiv::PlatformConfig::Instance().gameOptionsPostTimeoutMs;
  // A value above the int range would turn negative in the cast, and poll takes a negative time as
  // waiting without end.
  return ms > 0x7fffffffu ? 0x7fffffff : static_cast<int>(ms);
}

GameOptions::DebugServer::DebugServer(int port) : port_(port) { Start(); }

GameOptions::DebugServer::DebugServer() = default;

GameOptions::DebugServer::~DebugServer() {
  Disconnect();
  if (listenSocket_ >= 0) ::close(listenSocket_);
}

// A failure is logged and the remaining steps still run, so the object stays usable as a client
// even when it cannot listen.
void GameOptions::DebugServer::Start() {
  listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenSocket_ < 0) Log("[Debug] Unable to create the socket!\n");
  // Address reuse lets a restarted game bind the same port while connections of the previous run
  // still linger in the kernel.
  const int on = 1;
  if (::setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) Log("[Debug] Setsockopt failed\n");
  timeval timeout{30, 0};
  ::setsockopt(listenSocket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  // Loopback unless the configuration names another address: the server rewrites option values and
  // writes a file for whoever connects.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  // inet_pton takes dotted IPv4 text alone; a host name such as "localhost" is not converted and
  // ends in the loopback address below.
  if (::inet_pton(AF_INET, kiv::PlatformConfig::Instance().gameOptionsDebugBindAddress.c_str(), &address.sin_addr) !=
      1) {
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  if (::bind(listenSocket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Log("[Debug] Unable to bind on port %d! Please make sure it's free!n", port_);
  }
  if (::listen(listenSocket_, 5) != 0) Log("[Debug] Setting the socket as listener failed!\n");
  Log("[Debug] Horray! Server Started on %i.\n", port_);
  state = kIdle;
}

// Asks the kernel instead of returning port_, because a server made with port 0 learns its real
// port at the bind.
int GameOptions::DebugServer::BoundPort() const {
  if (listenSocket_ < 0) return -1;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return ntohs(address.sin_port);
}

// May be called repeatedly. Setting the descriptor to -1 makes later waits and sends return at
// once instead of touching a number the system may have given to another file. It leaves `state`
// alone, so callers that end an exchange set that themselves.
void GameOptions::DebugServer::Disconnect() {
  if (clientSocket_ >= 0) ::close(clientSocket_);
  clientSocket_ = -1;
  connected = false;
}

bool GameOptions::DebugServer::WaitReadable(int ms) const { return WaitFor(clientSocket_, POLLIN, ms); }

void GameOptions::DebugServer::Poll() {
  // While a packet is held no new client is accepted, since Accept would replace the socket on
  // which the reply is still due.
  if (state == kIdle && Accept()) Receive();
}

bool GameOptions::DebugServer::Accept() {
  if (listenSocket_ < 0) return false;
  pollfd entry{listenSocket_, POLLIN, 0};
  // A zero time-out makes this a pure check, so a frame without a client costs one system call and
  // no waiting.
  const int ready = ::poll(&entry, 1, 0);
  if (ready < 0) {
    Log("[Debug] Selecting the listen socket failed!\n");
    return false;
  }
  if (ready == 0 || (entry.revents & POLLIN) == 0) return false;
  Log("[Debug] Found client... ");
  // The client socket must be non-blocking: Receive and Send count on EAGAIN to keep their waits
  // within bounds.
  const int client = ::accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0) {
    Log("[Debug] Accepting connection failed: %i\n", errno);
    return false;
  }
  // The server rewrites option values and the next start's configuration: only a process of the
  // user running the game may be its client.
  sockaddr_in peer{}, self{};
  socklen_t peerLength = sizeof peer, selfLength = sizeof self;
  unsigned long owner = 0;
  // The peer's address is passed as the local end, because the wanted table row is the one seen
  // from the client's side.
  const bool known = ::getpeername(client, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
                     ::getsockname(client, reinterpret_cast<sockaddr*>(&self), &selfLength) == 0 &&
                     peer.sin_family == AF_INET && LocalSocketOwner(peer, self, owner);
  if (!known || owner != static_cast<unsigned long>(::geteuid())) {
    // The engine's log, not the options' own (which speaks only in the debug mode's output).
    if (known) {
      KIV_LOG(kiv::kLogWarning,
              "[GameOptions] The realtime server refused a client of user %lu: only this user's processes may connect",
              owner);
    } else {
      KIV_LOG(kiv::kLogWarning,
              "[GameOptions] The realtime server refused a client whose user is unknown: only this user's processes "
              "may connect");
    }
    ::close(client);
    return false;
  }
  // An earlier connection is dropped only once the new client has passed the check, so a refused
  // one leaves it untouched.
  Disconnect();
  clientSocket_ = client;
  Log("[Debug] Client accepted.\n");
  return true;
}

// Gathers one packet into `received` and leaves `state` at kPacketHeld, or disconnects and goes
// idle when nothing came. Reaching the limit of reads or of waiting is no error: what has arrived
// is kept, and a truncated JSON text is later answered as a parse error.
void GameOptions::DebugServer::Receive(int firstWaitMs) {
  received.clear();
  if (!WaitReadable(firstWaitMs)) {
    Log("[Debug] No data was received.");
    // Nothing to answer: the connection goes and the server waits for the next one.
    Disconnect();
    state = kIdle;
    return;
  }
  std::int64_t total = 0;
  int waitedMs = 0;
  bool cut = false;
  for (int reads = 0; reads < kMostReads && !cut;) {
    // One byte of the buffer is kept back for the terminating zero, so a read yields at most 511
    // bytes and 256 reads at most 130816.
    const ssize_t n = ::recv(clientSocket_, buffer_, kBufferSize - 1, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // The game thread waits for the rest of a packet, but not without end.
        if (waitedMs >= kMostWaitMs) break;
        WaitReadable(kWaitStepMs);
        // A step counts in full even when data comes early, so a packet gets at most 20 waits of
        // 100 ms.
        waitedMs += kWaitStepMs;
        continue;
      }
      Log("[Debug] Client socket recv errno: %i", errno);
      break;
    }
    ++reads;
    buffer_[n] = '\0';
    const std::string piece(buffer_);
    received += piece;
    // The terminator may have come split over reads.
    const std::size_t at = received.find("\n\n\n");
    if (at != std::string::npos) {
      // The terminator and whatever follows it are dropped. The search covers all text so far, so
      // a read ending in two newlines followed by one starting with the third still ends the
      // packet.
      received.resize(at);
      cut = true;
    }
    Log("[Debug] Packet received: %s", piece.c_str());
    total += n;
    if (n == 0) break;  // the peer closed: the packet is whole
  }
  // The test counts bytes read, not the text kept: a packet made of the terminator alone is held
  // with an empty text and gets the answer for empty data.
  if (total > 0) {
    Log("[Debug] Receiving ended.");
    state = kPacketHeld;
  } else {
    Log("[Debug] No data was received.");
    Disconnect();
    state = kIdle;
  }
}

// Repeats until everything is out, because a non-blocking send may take just part of the bytes.
// The time-out applies to each stall, not to the whole transfer. A count below the size means
// failure, with errno left for the caller to read.
std::int64_t GameOptions::DebugServer::Send(const std::string& bytes) {
  std::int64_t sent = 0;
  const int timeout = PostTimeoutMs();
  while (clientSocket_ >= 0 && static_cast<std::size_t>(sent) < bytes.size()) {
    const ssize_t n =
        ::send(clientSocket_, bytes.data() + sent, bytes.size() - static_cast<std::size_t>(sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(clientSocket_, POLLOUT, timeout)) continue;
    break;
  }
  return sent;
}

// Closing the connection marks the end of the answer for the client, as the text carries no
// length. A finished exchange reads for example "0: All effects were found in the map."
void GameOptions::DebugServer::Reply(std::int32_t code, const std::string& text) {
  Send(std::to_string(code) + ": " + text);
  Disconnect();
  Log("[Debug] Client disconnected.\n");
  state = kIdle;
}

std::string GameOptions::DebugServer::GetLocalIp() {
  std::string address = ios::GetLocalIpAddress();
  if (address.empty()) address = "0.0.0.0";
  Log("[Debug] my ip is = %s", address.c_str());
  return address;
}

// Any previous client is dropped first, and clientSocket_ and connected are set only on success,
// so after a failure the object is plainly unconnected.
bool GameOptions::DebugServer::Connect(const std::string& host) {
  Disconnect();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  addrinfo hints{};
  // Asking for IPv4 alone guarantees that the first result is a sockaddr_in, which the copy below
  // relies on.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
    Log("[Debug] Unable to locate host %s", host.c_str());
    ::close(fd);
    return false;
  }
  sockaddr_in address{};
  std::memcpy(&address, found->ai_addr, sizeof address);
  ::freeaddrinfo(found);
  address.sin_port = htons(static_cast<std::uint16_t>(kiv::PlatformConfig::Instance().gameOptionsServicePort));
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // A non-blocking connect normally reports EINPROGRESS. The socket turns writable both when the
  // connection stands and when it has failed, so SO_ERROR has to tell which.
  if (!ok && errno == EINPROGRESS && WaitFor(fd, POLLOUT, PostTimeoutMs())) {
    int error = 0;
    socklen_t length = sizeof error;
    ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  if (!ok) {
    Log("[Debug] Connetion to Http server failed!");
    ::close(fd);
    return false;
  }
  clientSocket_ = fd;
  connected = true;
  return true;
}

// Reads byte by byte so that nothing after the blank line is consumed; the answer's body stays in
// the socket for a following Receive.
void GameOptions::DebugServer::ReadHeaders() {
  std::string line;
  // The header block is not kept; its size is bounded all the same.
  for (std::size_t bytes = 0; bytes < 65536; ++bytes) {
    char c = 0;
    const ssize_t n = ::recv(clientSocket_, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitReadable(PostTimeoutMs())) return;
      continue;
    }
    if (n <= 0) return;
    if (c == '\n') {
      // An empty line or one of carriage returns alone ends the headers. After "HTTP/1.0 200
      // OK\r\n" the line is cleared, and a following "\r\n" leaves just "\r" and returns.
      if (line.find_first_not_of('\r') == std::string::npos) return;
      line.clear();
    } else {
      line.push_back(c);
    }
  }
}

void GameOptions::DebugPost(DebugServer& server, const std::string& hostValue, const std::string& path,
                            const std::string& body) {
  if (!server.connected) return;
  // The Host value comes from the tester's settings file: no line may be added to the request.
  if (hostValue.find_first_of("\r\n") != std::string::npos || path.find_first_of("\r\n ") != std::string::npos) {
    // A space is refused in the path as well, since it would end the address part of the request
    // line early.
    LogError("[Debug] Post refused: line break in its host or path");
    return;
  }
  // Content-Length counts the body's bytes, and HTTP/1.0 lets the server mark the end of its
  // answer by closing, which Receive understands.
  const std::string request = "POST " + path + " HTTP/1.0\r\n" + "Accept: text/plain\r\n" +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n" + "Accept-Language: en-us\r\n" +
                              "Host: " + hostValue + "\r\n" + "Content-Type: application/x-www-form-urlencoded\r\n" +
                              "\r\n" + body;
  // Cleared so that the value logged after a short send comes from this send and not from an
  // earlier call.
  errno = 0;
  const std::int64_t sent = server.Send(request);
  const int error = sent < static_cast<std::int64_t>(request.size()) ? errno : 0;
  Log("[Debug] sent post data to host: %s url: %s", hostValue.c_str(), path.c_str());
  Log("[Debug] sent %i bytes of data", static_cast<int>(sent));
  if (error != 0) Log("[Debug] errno = %i", error);
}

void GameOptions::ReadDebugJsonFromNetwork() {
  if (!GameOptionsDebug::IsEnabled("enable_realtime_server")) return;
  const GameOptionsDebug* debug = GameOptionsDebug::Instance();
  DebugServer* server = debug ? debug->Server() : nullptr;
  if (!server) return;
  server->Poll();
  // On most frames nobody has connected and the work ends here.
  if (server->state != DebugServer::kPacketHeld) return;
  std::int32_t code = 1;
  std::string reply;
  HandleDebugPacket(server->received, code, reply);
  server->Reply(code, reply);
}

// Sets the reply code: 0 when all values were known, 1 for empty text, 2 for text that does not
// parse, 3 when some keys were not found, 4 when the packet was meant for the next start.
void GameOptions::HandleDebugPacket(const std::string& text, std::int32_t& code, std::string& reply) {
  if (text.empty()) {
    code = 1;
    reply = "No data was received.";
    return;
  }
  Log("[Debug] Data received is: %s", text.c_str());
  Json::Value document;
  std::string errors;
  bool parsed = false;
  if (kiv::json::RefusesNesting(text, "A realtime debug packet")) {
    errors = "Nesting too deep.";
  } else {
    Json::CharReaderBuilder builder;
    // Strict mode also refuses comments, duplicate member names and text after the end of the
    // document.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The reader throws past its own nesting limit; the exception is turned into an ordinary parse
    // error so that it cannot leave the frame.
    try {
      parsed = reader->parse(text.data(), text.data() + text.size(), &document, &errors);
    } catch (const std::exception& e) {
      parsed = false;
      errors = e.what();
    }
  }
  if (!parsed) {
    Log("[Debug] Error reading JSON from network: %s\n", errors.c_str());
    code = 2;
    reply = errors.substr(0, kMostErrorReply);
    return;
  }
  Log("[Debug] Parsed data. ");
  const Json::Value* header = document.isObject() ? document.find("header", "header" + 6) : nullptr;
  const Json::Value* partial = header && header->isObject() ? header->find("partial", "partial" + 7) : nullptr;
  // Only a real boolean true selects the live update; a 1, the text "true" or a missing member
  // leads to the file below.
  if (partial && partial->isBool() && partial->asBool()) {
    const std::int32_t missing = ApplyDebugValues(document);
    code = missing == 0 ? 0 : 3;
    reply = missing == 0 ? std::string("All effects were found in the map.")
                         : std::to_string(missing) + " effects were not found in the map.";
    return;
  }
  const GameOptionsDebug* debug = GameOptionsDebug::Instance();
  // The text is stored exactly as received, and only after it has parsed.
  if (debug) File::Write(debug->DebugFolder() + GameOptionsDebug::kDebugJsonFile, text);
  code = 4;
  reply = "Changes will take effect after game restart.";
}

// Returns how many members were not matched to a known key or could not be stored. A document
// without "values" gives 0 and is therefore answered as a success. Null members are skipped and
// not counted.
std::int32_t GameOptions::ApplyDebugValues(const Json::Value& document) {
  const Json::Value* values = document.isObject() ? document.find("values", "values" + 6) : nullptr;
  if (!values || values->isNull()) return 0;
  Log("Values %s\n", vtwebtools::JsonWriter::StyledText(*values).c_str());
  // A packet may arrive before any configuration has filled the table.
  if (!options_) options_ = std::make_unique<OptionTable>();
  std::int32_t missing = 0;
  if (values->isObject()) {
    for (auto it = values->begin(); it != values->end(); ++it) {
      if (it->isNull()) continue;
      const std::string key = it.name();
      bool added = false;
      switch (it->type()) {
        case Json::intValue:
        case Json::uintValue:
          if (it->isInt()) {
            // A true result from a setter is counted as a key that was not in the table before.
            added = options_->SetInt(key, it->asInt());
          } else {
            // An integer beyond 32 bits, such as 3000000000, is not stored but still counted as
            // missing; lists and objects are treated the same way below.
            added = true;  // no table holds it
          }
          break;
        case Json::realValue:
          added = options_->SetFloat(key, static_cast<float>(it->asDouble()));
          break;
        case Json::stringValue:
          added = options_->SetText(key, it->asString());
          break;
        case Json::booleanValue:
          added = options_->SetBool(key, it->asBool());
          break;
        default:
          added = true;
          break;
      }
      if (added) {
        Log("[Debug] Effect key not found in map: %s", key.c_str());
        ++missing;
      }
    }
  }
  if (ColorCorrection* store = ColorCorrection::Instance()) {
    // The matrices are computed from the options, so each tag is rebuilt after the new values are
    // in; until then the shaders would keep the old colours.
    const std::vector<std::string> tags = store->Tags();
    for (const std::string& tag : tags) UpdateColorMatrix(tag);
  }
  return missing;
}
