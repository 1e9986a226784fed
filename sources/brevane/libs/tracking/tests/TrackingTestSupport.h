#pragma once
// What the tracking tests share: a wall clock the test sets by hand, a time zone pinned for one
// test, and the JSON text helpers.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tracking/Stream.h"
#include "tracking/TrackingJson.h"
#include "tracking/WallClock.h"

namespace trackingtest {

// Installed for its lifetime; reads what the test set.
class HandClock final : public vtotv3::WallClock {
 public:
  explicit HandClock(std::int64_t seconds) : seconds_(seconds) { vtotv3::WallClock::Install(this); }
  ~HandClock() override { vtotv3::WallClock::Install(nullptr); }
  HandClock(const HandClock&) = delete;
  HandClock& operator=(const HandClock&) = delete;
  std::int64_t NowSeconds() override { return seconds_; }
  void Set(std::int64_t seconds) { seconds_ = seconds; }

 private:
  std::int64_t seconds_;
};

// Sets TZ for its lifetime and puts the earlier value back.
class PinnedZone {
 public:
  explicit PinnedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~PinnedZone() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  PinnedZone(const PinnedZone&) = delete;
  PinnedZone& operator=(const PinnedZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

inline std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The member names of a JSON object, in order.
inline std::vector<std::string> MemberNames(const vtotv3::JsonValue& object) {
  std::vector<std::string> names;
  if (!object.IsObject()) return names;
  for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) names.emplace_back(m->name.GetString());
  return names;
}

// Every payload a stream file gives, in order, reading on past damaged records (checksum, unzip)
// until the end or a fault that stops the reader; lastCode is the code that ended it.
struct StreamContent {
  std::vector<std::string> payloads;
  std::vector<int> skipped;
  int lastCode = 0;
};
inline StreamContent ReadStream(const std::string& path) {
  StreamContent content;
  vtotv3::StreamReader reader(path);
  reader.Open();
  for (;;) {
    std::vector<std::uint8_t> bytes;
    const vtotv3::StreamStatus status = reader.Read(bytes);
    if (status.Ok()) {
      content.payloads.push_back(Text(bytes));
    } else if (status.code == vtotv3::kReaderChecksum || status.code == vtotv3::kReaderUnzipFailed ||
               status.code == vtotv3::kReaderEmptyData) {
      content.skipped.push_back(status.code);
    } else {
      content.lastCode = status.code;
      return content;
    }
  }
}

}  // namespace trackingtest
