#pragma once
// MgrTutorial: the tutorial manager, in its least form: the screens' tutorial hooks. Skipping a
// chapter with progress saving records it as completed in the player's profile; starting one says
// in the log that the tutorial's chapters are not there yet. The goal rows raise its timed-goal flag
// whenever they show a goal with a time limit. One manager at a time; the game makes it once the
// profile is loaded and it installs itself as the screens' and the goal rows' hooks.
#include <cstdint>

#include "GUI/Missions/MissionGoalHooks.h"
#include "GameStates/TutorialHooks.h"
#include "core/KivString.h"

class MgrTutorial final : public TutorialHooks, public MissionGoalHooks {
 public:
  MgrTutorial();
  ~MgrTutorial() override;
  MgrTutorial(const MgrTutorial&) = delete;
  MgrTutorial& operator=(const MgrTutorial&) = delete;
  static MgrTutorial* Instance();

  void StartChapter(const kiv::String& chapter) override;
  void SkipChapter(const kiv::String& chapter, std::int32_t saveProgress) override;
  // "Character_Type_Save_" and the character's name, for characters 1 to 8.
  void StartCharacterChapter(std::int32_t character) override;
  // No chapter runs yet: the empty name.
  kiv::String CurrentChapter() const override { return kiv::String(); }
  // Records the chapter as completed in the profile.
  void CompleteChapter(const kiv::String& chapter, bool shown) override;
  void OnTimedGoalShown() override { timedGoal = true; }

  // A goal row showed a goal with a time limit since the manager was made.
  bool timedGoal = false;
};
