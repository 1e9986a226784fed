#pragma once
// The two things the save game asks of libraries above it, each handed to the profile manager by
// the Game at start:
// - ProfileTutorial (served by the tutorial): whether the running tutorial chapter has a given save
//   key (the profile holds its writes during the team-profile booster and buddy lessons and the
//   character level-up lesson), and the chapters' return to their first-start state when progress
//   is reset.
// - ServerClock (served by the online library): the server-synchronised clock, which the energy
//   counter reads, and its synchronisation state, which the local settings keep across restarts.
// A role left out is a null object that logs once ("no <role> service: <what> off") and answers
// what an absent service means: no chapter runs, and there is no server clock.
#include <atomic>
#include <cstdint>

#include "core/KivString.h"

class RecordDB;
struct Achievement;

class ProfileTutorial {
 public:
  virtual ~ProfileTutorial() = default;
  // Whether a chapter runs whose save key is the key (ASCII case ignored).
  virtual bool IsCurrentChapter(const kiv::String& saveKey) const = 0;
  // Every chapter back to its first-start state (a progress reset).
  virtual void InitChapters() = 0;
};

class NullProfileTutorial final : public ProfileTutorial {
 public:
  bool IsCurrentChapter(const kiv::String&) const override { return Absent(); }
  void InitChapters() override { Absent(); }

 private:
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};

class ServerClock {
 public:
  virtual ~ServerClock() = default;
  // Whether the server-time manager exists.
  virtual bool Exists() const = 0;
  // The local time plus the server offset while synchronised (seconds since 1970); 0 otherwise.
  virtual std::int64_t SynchronisedNow() const = 0;
  // The server's time as the online services read it (the device time while unsynchronised).
  virtual std::int64_t Now() const = 0;
  // The synchronisation word (nonzero when synchronised) and the offset, for "ServerTime".
  virtual void GetState(std::int64_t& word, std::int64_t& offset) const = 0;
  virtual void SetState(std::int64_t word, std::int64_t offset) = 0;
};

class NullServerClock final : public ServerClock {
 public:
  bool Exists() const override { return Absent(); }
  std::int64_t SynchronisedNow() const override { return Absent(); }
  std::int64_t Now() const override;
  void GetState(std::int64_t& word, std::int64_t& offset) const override {
    Absent();
    word = 0;
    offset = 0;
  }
  void SetState(std::int64_t, std::int64_t) override { Absent(); }

 private:
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};

// ProfileAchievementHost (served by the game): what the profile's achievement operations need of the
// libraries above it: the completion notification, queued on the GUI's layer-13 pop-up queue, and
// the owned characters and buddies that some achievements count. Absent: no notification, nothing
// owned.
class ProfileAchievementHost {
 public:
  virtual ~ProfileAchievementHost() = default;
  virtual void ShowAchievementNotification(const Achievement& achievement) = 0;
  // How many of the character indexes first to first + count - 1 the player owns.
  virtual std::int32_t CountOwnedCharacters(std::int32_t first, std::int32_t count) const = 0;
  virtual std::int32_t CountOwnedBuddies() const = 0;
};

class NullProfileAchievementHost final : public ProfileAchievementHost {
 public:
  void ShowAchievementNotification(const Achievement&) override { Absent(); }
  std::int32_t CountOwnedCharacters(std::int32_t, std::int32_t) const override { return Absent(); }
  std::int32_t CountOwnedBuddies() const override { return Absent(); }

 private:
  std::int32_t Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
