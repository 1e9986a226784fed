#pragma once
// GameAudio: the in-run screens' hold on the sound effects. The pause menu, the result screen and
// the revive pop-up pause every emitter of the sound-effects group; the countdown and those screens
// resume it. Fades are in seconds. Nothing happens while the engine does not know the group.
class GameAudio {
 public:
  static void PauseGroups(float fadeSeconds);
  static void ResumeGroups(float fadeSeconds);
};
