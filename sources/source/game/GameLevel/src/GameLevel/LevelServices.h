#pragma once
// LevelServices: the services a level reaches above itself, one per role, handed to the level at its
// construction; its managers and entities reach them through the level (GameLevel::Current()).
// The game's composition fills every role; a role it leaves out is a null object that says so once
// in the log. The runner is declared above the level (by the entity library, which calls it): the
// level holds it for its entities and never calls it itself.
class BoosterControl;
class GameTime;
class BuddyControl;
class HudControl;
class LevelAssembly;
class LevelContent;
class RunRecords;
class RunScreens;
class RunMode;
class Runner;

struct LevelServices {
  BoosterControl& boosters;
  HudControl& hud;
  LevelContent& content;
  LevelAssembly& assembly;
  RunRecords& records;
  // The game's screens and the game itself, served above the composition.
  RunScreens& screens;
  GameTime& time;
  RunMode& mode;
  BuddyControl& buddies;
  Runner& runner;
};
