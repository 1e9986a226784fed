#pragma once
// LevelServices: the services a level reaches above itself, one per role, handed to the level at its
// construction; its managers and entities reach them through the level (GameLevel::Current()).
// The game's composition fills every role; a role it leaves out is a null object that says so once
// in the log.
class BoosterControl;
class HudControl;
class RunMode;

struct LevelServices {
  BoosterControl& boosters;
  HudControl& hud;
  RunMode& mode;
};
