#pragma once
// Writes the in-run HUD's controls scene (the root "controls" of the GUI file "ingame_controls"):
// the action sensor over the whole screen, the HUD's counters in a column at the top left, the
// pause button at the top right, the fade screen and the boss bar, each part under the name the
// HUD looks for. Tests leave parts out by name to show what the HUD does without them; the
// demo-data tool writes the program's scene with the same code.
//
//   testkit::ControlsSceneOptions options;
//   options.leaveOut = {"mc_timer"};
//   std::string file = testkit::WickFile({testkit::ControlsScene(options).Bytes()}, "ingame_controls");
#include <set>
#include <string>

#include "testkit/WickWriter.h"

namespace testkit {

struct ControlsSceneOptions {
  // Names of parts the scene lacks (with everything below them).
  std::set<std::string> leaveOut;
  // The text style of the counters' labels (a path such as "widgets/counter_style"); empty: none.
  std::string textStyle;
  // How many booster buttons ("mc_booster_%d") the scene has.
  int boosterButtons = 2;
  // Sequences' length in seconds (objective rows, rings bank, pulses).
  double sequenceSeconds = 1.0;
  // The HUD's look, as sprite paths ("Sprites/<bank>/<movie>") and a text-style path; empty: none.
  // Icons before the rings counter, the distance and the rings bank (the run's score), a panel
  // behind those three, the pause button's two faces, and the style of the small counts (laps,
  // booster counts).
  std::string ringIcon, distanceIcon, scoreIcon, counterPanel;
  std::string pauseFace, pausePressedFace;
  std::string smallTextStyle;
  // The rings bank shows only once rings are banked.
  bool ringsBankStartsHidden = false;
  // The booster slots' size (0: they share the row's width).
  double boosterSlotWidth = 0, boosterSlotHeight = 0;
};

WickNode ControlsScene(const ControlsSceneOptions& options = ControlsSceneOptions());

}  // namespace testkit
