#pragma once
// PlayTimer: a named play timer of the game tracking manager, advanced by the Game's frame clock
// while it is not paused. One made by the manager starts at 0 seconds, paused; the tracker that owns
// the name starts it by setting seconds to 0 and paused to false.
struct PlayTimer {
  double seconds = 0.0;
  bool paused = true;
};
