#pragma once
// The one place that wires the game's libraries together: the services of the roles the level and
// the libraries under the HUD reach above themselves, made by the libraries that serve them, and
// what the level still asks through the libraries' installed steps. The game calls it once at
// start; testkit's LevelHarness calls it for every harness, leaving out what a level test runs
// without. A role left out is a null object that says so once in the log when it is first reached.
#include <memory>

#include "GameLevel/LevelServices.h"

class BoosterControl;
class BuddyControl;
class GameTime;
class HudControl;
class RunScreens;

// Roles a caller runs without.
struct ComposeOptions {
  // The run's HUD (the game mode's GUI, the booster buttons and timer, the death's fades).
  bool withHud = true;
  // The online coordinator's inbox.
  bool withInbox = true;
  // The boosters (the booster manager's side of the level, the "BoosterDef" record type).
  bool withBoosters = true;
  // The game's screens and the game itself, served above the composition: the game hands its own;
  // left null, the roles are null objects.
  RunScreens* screens = nullptr;
  GameTime* time = nullptr;
};

// The services the composition made, one per role; they outlive every level and manager handed
// them.
class RoleServices {
 public:
  RoleServices(std::unique_ptr<BoosterControl> boosters, std::unique_ptr<HudControl> hud,
               std::unique_ptr<BuddyControl> buddies, RunScreens* screens = nullptr, GameTime* time = nullptr);
  ~RoleServices();
  RoleServices(const RoleServices&) = delete;
  RoleServices& operator=(const RoleServices&) = delete;

  // What a level is handed at its construction.
  LevelServices Level() const { return LevelServices{*boosters_, *hud_, *screens_, *time_}; }
  BoosterControl& Boosters() const { return *boosters_; }
  HudControl& Hud() const { return *hud_; }
  BuddyControl& Buddies() const { return *buddies_; }
  RunScreens& Screens() const { return *screens_; }
  GameTime& Time() const { return *time_; }

 private:
  std::unique_ptr<BoosterControl> boosters_;
  std::unique_ptr<HudControl> hud_;
  std::unique_ptr<BuddyControl> buddies_;
  // The roles served above the composition: the caller's, else the null objects held here.
  std::unique_ptr<RunScreens> nullScreens_;
  std::unique_ptr<GameTime> nullTime_;
  RunScreens* screens_;
  GameTime* time_;
};

std::unique_ptr<RoleServices> ComposeGameServices(const ComposeOptions& options = {});
