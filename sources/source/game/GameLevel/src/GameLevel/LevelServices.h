#pragma once
// LevelServices: the services a level reaches above itself, one per role, handed to the level at its
// construction; its managers and entities reach them through the level (GameLevel::Current()).
// The game's composition fills every role; a role it leaves out is a null object that says so once
// in the log. The runner is declared above the level (by the entity library, which calls it): the
// level holds it for its entities and never calls it itself.
class BoosterControl;
class BuddyControl;
class HudControl;
class Runner;

struct LevelServices {
  BoosterControl& boosters;
  HudControl& hud;
  BuddyControl& buddies;
  Runner& runner;
};
