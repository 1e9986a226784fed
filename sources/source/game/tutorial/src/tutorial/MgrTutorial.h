#pragma once
// MgrTutorial: the tutorial manager, in its least form: the screens' tutorial hooks. Skipping a
// chapter with progress saving records it as completed in the player's profile; starting one says
// in the log that the tutorial's chapters are not there yet. One manager at a time; the game makes
// it once the profile is loaded and installs it as the hooks.
#include <cstdint>

#include "GameStates/TutorialHooks.h"
#include "core/KivString.h"

class MgrTutorial final : public TutorialHooks {
 public:
  MgrTutorial();
  ~MgrTutorial() override;
  MgrTutorial(const MgrTutorial&) = delete;
  MgrTutorial& operator=(const MgrTutorial&) = delete;
  static MgrTutorial* Instance();

  void StartChapter(const kiv::String& chapter) override;
  void SkipChapter(const kiv::String& chapter, std::int32_t saveProgress) override;
};
