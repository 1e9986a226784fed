/*
 * Carries out a language switch as one sequence: clear the table, store the locale, open the
 * texts, select the formats, then announce. Listeners hear of it only when no step failed. The
 * table and formats are built with a reference to the manager and are destroyed before its signal.
 */
#include "text/LocalizationManager.h"

#include "core/Log.h"

namespace kiv {
namespace {
LocalizationManager* g_instance = nullptr;
}  // namespace

LocalizationManager::LocalizationManager() {
  if (g_instance) KIV_LOG(kLogWarning, "[Localization] a second manager replaces the registered one");
  g_instance = this;
  current_ = kUnsetLocale.Normalized();
  changed_ = std::make_unique<Signal<const Locale&>>();
  table_ = std::make_unique<TextTable>(*this);
  formats_ = std::make_unique<TextFormats>(*this);
}

LocalizationManager::~LocalizationManager() {
  table_.reset();
  formats_.reset();
  if (changed_) changed_->DisconnectAll();
  changed_.reset();
  // A manager that has since been replaced leaves its successor registered.
  if (g_instance == this) g_instance = nullptr;
}

LocalizationManager* LocalizationManager::Instance() { return g_instance; }

bool LocalizationManager::SetLocale(const Locale& locale, bool loadTexts, bool force) {
  if (locale == current_ && !force) return current_.IsSet();

  table_->Clear();
  // Stored before loading and not rolled back: after a failure, repeating the call without force
  // only reports IsSet and retries nothing.
  current_ = locale;

  bool loaded = true;
  if (loadTexts) {
    String name = locale.FileName();
    name.AppendCStr(".texts");
    loaded = table_->OpenAll(current_, name);
    if (!loaded) {
      // The language-only file: pt.texts for pt_br.
      String language;
      locale.LanguageCode(language);
      language.AppendCStr(".texts");
      loaded = table_->OpenAll(current_, language);
    }
  }
  const bool formats = formats_->SelectLocale();
  if (!loaded || !formats) {
    KIV_LOG(kLogWarning, "[Localization] switch to '%s' incomplete (texts %s, formats %s)", locale.FileName().CStr(),
            loaded ? "loaded" : "missing", formats ? "found" : "missing");
    return false;
  }
  // A local copy, so the announced value stays the same even if a listener switches the locale
  // again.
  const Locale announced = current_.Normalized();
  changed_->Emit(announced);
  return true;
}

ScopedConnection LocalizationManager::Connect(Slot slot, Position position) {
  return position == Position::kAtFront ? changed_->ConnectFront(std::move(slot)) : changed_->Connect(std::move(slot));
}

}  // namespace kiv
