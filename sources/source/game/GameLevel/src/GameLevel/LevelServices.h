#pragma once
// LevelServices: the services a level reaches above itself, one per role, handed to the level at its
// construction; its managers and entities reach them through the level (GameLevel::Current()).
// The game's composition fills every role; a role it leaves out is a null object that says so once
// in the log.
class BoosterControl;
class GameTime;
class HudControl;
class LevelAssembly;
class LevelContent;
class RunRecords;
class RunScreens;
class RunMode;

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
};
