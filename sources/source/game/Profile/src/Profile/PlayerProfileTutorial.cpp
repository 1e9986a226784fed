/*
 * Edits the completed chapters without creating duplicates: completing a listed name or removing
 * an absent one leaves the list as it was.
 */
#include <algorithm>

#include "Profile/PlayerProfile.h"

void PlayerProfile::SetTutorialChapterCompleted(const kiv::String& name, bool completed) {
  const auto found = std::find(completedTutorialChapters.begin(), completedTutorialChapters.end(), name);
  const bool present = found != completedTutorialChapters.end();
  if (completed && !present) completedTutorialChapters.push_back(name);
  if (!completed && present) completedTutorialChapters.erase(found);
}
