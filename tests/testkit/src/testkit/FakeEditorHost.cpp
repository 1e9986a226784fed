#include "testkit/FakeEditorHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstring>

#include "testkit/Loopback.h"

namespace testkit {
namespace {
// The server never outlives this, whatever the test does.
constexpr auto kLifetime = std::chrono::seconds(60);

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// A text as this system sends it: count including the zero, bytes, zero.
std::string TextAt(const std::string& payload, std::size_t& at) {
  if (at + 4 > payload.size()) return {};
  const std::uint32_t n = U32(payload, at);
  at += 4;
  if (n == 0 || at + n > payload.size()) return {};
  std::string text = payload.substr(at, n - 1);
  at += n;
  return text;
}
}  // namespace

FakeEditorHost::FakeEditorHost() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      ::listen(listenFd_, 4) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
    return;
  }
  port_ = ntohs(at.sin_port);
  thread_ = std::thread([this] { Run(); });
}

FakeEditorHost::~FakeEditorHost() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

void FakeEditorHost::SetFile(const std::string& directory, const std::string& name, const std::string& content,
                             std::uint64_t time) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[directory][name] = {content, time};
}

void FakeEditorHost::AddRawListing(const std::string& directory, const std::string& name, std::uint64_t time) {
  std::lock_guard<std::mutex> lock(mutex_);
  rawListings_[directory][name] = time;
}

int FakeEditorHost::Requests(std::uint32_t code) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requests_.find(code);
  return it == requests_.end() ? 0 : it->second;
}

std::string FakeEditorHost::LastFetch() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastFetch_;
}

std::string FakeEditorHost::LastListing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastListing_;
}

void FakeEditorHost::Run() {
  const auto deadline = std::chrono::steady_clock::now() + kLifetime;
  std::vector<int> clients;
  while (!stop_ && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
    for (int c : clients) fds.push_back({c, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      const int c = ::accept(listenFd_, nullptr, nullptr);
      if (c >= 0) clients.push_back(c);
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (!Serve(fds[i].fd)) {
        ::close(fds[i].fd);
        clients.erase(std::find(clients.begin(), clients.end(), fds[i].fd));
      }
    }
  }
  for (int c : clients) ::close(c);
}

std::string FakeEditorHost::Reply(std::uint32_t code, const std::string& payload) {
  return LeU32(static_cast<std::uint32_t>(payload.size())) + LeU32(code) + payload;
}

bool FakeEditorHost::Serve(int fd) {
  const std::string header = ReadRaw(fd, 8, 2000);
  if (header.size() < 8) return false;
  const std::uint32_t size = U32(header, 0);
  const std::uint32_t code = U32(header, 4);
  if (size > (1u << 20)) return false;
  const std::string payload = ReadRaw(fd, size, 2000);
  if (payload.size() < size) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[code];
  }
  const Mode mode = mode_;
  if (mode == Mode::kCloseOnRequest) return false;
  if (mode == Mode::kSilent) return true;
  if (mode == Mode::kWrongCode) return WriteRaw(fd, Reply(999, ""));
  std::size_t at = 0;
  if (code == 160) {
    const std::string location = TextAt(payload, at);
    const std::string pattern = TextAt(payload, at);
    std::string body;
    std::uint32_t count = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lastListing_ = location + "|" + pattern;
      for (const auto& [name, file] : files_[location]) {
        body += LeU32(static_cast<std::uint32_t>(name.size())) + name + LeU64(file.time);
        ++count;
      }
      for (const auto& [name, time] : rawListings_[location]) {
        body += LeU32(static_cast<std::uint32_t>(name.size())) + name + LeU64(time);
        ++count;
      }
    }
    return WriteRaw(fd, Reply(160, LeU32(count) + body));
  }
  if (code == 162) {
    const std::string path = TextAt(payload, at);
    const std::size_t slash = path.rfind('/');
    File file{"", 0};
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lastFetch_ = path;
      if (slash != std::string::npos) {
        auto dir = files_.find(path.substr(0, slash));
        if (dir != files_.end()) {
          auto f = dir->second.find(path.substr(slash + 1));
          if (f != dir->second.end()) {
            file = f->second;
            found = true;
          }
        }
      }
    }
    if (!found) return WriteRaw(fd, Reply(404, ""));
    if (mode == Mode::kOversize) return WriteRaw(fd, LeU32(0xFFFFFF00u) + LeU32(162) + LeU64(file.time));
    std::string packed;
    if (!file.content.empty()) {
      uLongf n = compressBound(file.content.size());
      packed.resize(n);
      compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(file.content.data()),
               file.content.size());
      packed.resize(n);
      if (mode == Mode::kCorruptFile) packed[packed.size() / 2] ^= 0x5A, packed.back() ^= 0x5A;
    }
    return WriteRaw(fd, Reply(162, LeU64(file.time) + LeU32(static_cast<std::uint32_t>(packed.size())) +
                                       LeU32(static_cast<std::uint32_t>(file.content.size())) + packed));
  }
  return WriteRaw(fd, Reply(code, ""));
}

}  // namespace testkit
