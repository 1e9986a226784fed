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
class HudControl;
class Runner;

// Roles a caller runs without.
struct ComposeOptions {
  // The run's HUD (the game mode's GUI, the booster buttons and timer, the death's fades).
  bool withHud = true;
  // The online coordinator's inbox.
  bool withInbox = true;
  // The boosters (the booster manager's side of the level, the "BoosterDef" record type).
  bool withBoosters = true;
  // The buddies' side of the level (the team's buddies and their abilities).
  bool withBuddies = true;
  // The main character's side of the entities (where it is, the requests posted to its abilities).
  bool withRunner = true;
};

// The services the composition made, one per role; they outlive every level and manager handed
// them.
class RoleServices {
 public:
  RoleServices(std::unique_ptr<BoosterControl> boosters, std::unique_ptr<HudControl> hud,
               std::unique_ptr<BuddyControl> buddies, std::unique_ptr<::Runner> runner);
  ~RoleServices();
  RoleServices(const RoleServices&) = delete;
  RoleServices& operator=(const RoleServices&) = delete;

  // What a level is handed at its construction.
  LevelServices Level() const { return LevelServices{*boosters_, *hud_, *buddies_, *runner_}; }
  BoosterControl& Boosters() const { return *boosters_; }
  HudControl& Hud() const { return *hud_; }
  BuddyControl& Buddies() const { return *buddies_; }
  ::Runner& Runner() const { return *runner_; }

 private:
  std::unique_ptr<BoosterControl> boosters_;
  std::unique_ptr<HudControl> hud_;
  std::unique_ptr<BuddyControl> buddies_;
  std::unique_ptr<::Runner> runner_;
};

std::unique_ptr<RoleServices> ComposeGameServices(const ComposeOptions& options = {});
