#pragma once
// A fake level-editor host on 127.0.0.1 for tests of the editor link: serves directory listings
// (request 160) and zlib-compressed files (request 162) from an in-memory table, on a thread of its
// own that is bounded in time and stopped by the destructor. Misbehaviour can be switched on.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testkit {

class FakeEditorHost {
 public:
  enum class Mode {
    kNormal,
    kWrongCode,      // answers every request with code 999
    kSilent,         // reads requests, never answers
    kCorruptFile,    // 162 replies carry bytes that do not inflate
    kOversize,       // 162 replies declare a payload of 0xFFFFFF00 bytes
    kCloseOnRequest  // closes the connection when a request arrives
  };

  FakeEditorHost();
  ~FakeEditorHost();
  FakeEditorHost(const FakeEditorHost&) = delete;
  FakeEditorHost& operator=(const FakeEditorHost&) = delete;

  int Port() const { return port_; }
  // A file of a host directory ("levels/city") with its modification time.
  void SetFile(const std::string& directory, const std::string& name, const std::string& content, std::uint64_t time);
  // A listing entry with a name as given (even an unsafe one), served by 160 only.
  void AddRawListing(const std::string& directory, const std::string& name, std::uint64_t time);
  void SetMode(Mode mode) { mode_ = mode; }

  int Requests(std::uint32_t code) const;
  // The text of the last 162 request.
  std::string LastFetch() const;
  // The location and pattern texts of the last 160 request.
  std::string LastListing() const;

 private:
  struct File {
    std::string content;
    std::uint64_t time;
  };
  void Run();
  bool Serve(int fd);
  std::string Reply(std::uint32_t code, const std::string& payload);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<Mode> mode_{Mode::kNormal};
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, File>> files_;
  std::map<std::string, std::map<std::string, std::uint64_t>> rawListings_;
  std::map<std::uint32_t, int> requests_;
  std::string lastFetch_, lastListing_;
  std::thread thread_;
};

}  // namespace testkit
