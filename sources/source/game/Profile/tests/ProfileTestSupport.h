#pragma once
// What the save-game tests share: a pinned profile clock, the bytes of a record tree, and a server
// clock the test sets.
#include <cstdint>
#include <string>

#include "Profile/ProfileClock.h"
#include "Profile/ProfileRoles.h"
#include "mirel/RecordDB.h"
#include "stream/MemoryStream.h"

namespace profile_test {

// Pins the profile clock for the life of the object (milliseconds since 1970).
class PinnedClock {
 public:
  explicit PinnedClock(std::int64_t ms) : now(ms) {
    previous_ = ProfileClock::SetSource([this] { return now; });
  }
  ~PinnedClock() { ProfileClock::SetSource(previous_); }
  void AdvanceMs(std::int64_t ms) { now += ms; }
  std::int64_t now;

 private:
  ProfileClock::Source previous_;
};

// The tree in the plain binary layout: equal trees built in the same order give equal bytes.
inline std::string TreeBytes(RecordDB& tree) {
  tree.storageType = RecordDB::kStorageBinary;
  kiv::MemoryStream stream;
  tree.Save(stream);
  return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Content().size);
}

class FakeServerClock final : public ServerClock {
 public:
  bool Exists() const override { return exists; }
  std::int64_t SynchronisedNow() const override { return synchronised ? local + offset : 0; }
  std::int64_t Now() const override { return synchronised ? local + offset : local; }
  void GetState(std::int64_t& w, std::int64_t& o) const override {
    w = word;
    o = offset;
  }
  void SetState(std::int64_t w, std::int64_t o) override {
    word = w;
    offset = o;
  }
  bool exists = true;
  bool synchronised = true;
  std::int64_t local = 0;
  std::int64_t word = 0;
  std::int64_t offset = 0;
};

}  // namespace profile_test
