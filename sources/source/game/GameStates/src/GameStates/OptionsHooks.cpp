/*
 * Routes option requests through one process-wide pointer, falling back to a static base-class
 * object, so a caller of Get() needs no null check. The installed object is not owned and must
 * stay alive until it is replaced.
 */
#include "GameStates/OptionsHooks.h"

#include <atomic>

#include "core/Log.h"
#include "text/LocalizationManager.h"

namespace {

std::atomic<bool> g_logged = false;
OptionsHooks g_absent;
OptionsHooks* g_hooks = nullptr;

void LogAbsent(const char* what) {
  if (!g_logged.exchange(true)) KIV_LOG(kiv::kLogWarning, "no game hooks for the options: %s", what);
}

}  // namespace

void OptionsHooks::ChangeLanguage(const kiv::Locale& locale) {
  LogAbsent("only the text table changes language");
  if (kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance()) {
    const kiv::Locale wanted = locale.Normalized();
    // Both sides are compared in normalized form, so picking the language already in use skips
    // SetLocale.
    if (!(wanted == texts->CurrentLocale().Normalized())) texts->SetLocale(wanted, true, false);
  }
}

void OptionsHooks::RequestSaveReset() { LogAbsent("the save reset is not requested"); }

std::string OptionsHooks::GameVersion() const {
  LogAbsent("no game version");
  return std::string();
}

void OptionsHooks::Install(OptionsHooks* hooks) { g_hooks = hooks; }

OptionsHooks& OptionsHooks::Get() { return g_hooks ? *g_hooks : g_absent; }
