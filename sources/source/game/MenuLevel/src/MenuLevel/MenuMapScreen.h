#pragma once
// MenuMapScreen: the level-select screen as the world map reaches it. The game states serve it
// (the level select while it is the top screen, and the menu world's location switch); a map
// without one (tests, a game composed without menus) reaches a NullMenuMapScreen, which says so
// once in the log and answers as a screen that is never on top.
#include <atomic>
#include <cstdint>
#include <vector>

// A locked level's star requirement as the screen shows it: the mission, the stars it needs, where
// the level is on the screen and how far that moves when the camera tilts by each of the two
// components of the horizontal and of the vertical tilt factor.
struct StarLockMarker {
  std::int32_t mission = 0;
  std::int32_t starsNeeded = 0;
  float x = 0.0f;
  float y = 0.0f;
  float shifts[4] = {0, 0, 0, 0};
};

class MenuMapScreen {
 public:
  virtual ~MenuMapScreen() = default;
  // Whether the level-select screen is the top screen; every call below needs it.
  virtual bool IsOnTop() const = 0;
  // The screen's GUI-visible flag; clearing it also hides the screen's root widget.
  virtual bool IsGuiVisible() const = 0;
  virtual void SetGuiVisible(bool visible) = 0;
  // The star-lock markers, replaced whole; the queue of missions whose star lock plays next.
  virtual void SetStarLockMarkers(std::vector<StarLockMarker> markers) = 0;
  virtual void QueueStarLockSequence(std::int32_t mission) = 0;
  virtual void PlayStarLockSequences() = 0;
  // The next location's map, built with the flags (1: the player was just moved into it); nothing
  // after the last location. Called whether or not the screen is on top.
  virtual void NextLocation(std::uint32_t flags) = 0;
};

class NullMenuMapScreen : public MenuMapScreen {
 public:
  bool IsOnTop() const override { return Absent(); }
  bool IsGuiVisible() const override { return Absent(); }
  void SetGuiVisible(bool) override { Absent(); }
  void SetStarLockMarkers(std::vector<StarLockMarker>) override { Absent(); }
  void QueueStarLockSequence(std::int32_t) override { Absent(); }
  void PlayStarLockSequences() override { Absent(); }
  void NextLocation(std::uint32_t) override { Absent(); }

 private:
  // Logs the absence the first time; always false.
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
