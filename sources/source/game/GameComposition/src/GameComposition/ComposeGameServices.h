#pragma once
// The one place that wires the game's libraries together: the services of the roles the level and
// the libraries under the HUD reach above themselves, made by the libraries that serve them (the
// level's assembly by the composition itself), and what the level still asks through the libraries'
// installed steps. The game calls it once at start; testkit's LevelHarness calls it for every
// harness, leaving out what a level test runs without. A role left out is a null object that says
// so once in the log when it is first reached.
#include <memory>

#include "GameLevel/LevelServices.h"

class BoosterControl;
class BuddyControl;
class GameTime;
class HudControl;
class LevelAssembly;
class LevelContent;
class RunRecords;
class RunScreens;
class RunMode;
class Runner;

// Roles a caller runs without.
struct ComposeOptions {
  // The run's HUD (the game mode's GUI, the booster buttons and timer, the death's fades).
  bool withHud = true;
  // The online coordinator's inbox.
  bool withInbox = true;
  // The boosters (the booster manager's side of the level, the "BoosterDef" record type).
  bool withBoosters = true;
  // The game modes (the run's game mode, the level's camera priorities, the mini-games).
  bool withGameModes = true;
  // The game's screens and the game itself, served above the composition: the game hands its own;
  // left null, the roles are null objects.
  RunScreens* screens = nullptr;
  GameTime* time = nullptr;
  // The buddies' side of the level (the team's buddies and their abilities).
  bool withBuddies = true;
  // The main character's side of the entities (where it is, the requests posted to its abilities).
  bool withRunner = true;
};

// The services the composition made, one per role; they outlive every level and manager handed
// them.
class RoleServices {
 public:
  // The services the composition owns, every one set (a role left out is its null object).
  struct Owned {
    std::unique_ptr<BoosterControl> boosters;
    std::unique_ptr<HudControl> hud;
    std::unique_ptr<BuddyControl> buddies;
    std::unique_ptr<LevelContent> content;
    std::unique_ptr<LevelAssembly> assembly;
    std::unique_ptr<RunRecords> records;
    std::unique_ptr<RunMode> mode;
    std::unique_ptr<::Runner> runner;
  };

  // The roles served above the composition are the caller's (null: the null objects held here).
  RoleServices(Owned owned, RunScreens* screens = nullptr, GameTime* time = nullptr);
  ~RoleServices();
  RoleServices(const RoleServices&) = delete;
  RoleServices& operator=(const RoleServices&) = delete;

  // What a level is handed at its construction.
  LevelServices Level() const {
    return LevelServices{*owned_.boosters, *owned_.hud, *owned_.content, *owned_.assembly, *owned_.records,
                         *screens_,        *time_,      *owned_.mode,    *owned_.buddies,  *owned_.runner};
  }
  BoosterControl& Boosters() const { return *owned_.boosters; }
  HudControl& Hud() const { return *owned_.hud; }
  BuddyControl& Buddies() const { return *owned_.buddies; }
  LevelContent& Content() const { return *owned_.content; }
  LevelAssembly& Assembly() const { return *owned_.assembly; }
  RunRecords& Records() const { return *owned_.records; }
  RunScreens& Screens() const { return *screens_; }
  GameTime& Time() const { return *time_; }
  RunMode& Mode() const { return *owned_.mode; }
  ::Runner& Runner() const { return *owned_.runner; }

 private:
  Owned owned_;
  std::unique_ptr<RunScreens> nullScreens_;
  std::unique_ptr<GameTime> nullTime_;
  RunScreens* screens_;
  GameTime* time_;
};

std::unique_ptr<RoleServices> ComposeGameServices(const ComposeOptions& options = {});
