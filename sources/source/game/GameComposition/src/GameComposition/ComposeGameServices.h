#pragma once
// The one place that wires the game's libraries together: what the level and the libraries under
// the HUD ask of the libraries above them, filled by the libraries that serve it. The game calls it
// once at start; testkit's LevelHarness calls it for every level it runs, leaving out what a level
// test runs without.

// Roles a caller runs without.
struct ComposeOptions {
  // The run's HUD (the game mode's GUI, the booster buttons and timer, the death's fades).
  bool withHud = true;
  // The online coordinator's inbox.
  bool withInbox = true;
};

void ComposeGameServices(const ComposeOptions& options = {});
