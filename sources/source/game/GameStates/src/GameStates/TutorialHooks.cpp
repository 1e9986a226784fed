/*
 * Routes tutorial requests to one process-wide hooks object, or to a fallback when none is
 * installed, so callers need no null check. The booster and character requests build a chapter
 * name and hand it to the virtual StartChapter, but only while CurrentChapter is empty. The
 * installed pointer is not owned, so its object must stay alive until another pointer or null
 * replaces it.
 */
#include "GameStates/TutorialHooks.h"

#include <atomic>

#include "Characters/CharactersManager.h"
#include "core/Log.h"
#include "text/SafeFormat.h"

namespace {

class AbsentTutorialHooks final : public TutorialHooks {
 public:
  void StartChapter(const kiv::String& chapter) override { Absent("start", chapter); }
  void SkipChapter(const kiv::String& chapter, std::int32_t) override { Absent("skip", chapter); }
  void StartCharacterChapter(std::int32_t) override { Absent("start", kiv::String("of a character")); }
  kiv::String CurrentChapter() const override {
    Absent("find", kiv::String("running"));
    return kiv::String();
  }
  void CompleteChapter(const kiv::String& chapter, bool) override { Absent("complete", chapter); }
  void OfferBasicControls() override { Absent("offer", kiv::String("Basic_Controls_Save")); }

 private:
  void Absent(const char* what, const kiv::String& chapter) const {
    // exchange returns the previous value, so one warning is logged in total, whichever method is
    // called first.
    if (!logged_.exchange(true))
      KIV_LOG(kiv::kLogWarning, "no tutorial manager: cannot %s the chapter '%s'", what, chapter.CStr());
  }
  mutable std::atomic<bool> logged_ = false;
};

AbsentTutorialHooks g_absent;
TutorialHooks* g_hooks = nullptr;

}  // namespace

void TutorialHooks::StartBoosterChapter(std::int32_t kind) {
  static const char* const kNames[] = {"Magnet", "Spring", "Invincible", "TimeFreeze"};
  // The range test comes first because kind indexes kNames: 2 gives
  // "Booster_Type_Save_Invincible", while 4 or -1 returns without asking for the running chapter.
  if (kind < 0 || kind > 3 || !CurrentChapter().IsEmpty()) return;
  StartChapter(kiv::SafeFormat("Booster_Type_Save_%s", kNames[kind]));
}

void TutorialHooks::ShowCharacterInfoChapter(std::int32_t character) {
  if (character < 0 || character >= CharactersManager::kCharacterCount || !CurrentChapter().IsEmpty()) return;
  StartChapter(kiv::SafeFormat("Character_Type_Save_%s", CharactersManager::GetCharacterName(character).CStr()));
}

void TutorialHooks::OfferBasicControls() {}

void TutorialHooks::Install(TutorialHooks* hooks) { g_hooks = hooks; }

TutorialHooks& TutorialHooks::Get() { return g_hooks ? *g_hooks : g_absent; }
